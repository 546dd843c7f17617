#pragma once
// The real renderer: OpenGL 3.3 core (or ES 3.0) drawing a frame's data (every camera's view
// of the meshes, the particles and the interface) into the window. Only this renderer calls
// OpenGL; it never looks at the scene itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/math.hpp"
#include "platform/os.hpp"

namespace ludo {

class SdlWindow;

struct RendererOptions {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    int shadowMapSize = 1024;
    // The square the shadow map covers, in scene units: the program gives the board's centre,
    // so that it holds the board and what stands on it.
    Vec3 shadowCentre{0, 0, 0};
    float shadowHalfExtent = 13;
    // Ambient light where directional lights exist but no ambient one does.
    Color defaultAmbient{0.32f, 0.32f, 0.34f, 1};
    // Frees a picture's pixels once they are on the GPU. Only for a program whose
    // pictures nothing else reads and that has this one renderer: a second one could not
    // upload them again.
    bool releaseUploadedPixels = false;
    // The longest side the window can grow to (the display's), in pixels: no picture is sent
    // smaller than that, so that one whose pixels were released still shows all it has when
    // the window grows. 0: the window's side when the picture is sent; a picture whose pixels
    // are kept is sent again when the window grows past it.
    int largestWindowSide = 0;
    // Samples per pixel for smooth edges (multisampling): -1 lets the renderer decide, 4 on a
    // graphics processor and none on a software rasteriser, whose every extra sample costs the
    // processor (LUDO_SAMPLES in the environment decides instead); 0 or 1 is none.
    int samples = -1;
    // What the driver calls itself, where GL_RENDERER does not say (a browser hides it): for
    // the choice of samples.
    std::string driverName;
    // Where a capture's PNG goes: the file at the path, or (in a browser) a download of that
    // name. Returns why it failed, or an empty string.
    std::function<std::string(const std::string& path, const void* data, std::size_t size)> save =
        writeWholeFile;
    // create() hands the programs every frame needs to the driver and returns without asking
    // whether they built: programsReady() asks, or else the first frame.
    bool checkProgramsLater = false;
};

class GlRenderer : public RenderBackend {
  public:
    // Compiles the shaders and makes the render targets on the window's current context.
    // A missing font is not an error: text is then not drawn and the first frame logs why.
    static std::unique_ptr<GlRenderer> create(SdlWindow& window, std::string& error,
                                              const RendererOptions& options = {});
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Whether the programs every frame needs were built (see checkProgramsLater), and if not
    // why. Once asked, the answer stays.
    bool programsReady(std::string& error);

    // Samples per pixel that frames are drawn with (0: one, no multisampling).
    int samples() const;

    // For every camera of the frame, in order: its viewport cleared, the meshes lit and
    // shadowed, then the particles; over all of them the interface. Skips drawing and
    // presenting when nothing visible changed since the last presented frame.
    void render(const FrameData& frame, Log& log) override;
    void unchanged() override;
    bool wantsFrame() const override;
    // Writes the last presented frame (which a skipped frame still shows) as an opaque PNG,
    // drawn again at `sizeFactor` times the window's size (as far as the driver's largest
    // target allows): the scene at that resolution, the interface and its text scaled alike.
    bool capture(const std::string& pngPath, int sizeFactor) override;

    // Makes one of the programs that later frames may need and the first did not (the kept
    // picture's copy, particles, translucent meshes), with one draw that changes no pixel so
    // that the driver builds its code for it too; for the time between frames, after the
    // first. False once there is nothing left to make.
    bool prepareAhead();

    bool lastFrameDrawn() const;
    // The next render() draws even if nothing changed.
    void forceRedraw();
    // The last presented frame as RGBA8, rows from the bottom up; false before the first one.
    // Draws that frame again offscreen (the window's own buffer cannot be read back once
    // presented), so it costs about one frame.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height, int sizeFactor = 1);

    // With `keep`, every presented frame is also read back from the window's buffer just
    // before it is presented, for presentedFrame(); slow, for tests that check the presented
    // picture against readFrame()'s full redraw.
    void keepPresentedFrames(bool keep);
    bool presentedFrame(std::vector<uint8_t>& rgba, int& width, int& height) const;

    struct FrameStats {
        int drawCalls = 0;
        int meshesDrawn = 0;
        int meshesCulled = 0;
        int shadowCasters = 0;
        bool shadowPass = false;
        int particles = 0;
        int uiItems = 0;
        int uiBatches = 0;
        int uploads = 0;        // meshes and textures sent to the GPU this frame
        int stillPictures = 0;  // times the picture of what stands still was made again
        int redrawnPixels = 0;  // drawn over the still picture, where something moves
        int distantMeshes = 0;  // meshes drawn in their simpler version
        int wholeFrames = 0;    // drawn whole, the view moving
        // What the frame asked of the driver: draws, and programs, pictures and draw targets
        // bound in place of others (each change costs a software driver more than a draw).
        int driverDraws = 0;
        int programChanges = 0;
        int textureChanges = 0;
        int targetChanges = 0;
    };
    const FrameStats& stats() const;
    // Waits until the GPU (or the software rasteriser) has done all the work sent so far; for
    // timing frames.
    void finish();
    // "<GL_VERSION> | <GL_RENDERER>"
    std::string describe() const;

  private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo
