// The real window and renderer, drawn offscreen: what lands in the pixels must agree with the
// cameras' own screen-point math, the interface's rectangles and the idle rule.
#include "platform/render.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sprites.hpp"
#include "platform/ui.hpp"

namespace ludo {
namespace {

constexpr float kBoardY = 141.6f;
const Vec3 kCentre{103, kBoardY, 208.5f};

// Test meshes keep the game's winding: cross(b - a, c - a) points out of the surface.
std::shared_ptr<Mesh> quadMesh(float size) {
    // A square in the object's xz plane facing up.
    auto m = std::make_shared<Mesh>();
    const float h = size / 2;
    const Vec3 n(0, 1, 0);
    m->vertices = {{{-h, 0, -h}, n, {0, 0}},
                   {{h, 0, -h}, n, {1, 0}},
                   {{h, 0, h}, n, {1, 1}},
                   {{-h, 0, h}, n, {0, 1}}};
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

std::shared_ptr<Mesh> cubeMesh(float size) {
    auto m = std::make_shared<Mesh>();
    const float h = size / 2;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 n = axes[a] * s;
            const Vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            const auto base = static_cast<uint32_t>(m->vertices.size());
            for (auto [i, j] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
                m->vertices.push_back({(n + u * float(i) + v * float(j)) * h, n, {}});
            if (glm::dot(glm::cross(u, v), n) > 0)
                m->indices.insert(m->indices.end(),
                                  {base, base + 1, base + 2, base, base + 2, base + 3});
            else
                m->indices.insert(m->indices.end(),
                                  {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    return m;
}

struct Rgb {
    int r, g, b;
};

Rgb to8(Color c) {
    auto q = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return {q(c.r), q(c.g), q(c.b)};
}

class RenderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        WindowOptions wo;
        wo.hidden = true;
        window_ = SdlWindow::open(wo, error).release();
        if (!window_) {
            skipReason_ = "no window: " + error;
            return;
        }
        RendererOptions ro;
        ro.shadowCentre = kCentre;  // where these scenes stand
        renderer_ = GlRenderer::create(*window_, error, ro).release();
        if (!renderer_) skipReason_ = "no renderer: " + error;
    }
    static void TearDownTestSuite() {
        delete renderer_;
        delete window_;
        renderer_ = nullptr;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!renderer_) {
            std::printf("render tests skipped: %s\n", skipReason_.c_str());
            GTEST_SKIP() << skipReason_;
        }
        engine_ = std::make_unique<Engine>();
        engine_->setWindow(window_);
        engine_->setRenderer(renderer_);
        renderer_->forceRedraw();
    }
    void TearDown() override {
        if (engine_) {
            engine_->setRenderer(nullptr);
            engine_->setWindow(nullptr);
        }
    }

    Engine& e() { return *engine_; }

    Camera& camera(const std::string& name, Vec3 pos, Rect viewport = {0, 0, 1, 1}, int depth = 0,
                   Color clear = {0.1f, 0.1f, 0.1f, 1}) {
        SceneObject& o = e().createObject(name);
        o.transform().setPosition(pos);
        o.transform().setEulerAngles({90, 0, 180});
        auto& c = o.addComponent<Camera>();
        c.viewport = viewport;
        c.depth = depth;
        c.clearColor = clear;
        return c;
    }
    // A shadow-casting sun at 0.7 turned by the Euler angles, and 0.3 of ambient light.
    Light& sunAndAmbient(Vec3 euler) {
        SceneObject& sun = e().createObject("Sun");
        sun.transform().setEulerAngles(euler);
        auto& light = sun.addComponent<Light>();
        light.intensity = 0.7f;
        auto& amb = e().createObject("Ambient").addComponent<Light>();
        amb.kind = Light::Kind::Ambient;
        amb.intensity = 0.3f;
        return light;
    }
    MeshRenderer& object(const std::string& name, std::shared_ptr<Mesh> mesh, Vec3 pos, Color color,
                         bool unlit = true) {
        SceneObject& o = e().createObject(name);
        o.transform().setPosition(pos);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.color = color;
        r.unlit = unlit;
        return r;
    }
    // Particles that stay where they are made: yellow, three units wide.
    void stillYellowSparks(Vec3 at) {
        SceneObject& fx = e().createObject("Fx");
        fx.transform().setPosition(at);
        auto& ps = fx.addComponent<ParticleSystem>();
        ps.speed = 0;
        ps.gravity = 0;
        ps.size = 3;
        ps.palette = {{1, 1, 0.2f, 1}};
        ps.play();
    }
    SceneObject& canvas() {
        SceneObject& c = e().createObject("Canvas");
        c.addComponent<Canvas>();
        return c;
    }
    // A widget placed at a pixel rectangle of the 540 x 960 window (half a pixel per unit).
    SceneObject& widget(SceneObject& parent, const std::string& name, Rect px) {
        SceneObject& o = e().createObject(name, &parent);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {px.x * 2, px.y * 2};
        rt.sizeDelta = {px.w * 2, px.h * 2};
        return o;
    }

    void frame() {
        e().step();
        ASSERT_TRUE(renderer_->readFrame(pixels_, width_, height_));
    }
    Rgb at(int x, int y) const {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    Rgb at(Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
    static bool near(Rgb a, Rgb b, int tol = 3) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol &&
               std::abs(a.b - b.b) <= tol;
    }
    // Pixels in a rectangle that differ from a colour by more than the tolerance.
    int countOther(Rect r, Rgb bg, int tol = 24) const {
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(height_, int(r.y + r.h)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(width_, int(r.x + r.w)); ++x)
                if (!near(at(x, y), bg, tol)) ++n;
        return n;
    }

    static inline SdlWindow* window_ = nullptr;
    static inline GlRenderer* renderer_ = nullptr;
    static inline std::string skipReason_;
    std::unique_ptr<Engine> engine_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

::testing::AssertionResult sameColour(Rgb got, Rgb want, const char* what) {
    if (std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 &&
        std::abs(got.b - want.b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
           << "," << want.g << "," << want.b << ")";
}

TEST_F(RenderTest, QuadsAppearWhereTheCameraProjectsThem) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    const Color clear = cam.clearColor;
    struct Case {
        Vec3 offset;
        Color color;
    };
    // Spread over the view, off the centre, so that a mirrored or turned picture would miss.
    const Case cases[] = {{{-4, 0, -7}, {1, 0, 0, 1}},
                          {{4, 0, -7}, {0, 1, 0, 1}},
                          {{-4, 0, 7}, {0, 0, 1, 1}},
                          {{3, 0, 5}, {1, 1, 0, 1}},
                          {{0.5f, 0, 0}, {0.2f, 0.6f, 0.9f, 1}}};
    for (const Case& c : cases) object("Quad", quadMesh(1.5f), kCentre + c.offset, c.color);
    frame();
    ASSERT_EQ(width_, 540);
    ASSERT_EQ(height_, 960);
    for (const Case& c : cases) {
        const Vec3 p = cam.worldToScreenPoint(kCentre + c.offset);
        ASSERT_GT(p.z, 0);
        EXPECT_TRUE(sameColour(at(Vec2(p)), to8(c.color), "quad centre"));
        // Just beyond the quad's edge (0.75 units out, about 19 pixels here) is background.
        const Vec3 out = cam.worldToScreenPoint(kCentre + c.offset + Vec3(1.0f, 0, 0));
        EXPECT_TRUE(sameColour(at(Vec2(out)), to8(clear), "beside the quad"));
    }
    // +x is on the left of the screen and +z at the bottom for this camera.
    EXPECT_LT(cam.worldToScreenPoint(kCentre + Vec3(4, 0, 0)).x, 270);
    EXPECT_LT(cam.worldToScreenPoint(kCentre + Vec3(0, 0, 7)).y, 480);
}

TEST_F(RenderTest, MeshTexturesHaveRowZeroAtVZeroAndMultiplyTheColour) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 12, 0));
    // Rows: red green / blue white. The quad's uv runs with local x (u) and z (v).
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 2;
    tex->mipmaps = false;
    tex->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    MeshRenderer& r = object("Quad", quadMesh(4), kCentre, {0.5f, 1, 1, 1});
    r.texture = tex;
    frame();
    struct Case {
        float x, z;
        Rgb want;
    };
    const Case cases[] = {
        {-1, -1, {128, 0, 0}}, {1, -1, {0, 255, 0}}, {-1, 1, {0, 0, 255}}, {1, 1, {128, 255, 255}}};
    for (const Case& c : cases)
        EXPECT_TRUE(sameColour(at(Vec2(cam.worldToScreenPoint(kCentre + Vec3(c.x, 0, c.z)))),
                               c.want, "texel"))
            << "at local " << c.x << ", " << c.z;
}

// A square mipmapped picture whose own pixels are red and whose smaller levels are all green.
std::shared_ptr<Texture> redWithGreenLevels(int size) {
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = size;
    tex->mipmaps = true;
    tex->translucent = 0;
    tex->pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
    for (size_t i = 0; i < tex->pixels.size(); i += 4) tex->pixels[i + 1] = tex->pixels[i + 2] = 0;
    for (int n = size / 2; n >= 1; n /= 2) {
        std::vector<uint8_t> level(static_cast<size_t>(n) * static_cast<size_t>(n) * 4, 255);
        for (size_t i = 0; i < level.size(); i += 4) level[i] = level[i + 2] = 0;
        tex->mipLevels.push_back(std::move(level));
    }
    return tex;
}

// A mipmapped picture larger than the window (960 pixels high here) is sent from its first
// level that fits: seen up close, a picture whose own pixels are red and whose smaller levels
// are green shows green when it is 2048 wide and red when it is 512 wide.
TEST_F(RenderTest, PicturesLargerThanTheWindowAreSentFromALevelThatFits) {
    // Close over a large quad: either picture is seen larger than its own size.
    Camera& cam = camera("Main", kCentre + Vec3(0, 3, 0));
    struct Case {
        int size;
        Rgb want;
    };
    for (const Case& c : {Case{2048, {0, 255, 0}}, Case{512, {255, 0, 0}}}) {
        SCOPED_TRACE(c.size);
        auto tex = redWithGreenLevels(c.size);
        MeshRenderer& r =
            object("Quad" + std::to_string(c.size), quadMesh(12), kCentre, {1, 1, 1, 1});
        r.unlit = true;
        r.texture = tex;
        frame();
        EXPECT_TRUE(sameColour(at(Vec2(cam.worldToScreenPoint(kCentre))), c.want, "texel"));
        e().destroy(r.object());
        frame();
    }
}

// A picture sent from a smaller level goes again once the window grows past that level: the
// 2048-wide picture of the case above shows its smaller levels (green) in the 540 x 960 window,
// and its own pixels (red) once the window is 1080 x 2400.
TEST_F(RenderTest, APictureSentSmallerGoesAgainWhenTheWindowGrows) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 3, 0));
    auto tex = redWithGreenLevels(2048);
    MeshRenderer& r = object("Quad", quadMesh(12), kCentre, {1, 1, 1, 1});
    r.texture = tex;
    frame();
    EXPECT_TRUE(
        sameColour(at(Vec2(cam.worldToScreenPoint(kCentre))), {0, 255, 0}, "smaller level"));
    const Screen before = window_->size();
    SDL_SetWindowSize(window_->handle(), 1080, 2400);
    frame();
    frame();
    const bool grew = window_->size().height == 2400;
    if (grew) {
        EXPECT_TRUE(
            sameColour(at(Vec2(cam.worldToScreenPoint(kCentre))), {255, 0, 0}, "own pixels"));
    }
    SDL_SetWindowSize(window_->handle(), before.width, before.height);
    frame();
    frame();
    ASSERT_TRUE(grew) << "the offscreen window did not grow";
}

// A mipmapped picture seen much smaller than it is shows the average of its texels, not a few
// of them: a 64 x 64 texture of one-texel stripes on a quad some 10 pixels wide.
TEST_F(RenderTest, MinifiedMipmappedTexturesShowTheAverageColour) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 40, 0));
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 64;
    tex->mipmaps = true;
    tex->pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &tex->pixels[static_cast<size_t>(y * 64 + x) * 4];
            const bool red = x % 2 == 0;
            p[0] = red ? 255 : 0;
            p[1] = 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    MeshRenderer& r = object("Quad", quadMesh(1), kCentre, {1, 1, 1, 1});
    r.texture = tex;
    frame();
    const Rgb c = at(Vec2(cam.worldToScreenPoint(kCentre)));
    EXPECT_NEAR(c.r, 128, 24);
    EXPECT_NEAR(c.b, 128, 24);
    EXPECT_LE(c.g, 4);
}

TEST_F(RenderTest, QuadEdgesMatchTheProjectionToAPixel) {
    // A letterboxed band, as the camera fitting makes on a portrait screen: its rectangle is
    // fractional in pixels, which must not shift or stretch the picture.
    const float a = (540.0f / 960.0f) / 1.7777778f;
    Camera& cam = camera("Band", kCentre + Vec3(0, 12, 0), {0, (1 - a) * 0.5f, 1, a});
    cam.fieldOfView = 40;
    // Quads towards the band's ends and sides, where a shifted or stretched picture is off most.
    const Vec3 quads[] = {kCentre + Vec3(1.3f, 0, -2.9f), kCentre + Vec3(-5.2f, 0, 2.7f),
                          kCentre + Vec3(4.1f, 0, 1.1f)};
    for (const Vec3& q : quads) object("Quad", quadMesh(1.6f), q, {1, 1, 1, 1});
    frame();
    const Rect band = cam.pixelRect();
    ASSERT_NE(band.y, std::floor(band.y));  // the case worth testing
    // A pixel is the quad's when its centre is inside the projected corners: check the last
    // pixel outside and the first inside across each edge, wherever the edge is not so close
    // to a pixel centre that rounding could decide.
    const Rgb white{255, 255, 255}, bg = to8(cam.clearColor);
    int checked = 0;
    for (const Vec3& q : quads) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (float dx : {-0.8f, 0.8f})
            for (float dz : {-0.8f, 0.8f}) {
                const Vec3 p = cam.worldToScreenPoint(q + Vec3(dx, 0, dz));
                lo = glm::min(lo, Vec2(p));
                hi = glm::max(hi, Vec2(p));
            }
        const int midX = int((lo.x + hi.x) / 2), midY = int((lo.y + hi.y) / 2);
        auto decidable = [](float e) {
            const float f = e - 0.5f - std::floor(e - 0.5f);
            return f > 0.03f && f < 0.97f;
        };
        auto edge = [&](float e, bool low, bool horizontal) {
            if (!decidable(e)) return;
            ++checked;
            // Pixel i has its centre at i + 0.5.
            const int firstAbove = int(std::floor(e - 0.5f)) + 1;
            const int in = low ? firstAbove : firstAbove - 1;
            const int out = low ? firstAbove - 1 : firstAbove;
            const Rgb pin = horizontal ? at(in, midY) : at(midX, in);
            const Rgb pout = horizontal ? at(out, midY) : at(midX, out);
            EXPECT_TRUE(sameColour(pin, white, "first pixel inside")) << "edge at " << e;
            EXPECT_TRUE(sameColour(pout, bg, "last pixel outside")) << "edge at " << e;
        };
        edge(lo.x, true, true);
        edge(hi.x, false, true);
        edge(lo.y, true, false);
        edge(hi.y, false, false);
    }
    EXPECT_GE(checked, 8);
    // Outside the band nothing is drawn: the bars stay black.
    EXPECT_TRUE(sameColour(at(270, int(band.y) - 2), {0, 0, 0}, "bar below"));
    EXPECT_TRUE(sameColour(at(270, int(band.y + band.h) + 2), {0, 0, 0}, "bar above"));
    EXPECT_TRUE(sameColour(at(270, int(band.y) + 2), bg, "band bottom"));
}

// A single camera that does not fill the window: its bars are black up to the last pixel
// outside the camera and its clear colour starts at the first inside, in the presented frame
// and in a capture, and the interface still draws over a bar.
TEST_F(RenderTest, ASingleCamerasBarsEndAtItsEdges) {
    const Color clear{0.2f, 0.6f, 0.3f, 1};
    const Rgb bg = to8(clear), black{0, 0, 0}, orange{255, 128, 0};
    // Fractional edges, as the camera fitting makes: a band, a pillar, and one inset on all
    // four sides.
    const Rect viewports[] = {
        {0, 0.0731f, 1, 0.8443f}, {0.1107f, 0, 0.7791f, 1}, {0.0523f, 0.1309f, 0.9011f, 0.6517f}};
    for (const Rect& v : viewports) {
        if (&v != viewports) {  // a scene of its own each
            TearDown();
            SetUp();
        }
        Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0), v, 0, clear);
        // A strip from the bottom of the window to its top, across the bars and the camera.
        SceneObject& root = canvas();
        widget(root, "Panel", {100, 0, 20, 960}).addComponent<Image>().color = {1, 0.5f, 0, 1};
        renderer_->keepPresentedFrames(true);
        frame();
        std::vector<uint8_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer_->presentedFrame(shown, w, h));
        renderer_->keepPresentedFrames(false);
        const Rect r = cam.pixelRect();
        const int x0 = int(std::floor(r.x + 0.5f)), y0 = int(std::floor(r.y + 0.5f));
        const int x1 = int(std::floor(r.x + r.w + 0.5f)), y1 = int(std::floor(r.y + r.h + 0.5f));
        const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        struct Probe {
            int x, y;
            Rgb want;
            const char* what;
        };
        std::vector<Probe> probes = {{mx, y0, bg, "first row inside"},
                                     {mx, y1 - 1, bg, "last row inside"},
                                     {x0, my, bg, "first column inside"},
                                     {x1 - 1, my, bg, "last column inside"},
                                     {110, my, orange, "the interface over the camera"},
                                     {110, 0, orange, "the interface over a bar"}};
        if (y0 > 0) probes.push_back({mx, y0 - 1, black, "last row of the bar below"});
        if (y1 < h) probes.push_back({mx, y1, black, "first row of the bar above"});
        if (x0 > 0) probes.push_back({x0 - 1, my, black, "last column of the bar on the left"});
        if (x1 < w) probes.push_back({x1, my, black, "first column of the bar on the right"});
        for (const Probe& p : probes) {
            const size_t i = (size_t(p.y) * size_t(w) + size_t(p.x)) * 4;
            EXPECT_TRUE(sameColour(Rgb{shown[i], shown[i + 1], shown[i + 2]}, p.want, p.what))
                << "presented, viewport x " << v.x << " y " << v.y;
            EXPECT_TRUE(sameColour(at(p.x, p.y), p.want, p.what))
                << "captured, viewport x " << v.x << " y " << v.y;
        }
    }
}

TEST_F(RenderTest, ViewportCamerasDrawOnlyIntoTheirRectangles) {
    const Color red{0.8f, 0.1f, 0.1f, 1}, blue{0.1f, 0.1f, 0.8f, 1};
    // Created first but deeper: it must still be drawn after (over) the full-screen one.
    Camera& inset = camera("Inset", kCentre + Vec3(0, 10, 0), {0.5f, 0.5f, 0.5f, 0.5f}, 1, blue);
    Camera& main = camera("Main", kCentre + Vec3(-5, 30, -5), {0, 0, 1, 1}, 0, red);
    const Color green{0, 1, 0, 1};
    object("Quad", quadMesh(2), kCentre, green);
    frame();
    EXPECT_TRUE(sameColour(at(300, 900), to8(blue), "inset"));
    EXPECT_TRUE(sameColour(at(500, 200), to8(red), "main, lower right"));
    EXPECT_TRUE(sameColour(at(100, 900), to8(red), "main, upper left"));
    // The quad as each camera sees it: the main camera shows it in its lower left quarter,
    // the inset in the middle of its own rectangle.
    const Vec3 inMain = main.worldToScreenPoint(kCentre);
    ASSERT_LT(inMain.x, 250);
    ASSERT_LT(inMain.y, 460);
    EXPECT_TRUE(sameColour(at(Vec2(inMain)), to8(green), "in main"));
    const Vec3 inInset = inset.worldToScreenPoint(kCentre);
    EXPECT_NEAR(inInset.x, 405, 1);
    EXPECT_NEAR(inInset.y, 720, 1);
    EXPECT_TRUE(sameColour(at(Vec2(inInset)), to8(green), "in inset"));
    // A floor far wider than the inset's view fills it and stops at its edges; the main camera
    // looks away from it.
    main.transform().setPosition(kCentre + Vec3(200, 30, 0));
    object("Big", quadMesh(60), kCentre + Vec3(0, -0.5f, 0), {1, 1, 1, 1});
    frame();
    EXPECT_TRUE(sameColour(at(268, 478), to8(red), "just outside the inset"));
    EXPECT_TRUE(sameColour(at(268, 700), to8(red), "left of the inset"));
    EXPECT_TRUE(sameColour(at(400, 478), to8(red), "below the inset"));
    EXPECT_TRUE(sameColour(at(272, 482), {255, 255, 255}, "just inside the inset"));
    EXPECT_TRUE(sameColour(at(538, 958), {255, 255, 255}, "inset, far corner"));
}

TEST_F(RenderTest, DirectionalLightShadesAndCastsAShadow) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    // Down and towards +z, 30 degrees off the vertical.
    Light& light = sunAndAmbient({60, 0, 0});
    SceneObject& sun = light.object();
    object("Floor", quadMesh(24), kCentre, {1, 1, 1, 1}, false);
    const Vec3 cube = kCentre + Vec3(-2, 3, -3);
    object("Cube", cubeMesh(1), cube, {1, 0.5f, 0.2f, 1}, false);
    frame();
    const Vec3 dir = sun.transform().forward();
    const Vec3 shadow = cube + dir * ((cube.y - kBoardY) / -dir.y);
    const Rgb shaded = at(Vec2(cam.worldToScreenPoint(shadow)));
    const Rgb lit = at(Vec2(cam.worldToScreenPoint(kCentre + Vec3(4, 0, 4))));
    // Lit floor: 0.3 + 0.7 * cos 30 of white; in the shadow the ambient part alone.
    EXPECT_NEAR(lit.r, 255 * (0.3 + 0.7 * 0.866), 6);
    EXPECT_NEAR(shaded.r, 255 * 0.3, 12);
    // The cube's top faces straight up: lit at cos 30 as well, tinted by its colour.
    const Rgb top = at(Vec2(cam.worldToScreenPoint(cube + Vec3(0, 0.5f, 0))));
    EXPECT_NEAR(top.g, 255 * 0.5 * (0.3 + 0.7 * 0.866), 6);
    // With the light's shadows off the same spot is lit.
    light.castShadows = false;
    frame();
    EXPECT_NEAR(at(Vec2(cam.worldToScreenPoint(shadow))).r, lit.r, 4);
}

// A see-through mesh is blended over what lies behind it, also when it first turns up in a
// scene that had none (its program is made only then).
TEST_F(RenderTest, TranslucentMeshesBlendOverWhatIsBehindThem) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    object("Floor", quadMesh(24), kCentre, {1, 0, 0, 1});
    for (int i = 0; i < 3; ++i) frame();
    const Vec2 middle(cam.worldToScreenPoint(kCentre));
    const Rgb before = at(middle);
    EXPECT_NEAR(before.r, 255, 2);
    EXPECT_NEAR(before.b, 0, 2);
    object("Glass", quadMesh(4), kCentre + Vec3(0, 2, 0), {0, 0, 1, 0.5f});
    frame();
    const Rgb through = at(middle);
    EXPECT_NEAR(through.r, 128, 4);
    EXPECT_NEAR(through.b, 128, 4);
    // Beside the glass the floor is as it was.
    const Rgb beside = at(Vec2(cam.worldToScreenPoint(kCentre + Vec3(6, 0, 6))));
    EXPECT_NEAR(beside.r, 255, 2);
    EXPECT_NEAR(beside.b, 0, 2);
}

// Fireworks are the first particles of a match, long after its first frame: they show where
// they fly in the presented frame and in a capture, added onto the floor, and the floor around
// them is as it was.
TEST_F(RenderTest, ParticlesShowWhenTheyFirstAppear) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    object("Floor", quadMesh(24), kCentre, {0.2f, 0.2f, 0.6f, 1});
    renderer_->keepPresentedFrames(true);
    for (int i = 0; i < 30; ++i) frame();  // long enough for the floor to be a kept picture
    const Vec2 middle(cam.worldToScreenPoint(kCentre + Vec3(0, 1, 0)));
    const Rgb floor = at(middle);
    stillYellowSparks(kCentre + Vec3(0, 1, 0));
    frame();
    frame();
    ASSERT_GT(renderer_->stats().particles, 0);
    std::vector<uint8_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->presentedFrame(shown, w, h));
    renderer_->keepPresentedFrames(false);
    const size_t i =
        (static_cast<size_t>(middle.y) * static_cast<size_t>(w) + static_cast<size_t>(middle.x)) *
        4;
    for (const Rgb& c : {at(middle), Rgb{shown[i], shown[i + 1], shown[i + 2]}}) {
        EXPECT_GT(c.r, floor.r + 100) << "a yellow particle added onto the floor";
        EXPECT_GT(c.g, floor.g + 100);
    }
    EXPECT_TRUE(near(at(Vec2(cam.worldToScreenPoint(kCentre + Vec3(8, 0, 8)))), floor))
        << "the floor away from the particles";
}

// The programs made ahead, between frames, change no pixel of the window, end after a few
// calls, and serve the frames that need them: the kept picture's copy, then particles.
TEST_F(RenderTest, ProgramsMadeAheadChangeNoPixelAndServeLaterFrames) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    object("Floor", quadMesh(24), kCentre, {0.2f, 0.2f, 0.6f, 1});
    renderer_->keepPresentedFrames(true);
    frame();
    std::vector<uint8_t> before, after;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->presentedFrame(before, w, h));
    int calls = 0;
    while (renderer_->prepareAhead() && calls < 10) ++calls;
    // The copy, particle and translucent mesh programs handed to the driver in the first
    // call, then made one a call (fewer where an earlier test of this renderer made some
    // already).
    EXPECT_LE(calls, 4);
    EXPECT_FALSE(renderer_->prepareAhead());
    renderer_->forceRedraw();
    frame();
    ASSERT_TRUE(renderer_->presentedFrame(after, w, h));
    EXPECT_TRUE(before == after) << "the same frame drawn again after the programs were made";
    for (int i = 0; i < 30; ++i) frame();  // the floor becomes a kept picture
    EXPECT_EQ(renderer_->stats().wholeFrames, 0);
    const Vec2 middle(cam.worldToScreenPoint(kCentre + Vec3(0, 1, 0)));
    const Rgb floor = at(middle);
    stillYellowSparks(kCentre + Vec3(0, 1, 0));
    frame();
    frame();
    ASSERT_GT(renderer_->stats().particles, 0);
    ASSERT_TRUE(renderer_->presentedFrame(after, w, h));
    renderer_->keepPresentedFrames(false);
    const size_t i =
        (static_cast<size_t>(middle.y) * static_cast<size_t>(w) + static_cast<size_t>(middle.x)) *
        4;
    EXPECT_GT(after[i], floor.r + 100) << "a yellow particle added onto the floor";
    EXPECT_GT(after[i + 1], floor.g + 100);
}

// A frame that needs a program handed to the driver ahead, before it was made, waits for it
// and draws with it; what is left to make ahead then ends as before.
TEST_F(RenderTest, AFrameUsesAProgramHandedAheadBeforeItIsMade) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    object("Floor", quadMesh(24), kCentre, {0.2f, 0.2f, 0.6f, 1});
    frame();
    ASSERT_TRUE(renderer_->prepareAhead());  // all handed over, none made
    const Vec2 middle(cam.worldToScreenPoint(kCentre + Vec3(0, 1, 0)));
    const Rgb floor = at(middle);
    stillYellowSparks(kCentre + Vec3(0, 1, 0));
    frame();
    frame();
    ASSERT_GT(renderer_->stats().particles, 0);
    const Rgb sparks = at(middle);
    EXPECT_GT(sparks.r, floor.r + 100) << "a yellow particle added onto the floor";
    EXPECT_GT(sparks.g, floor.g + 100);
    int calls = 0;
    while (renderer_->prepareAhead() && calls < 10) ++calls;
    EXPECT_LE(calls, 2);  // the copy and the translucent meshes' programs
}

// Casters that stand still and casters that move are shadowed from different maps; a moved
// cube's shadow must follow it, leave no trace behind, and survive it coming to rest, while a
// cube that never moves keeps its shadow throughout.
TEST_F(RenderTest, ShadowsFollowMovingCastersAndStayUnderStillOnes) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    SceneObject& sun = sunAndAmbient({60, 0, 0}).object();
    object("Floor", quadMesh(24), kCentre, {1, 1, 1, 1}, false);
    const Vec3 still = kCentre + Vec3(3, 3, -3);
    object("Still", cubeMesh(1), still, {1, 0.5f, 0.2f, 1}, false);
    const Vec3 from = kCentre + Vec3(-3, 3, -3), to = kCentre + Vec3(-3, 3, 2);
    MeshRenderer& mover = object("Mover", cubeMesh(1), from, {0.2f, 0.5f, 1, 1}, false);
    const Vec3 dir = sun.transform().forward();
    auto shadowOf = [&](Vec3 p) {
        return at(Vec2(cam.worldToScreenPoint(p + dir * ((p.y - kBoardY) / -dir.y)))).r;
    };
    const int lit = static_cast<int>(255 * (0.3 + 0.7 * 0.866));
    const int dark = static_cast<int>(255 * 0.3);
    // Long enough for both cubes to count as standing still.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_NEAR(shadowOf(still), dark, 12);
    EXPECT_NEAR(shadowOf(from), dark, 12);
    // Moving: in flight, then again after settling at its new place.
    const int settle[] = {1, 40};
    for (int frames : settle) {
        SCOPED_TRACE(frames);
        for (int i = 0; i < frames; ++i) {
            // Each frame a little further, ending at `to`.
            const float t = static_cast<float>(i + 1) / static_cast<float>(frames);
            mover.object().transform().setPosition(from + (to - from) * t);
            frame();
        }
        EXPECT_NEAR(shadowOf(to), dark, 12);
        EXPECT_NEAR(shadowOf(from), lit, 6);
        EXPECT_NEAR(shadowOf(still), dark, 12);
        mover.object().transform().setPosition(from);
        frame();
        EXPECT_NEAR(shadowOf(from), dark, 12);
        EXPECT_NEAR(shadowOf(to), lit, 6);
    }
}

// A presented frame is the kept picture of what stands still with only the moving part drawn
// again over it: it must be the same picture as a full redraw, wherever things move, their
// shadows fall or particles fly, and when only the interface changes.
TEST_F(RenderTest, PresentedFramesAreTheFullPicture) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    // A second camera over a corner of the window, as a piece's camera is.
    camera("Corner", kCentre + Vec3(-3, 8, 0), {0.55f, 0.6f, 0.4f, 0.35f}, 1,
           {0.3f, 0.1f, 0.1f, 1});
    sunAndAmbient({60, 20, 0});
    object("Floor", quadMesh(24), kCentre, {1, 1, 1, 1}, false);
    for (int i = 0; i < 6; ++i)
        object("Still" + std::to_string(i), cubeMesh(1), kCentre + Vec3(-5 + 2 * i, 0.5f, 2),
               {1, 0.5f, 0.2f, 1}, false);
    MeshRenderer& mover =
        object("Mover", cubeMesh(1), kCentre + Vec3(-6, 2, -4), {0.2f, 0.5f, 1, 1}, false);
    SceneObject& ui = canvas();
    auto& label = widget(ui, "Clock", {10, 900, 200, 50}).addComponent<Label>();
    label.fontSize = 40;
    label.text = "00:00";
    auto* fireworks = &e().createObject("Fireworks").addComponent<ParticleSystem>();
    fireworks->transform().setPosition(kCentre + Vec3(4, 3, -4));
    fireworks->size = 0.6f;
    fireworks->lifetime = 1.0f;
    renderer_->keepPresentedFrames(true);
    int wholeFrames = 0;
    std::vector<uint8_t> shown;
    int w = 0, h = 0;
    int compared = 0;
    auto check = [&](const std::string& when) {
        e().step();
        if (!renderer_->lastFrameDrawn()) return;
        ASSERT_TRUE(renderer_->presentedFrame(shown, w, h));
        ASSERT_TRUE(renderer_->readFrame(pixels_, width_, height_));
        ASSERT_EQ(w, width_);
        int differ = 0;
        int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
        for (size_t i = 0; i < shown.size(); i += 4)
            if (std::abs(shown[i] - pixels_[i]) > 2 ||
                std::abs(shown[i + 1] - pixels_[i + 1]) > 2 ||
                std::abs(shown[i + 2] - pixels_[i + 2]) > 2) {
                ++differ;
                const int x = static_cast<int>(i / 4) % w, y = static_cast<int>(i / 4) / w;
                bx0 = std::min(bx0, x);
                by0 = std::min(by0, y);
                bx1 = std::max(bx1, x);
                by1 = std::max(by1, y);
            }
        EXPECT_EQ(differ, 0) << when << ": pixels differ within " << bx0 << "," << by0 << " - "
                             << bx1 << "," << by1;
        wholeFrames += renderer_->stats().wholeFrames;
        ++compared;
    };
    // Everything settles, then the mover crosses the row of still cubes, stops, and only the
    // label changes; then particles fly while the mover goes back.
    // (The very first frame, with every upload in it, is left out: it may differ from a
    // redraw by a pixel at an edge.)
    e().step();
    for (int i = 0; i < 40; ++i) check("settling " + std::to_string(i));
    for (int i = 0; i < 30; ++i) {
        mover.object().transform().setPosition(kCentre + Vec3(-6 + 0.4f * i, 1.5f, 2 - 0.1f * i));
        mover.object().transform().rotateLocal(Vec3(0, 7, 0));
        check("moving " + std::to_string(i));
    }
    for (int i = 0; i < 40; ++i) check("settled " + std::to_string(i));
    label.text = "00:01";
    check("label");  // the mover joins what stands still: the kept picture is made again
    label.text = "00:02";
    check("label again");
    EXPECT_GT(renderer_->stats().redrawnPixels, 0);
    EXPECT_LT(renderer_->stats().redrawnPixels, width_ * height_ / 10)
        << "only where the label changed";
    fireworks->play();
    for (int i = 0; i < 20; ++i) {
        mover.object().transform().setPosition(kCentre + Vec3(6 - 0.5f * i, 2, -4));
        check("particles " + std::to_string(i));
    }
    // The view itself moves for a while, then holds.
    for (int i = 0; i < 12; ++i) {
        if (i < 8) cam.transform().setPosition(kCentre + Vec3(0.3f * static_cast<float>(i), 20, 0));
        check("view " + std::to_string(i));
    }
    renderer_->keepPresentedFrames(false);
    EXPECT_GT(wholeFrames, 0) << "a moving view is drawn whole";
    EXPECT_GT(compared, 40);
    EXPECT_GT(renderer_->stats().redrawnPixels, 0);
}

// A mesh with a simpler version shows that version where it is small on screen and itself
// where it is large; here the two differ in colour.
TEST_F(RenderTest, SmallMeshesDrawTheirDistantVersion) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 20, 0));
    auto full = quadMesh(1);
    auto distant = quadMesh(1);
    for (Vertex& v : distant->vertices) v.color = {1, 0, 0, 1};
    full->distant = distant;
    full->distantBelowPx = 60;
    // One unit seen from 20 units away is about 24 pixels across; scaled by 4, about 96.
    const struct {
        float scale;
        Rgb want;
    } cases[] = {{1, {255, 0, 0}}, {4, {255, 255, 255}}};
    MeshRenderer& r = object("Piece", full, kCentre, {1, 1, 1, 1});
    for (const auto& c : cases) {
        r.object().transform().setLocalScale(Vec3(c.scale));
        frame();
        EXPECT_TRUE(sameColour(at(Vec2(cam.worldToScreenPoint(kCentre))), c.want, "centre"))
            << "scale " << c.scale;
    }
}

TEST_F(RenderTest, InterfaceRectsSpritesAndTextLandInTheirRectangles) {
    camera("Main", kCentre + Vec3(0, 20, 0));
    SceneObject& root = canvas();
    const Color panelColour{0.15f, 0.2f, 0.3f, 1};
    SceneObject& panel = widget(root, "Panel", {20, 500, 500, 400});
    panel.addComponent<Image>().color = panelColour;
    const Color orange{1, 0.5f, 0, 1};
    SceneObject& rounded = widget(root, "Rounded", {40, 80, 200, 100});
    auto& ri = rounded.addComponent<Image>();
    ri.color = orange;
    ri.cornerRadius = 60;  // 30 pixels

    // A 2 x 2 picture, rows from the top: red green / blue white.
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 2;
    tex->mipmaps = false;
    tex->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    e().service<SpriteRegistry>().add("check", tex);
    SceneObject& sprite = widget(root, "Sprite", {300, 80, 200, 200});
    sprite.addComponent<Image>().sprite = "check";

    struct LabelCase {
        TextAlign align;
        float y;
    };
    const LabelCase labels[] = {
        {TextAlign::Left, 820}, {TextAlign::Center, 700}, {TextAlign::Right, 580}};
    std::vector<Rect> labelRects;
    for (const LabelCase& lc : labels) {
        const Rect r{60, lc.y, 420, 60};
        SceneObject& o = widget(panel, "Label", {r.x - 20, r.y - 500, r.w, r.h});
        auto& l = o.addComponent<Label>();
        l.text = "Ludo 123";
        l.fontSize = 64;  // 32 pixels
        l.align = lc.align;
        l.color = {1, 1, 1, 1};
        labelRects.push_back(r);
    }
    frame();

    const Rgb panelPx = to8(panelColour);
    EXPECT_TRUE(sameColour(at(30, 510), panelPx, "panel corner"));
    EXPECT_TRUE(sameColour(at(140, 130), to8(orange), "rounded rect centre"));
    EXPECT_TRUE(sameColour(at(41, 81), to8({0.1f, 0.1f, 0.1f, 1}), "cut-off corner"));
    EXPECT_TRUE(sameColour(at(41, 130), to8(orange), "straight edge beside the corner"));
    EXPECT_TRUE(sameColour(at(350, 230), {255, 0, 0}, "sprite top left"));
    EXPECT_TRUE(sameColour(at(450, 230), {0, 255, 0}, "sprite top right"));
    EXPECT_TRUE(sameColour(at(350, 130), {0, 0, 255}, "sprite bottom left"));
    EXPECT_TRUE(sameColour(at(450, 130), {255, 255, 255}, "sprite bottom right"));

    for (size_t i = 0; i < labelRects.size(); ++i) {
        const Rect r = labelRects[i];
        SCOPED_TRACE(i);
        // Ink inside the label, none in the panel around it.
        const int inside = countOther(r, panelPx);
        EXPECT_GT(inside, 300);
        const Rect around{r.x - 15, r.y - 15, r.w + 30, r.h + 30};
        EXPECT_EQ(countOther(around, panelPx), inside);
        // Where the ink sits across the rectangle follows the alignment.
        int minX = 10000, maxX = -1, minY = 10000, maxY = -1;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x)
                if (!near(at(x, y), panelPx, 24)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        switch (labels[i].align) {
            case TextAlign::Left:
                EXPECT_LT(minX - r.x, 6);
                break;
            case TextAlign::Right:
                EXPECT_LT(r.x + r.w - maxX, 6);
                break;
            case TextAlign::Center:
                EXPECT_NEAR((minX + maxX) / 2.0, r.x + r.w / 2, 4);
                break;
        }
        // Vertically centred, and as tall as 32-pixel digits are (about 23 pixels).
        EXPECT_NEAR((minY + maxY) / 2.0, r.y + r.h / 2, 6);
        EXPECT_NEAR(maxY - minY, 23, 4);
    }
}

// Ink extent of a pixel rectangle: minX, maxX and the number of ink pixels.
struct Ink {
    int minX = 1 << 20, maxX = -1, count = 0;
};

TEST_F(RenderTest, TextBreaksLinesAndWrapsToItsRectangle) {
    camera("Main", kCentre + Vec3(0, 20, 0));
    SceneObject& root = canvas();
    struct Case {
        std::string text;
        float width;
        int lines;
    };
    const Case cases[] = {
        {"Ludo", 400, 1}, {"Ludo\nLudo", 400, 2}, {"Ludo Ludo Ludo", 130, 3}, {"Lu\n\ndo", 400, 3}};
    float y = 20;
    for (const Case& c : cases) {
        auto& l = widget(root, "L", {50, y, c.width, 200}).addComponent<Label>();
        l.text = c.text;
        l.fontSize = 60;
        l.color = {1, 1, 1, 1};
        y += 220;
    }
    frame();
    const Rgb bg = to8({0.1f, 0.1f, 0.1f, 1});
    y = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Count the bands of rows with ink in them; an empty line is a band of no ink.
        int bands = 0;
        bool inBand = false;
        for (int row = int(y); row < int(y + 200); ++row) {
            const bool ink = countOther({50, float(row), c.width, 1}, bg) > 0;
            if (ink && !inBand) ++bands;
            inBand = ink;
        }
        EXPECT_EQ(bands, c.lines == 3 && c.text.find("\n\n") != std::string::npos ? 2 : c.lines);
        EXPECT_EQ(countOther({50 + c.width, y, 60, 200}, bg), 0) << "ink right of the rectangle";
        y += 220;
    }
}

TEST_F(RenderTest, TextDecodesUtf8) {
    camera("Main", kCentre + Vec3(0, 20, 0));
    SceneObject& root = canvas();
    // Accented letters advance as far as their plain ones; read byte by byte they would be
    // two glyphs each and the line twice as long.
    const std::string texts[] = {"eeeAo", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\x84\xC3\xB6"};
    for (int i = 0; i < 2; ++i) {
        auto& l = widget(root, "L", {20, 100.0f + 200 * i, 500, 100}).addComponent<Label>();
        l.text = texts[i];
        l.fontSize = 80;
        l.align = TextAlign::Left;
        l.color = {1, 1, 1, 1};
    }
    frame();
    const Rgb bg = to8({0.1f, 0.1f, 0.1f, 1});
    Ink ink[2];
    for (int i = 0; i < 2; ++i)
        for (int yy = 100 + 200 * i; yy < 200 + 200 * i; ++yy)
            for (int x = 20; x < 520; ++x)
                if (!near(at(x, yy), bg, 24)) {
                    ink[i].minX = std::min(ink[i].minX, x);
                    ink[i].maxX = std::max(ink[i].maxX, x);
                    ++ink[i].count;
                }
    ASSERT_GT(ink[0].count, 200);
    EXPECT_NEAR(ink[1].maxX - ink[1].minX, ink[0].maxX - ink[0].minX, 3);
    EXPECT_GT(ink[1].count, ink[0].count + 40) << "the accents are drawn";
}

TEST_F(RenderTest, UnchangedFramesAreNotDrawnAgain) {
    camera("Main", kCentre + Vec3(0, 20, 0));
    MeshRenderer& quad = object("Quad", quadMesh(2), kCentre, {1, 0, 0, 1});
    SceneObject& root = canvas();
    auto& label = widget(root, "L", {10, 10, 300, 60}).addComponent<Label>();
    label.text = "Idle";
    e().step();
    EXPECT_TRUE(renderer_->lastFrameDrawn());
    e().step();
    EXPECT_FALSE(renderer_->lastFrameDrawn());

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"mesh colour",
         [&] {
             quad.color = {0, 1, 0, 1};
         }},
        {"object moved", [&] { quad.transform().setPosition(kCentre + Vec3(1, 0, 0)); }},
        {"label text", [&] { label.text = "Idle 2"; }},
        {"object hidden", [&] { quad.object().setActive(false); }},
        {"forced", [&] { renderer_->forceRedraw(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        e().step();
        EXPECT_TRUE(renderer_->lastFrameDrawn());
        e().step();
        EXPECT_FALSE(renderer_->lastFrameDrawn());
    }
    // A skipped frame still has the last picture for captures: the quad hidden, the label
    // showing "Idle 2".
    ASSERT_TRUE(renderer_->readFrame(pixels_, width_, height_));
    const Camera& cam = *e().findComponent<Camera>();
    EXPECT_TRUE(sameColour(at(Vec2(cam.worldToScreenPoint(kCentre + Vec3(1, 0, 0)))),
                           to8(cam.clearColor), "where the hidden quad was"));
    EXPECT_GT(countOther({10, 10, 300, 60}, to8(cam.clearColor)), 100) << "label ink";

    // Live particles move every frame, so every frame is drawn while they last.
    SceneObject& fx = e().createObject("Fx");
    fx.transform().setPosition(kCentre + Vec3(0, 2, 0));
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.play();
    for (int i = 0; i < 3; ++i) {
        e().step();
        EXPECT_TRUE(renderer_->lastFrameDrawn());
    }
    EXPECT_GT(renderer_->stats().particles, 0);
}

// A capture at a size factor is the same picture at that many times the resolution: the
// scene through the same cameras, the interface and its text grown alike.
TEST_F(RenderTest, CaptureAtASizeFactorIsTheSamePictureLarger) {
    camera("Main", kCentre + Vec3(0, 20, 0));
    object("Quad", quadMesh(6), kCentre, {1, 0, 0, 1});
    SceneObject& root = canvas();
    widget(root, "Panel", {40, 60, 460, 160}).addComponent<Image>().color = {1, 0.5f, 0, 1};
    auto& label = widget(root, "Label", {40, 700, 460, 120}).addComponent<Label>();
    label.text = "Ludo 123";
    label.fontSize = 64;
    label.color = {1, 1, 1, 1};
    frame();
    std::vector<uint8_t> small, large;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(renderer_->readFrame(small, w1, h1, 1));
    ASSERT_TRUE(renderer_->readFrame(large, w2, h2, 2));
    ASSERT_EQ(w2, 2 * w1);
    ASSERT_EQ(h2, 2 * h1);
    auto px = [](const std::vector<uint8_t>& b, int w, int x, int y) {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return Rgb{b[i], b[i + 1], b[i + 2]};
    };
    // Every tenth pixel of the window against the middle of its 2 x 2 block; only edges,
    // drawn at the finer resolution, may differ.
    int samples = 0, same = 0;
    for (int y = 5; y < h1; y += 10)
        for (int x = 5; x < w1; x += 10) {
            ++samples;
            if (near(px(small, w1, x, y), px(large, w2, 2 * x, 2 * y), 12)) ++same;
        }
    EXPECT_GE(same, samples * 97 / 100) << same << " of " << samples;
    EXPECT_TRUE(near(px(large, w2, 540, 960), {255, 0, 0}, 3)) << "the quad in the middle";
    EXPECT_TRUE(near(px(large, w2, 540, 280), {255, 128, 0}, 3)) << "the panel";
    // The text's ink covers four times the pixels.
    auto ink = [&](const std::vector<uint8_t>& b, int w, int k) {
        int n = 0;
        for (int y = 700 * k; y < 820 * k; ++y)
            for (int x = 40 * k; x < 500 * k; ++x) n += px(b, w, x, y).r > 128;
        return n;
    };
    const int ink1 = ink(small, w1, 1), ink2 = ink(large, w2, 2);
    EXPECT_GT(ink1, 300);
    EXPECT_NEAR(static_cast<double>(ink2) / ink1, 4.0, 0.6);
}

TEST_F(RenderTest, CaptureWritesThePictureOrReportsFailure) {
    camera("Main", kCentre + Vec3(0, 20, 0));
    object("Quad", quadMesh(2), kCentre, {1, 0, 0, 1});
    e().step();
    const auto path = std::filesystem::temp_directory_path() / "ludo_render_test_capture.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(renderer_->capture(path.string(), 1));
    // A PNG of the window's size: the signature, then the IHDR chunk with width and height.
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> head(24);
    f.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_TRUE(f);
    EXPECT_EQ(std::vector<unsigned char>(head.begin(), head.begin() + 8),
              (std::vector<unsigned char>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
    auto be32 = [&](int o) {
        return (head[o] << 24) | (head[o + 1] << 16) | (head[o + 2] << 8) | head[o + 3];
    };
    EXPECT_EQ(be32(16), 540);
    EXPECT_EQ(be32(20), 960);
    std::filesystem::remove(path);

    EXPECT_FALSE(renderer_->capture("/nonexistent-folder/for/ludo/shot.png", 1));

    // Through the engine: the request is answered after the next frame is drawn.
    int answered = 0;
    bool ok = true;
    e().requestCapture("/nonexistent-folder/shot.png", [&](bool r) {
        ++answered;
        ok = r;
    });
    e().step();
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(ok);
}

// A window, renderer and engine of a test's own, for what the shared fixture's renderer does
// not have (other options, OpenGL ES). `window` is null when none could be opened, `renderer`
// when it could not start; `error` says why.
struct OwnRenderer {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<Engine> engine;
    std::string error;
    explicit OwnRenderer(const RendererOptions& ro = {}, bool gles = false) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions wo;
        wo.hidden = true;
        wo.gles = gles;
        window = SdlWindow::open(wo, error);
        if (!window) return;
        renderer = GlRenderer::create(*window, error, ro);
        if (!renderer) return;
        engine = std::make_unique<Engine>();
        engine->setWindow(window.get());
        engine->setRenderer(renderer.get());
    }
    // A camera 20 units over kCentre looking straight down, as the fixture's camera().
    Camera& overheadCamera() {
        SceneObject& co = engine->createObject("Main");
        co.transform().setPosition(kCentre + Vec3(0, 20, 0));
        co.transform().setEulerAngles({90, 0, 180});
        return co.addComponent<Camera>();
    }
};

TEST(RenderFontTest, AMissingFontLogsOnceAndDrawsNoText) {
    RendererOptions ro;
    ro.fontPath = "/nonexistent/Font.ttf";
    ro.boldFontPath = "/nonexistent/Font-Bold.ttf";
    OwnRenderer own(ro);
    if (!own.window) GTEST_SKIP() << own.error;
    ASSERT_TRUE(own.renderer) << own.error;
    Engine& e = *own.engine;
    GlRenderer* renderer = own.renderer.get();
    SceneObject& c = e.createObject("Canvas");
    c.addComponent<Canvas>();
    SceneObject& o = e.createObject("L", &c);
    o.addComponent<RectTransform>().sizeDelta = {800, 200};
    o.addComponent<Label>().text = "Nothing";
    e.step();
    e.step();
    EXPECT_EQ(e.log().count("Font not found: /nonexistent/Font.ttf, text is not drawn"), 1);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readFrame(px, w, h));
    for (size_t i = 0; i < px.size(); i += 4)
        ASSERT_EQ(px[i], 0) << "a pixel was drawn at " << i / 4;
    e.setRenderer(nullptr);
    e.setWindow(nullptr);
}

// With releaseUploadedPixels a large picture gives up its pixels once uploaded and is still
// drawn, frame after frame and in a capture; a small one keeps them.
TEST(RenderReleaseTest, UploadedLargePicturesLetGoOfTheirPixels) {
    RendererOptions ro;
    ro.releaseUploadedPixels = true;
    OwnRenderer own(ro);
    if (!own.window) GTEST_SKIP() << "no window: " << own.error;
    ASSERT_TRUE(own.renderer) << own.error;
    Engine& e = *own.engine;
    GlRenderer* renderer = own.renderer.get();
    Camera& cam = own.overheadCamera();
    auto picture = [](int n, uint8_t r, uint8_t g, uint8_t b) {
        auto t = std::make_shared<Texture>();
        t->width = t->height = n;
        t->mipmaps = false;
        for (int i = 0; i < n * n; ++i) t->pixels.insert(t->pixels.end(), {r, g, b, 255});
        return t;
    };
    auto big = picture(512, 200, 40, 40);
    auto small = picture(16, 40, 200, 40);
    auto quad = [&](const char* name, Vec3 at, std::shared_ptr<Texture> t) {
        SceneObject& q = e.createObject(name);
        q.transform().setPosition(at);
        auto& r = q.addComponent<MeshRenderer>();
        r.mesh = quadMesh(4);
        r.texture = std::move(t);
        r.unlit = true;
        return &q;
    };
    const Vec3 left = kCentre + Vec3(4, 0, 0), right = kCentre + Vec3(-4, 0, 0);
    SceneObject* moving = quad("Big", left, big);
    quad("Small", right, small);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    auto colourAt = [&](Vec3 p) {
        const Vec3 s = cam.worldToScreenPoint(p);
        const size_t i = (size_t(s.y) * size_t(w) + size_t(s.x)) * 4;
        return Rgb{px[i], px[i + 1], px[i + 2]};
    };
    for (int f = 0; f < 3; ++f) {
        // The big quad moves, so its frames are drawn again from the uploaded picture.
        const Vec3 at = left + Vec3(0, 0, 0.5f * static_cast<float>(f));
        moving->transform().setPosition(at);
        e.step();
        ASSERT_TRUE(renderer->readFrame(px, w, h));
        EXPECT_TRUE(sameColour(colourAt(at), {200, 40, 40}, "big quad"));
        EXPECT_TRUE(sameColour(colourAt(right), {40, 200, 40}, "small quad"));
    }
    EXPECT_TRUE(big->pixels.empty());
    EXPECT_EQ(small->pixels.size(), 16u * 16u * 4u);
}

TEST(RenderGlesTest, TheSameShadersDrawOnOpenGlEs) {
    OwnRenderer own({}, true);
    if (!own.window) GTEST_SKIP() << "no OpenGL ES context: " << own.error;
    ASSERT_TRUE(own.window->gles());
    ASSERT_TRUE(own.renderer) << own.error;
    Engine& e = *own.engine;
    GlRenderer* renderer = own.renderer.get();
    Camera& cam = own.overheadCamera();
    SceneObject& sun = e.createObject("Sun");
    sun.transform().setEulerAngles({90, 0, 0});  // straight down
    sun.addComponent<Light>().intensity = 0.5f;
    auto& amb = e.createObject("Ambient").addComponent<Light>();
    amb.kind = Light::Kind::Ambient;
    amb.intensity = 0.5f;
    SceneObject& q = e.createObject("Quad");
    q.transform().setPosition(kCentre);
    auto& r = q.addComponent<MeshRenderer>();
    r.mesh = quadMesh(4);
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 1;
    tex->pixels = {255, 128, 0, 255};
    r.texture = tex;
    SceneObject& c = e.createObject("Canvas");
    c.addComponent<Canvas>();
    SceneObject& lo = e.createObject("L", &c);
    auto& rt = lo.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.sizeDelta = {600, 200};
    lo.addComponent<Label>().text = "ES";
    e.step();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readFrame(px, w, h));
    const Vec3 p = cam.worldToScreenPoint(kCentre);
    const size_t i = (size_t(p.y) * size_t(w) + size_t(p.x)) * 4;
    // Lit from straight above at 0.5 plus 0.5 ambient: the texel's own colour.
    EXPECT_NEAR(px[i], 255, 3);
    EXPECT_NEAR(px[i + 1], 128, 3);
    EXPECT_NEAR(px[i + 2], 0, 3);
    int ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) ink += px[(size_t(y) * size_t(w) + size_t(x)) * 4] > 200;
    EXPECT_GT(ink, 100) << "the label's text";
    e.setRenderer(nullptr);
    e.setWindow(nullptr);
}

TEST(WindowCoordinatesTest, PointsBecomePixelsFromTheBottomLeft) {
    struct Case {
        int x, y, windowW, windowH;
        Screen drawable;
        Vec2 want;
    };
    const Case cases[] = {
        {0, 0, 540, 960, {540, 960}, {0.5f, 959.5f}},      // top left pixel
        {539, 959, 540, 960, {540, 960}, {539.5f, 0.5f}},  // bottom right pixel
        {100, 200, 540, 960, {1080, 1920}, {201, 1519}},   // a screen of two pixels a point
    };
    for (const Case& c : cases) {
        const Vec2 p = windowPointToPixels(c.x, c.y, c.windowW, c.windowH, c.drawable);
        EXPECT_FLOAT_EQ(p.x, c.want.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.want.y) << c.x << "," << c.y;
    }
    const Vec2 t = touchToPixels(0.25f, 0.1f, {1080, 1920});
    EXPECT_FLOAT_EQ(t.x, 270);
    EXPECT_FLOAT_EQ(t.y, 1728);
}

TEST(FontCacheTest, DecodesUtf8AndReplacesMalformedBytes) {
    constexpr uint32_t bad = 0xFFFD;
    struct Case {
        const char* text;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},               // e acute, two bytes
        {"\xE2\x82\xAC", {0x20AC}},         // euro sign, three bytes
        {"\xF0\x9F\x8E\xB2", {0x1F3B2}},    // four bytes
        {"a\xC3", {'a', bad}},              // cut short
        {"\xC3x", {bad, 'x'}},              // continuation missing
        {"\xC0\xAF", {bad, bad}},           // overlong '/'
        {"\xED\xA0\x80", {bad, bad, bad}},  // a surrogate
        {"a\xFF"
         "b",
         {'a', bad, 'b'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.text), c.want) << c.text;
}

TEST(FontCacheTest, GlyphsAreRasterisedCloseToTheSizeShown) {
    // Text is scaled from its atlas by at most half a pixel or a few per cent, so it stays
    // sharp, while a size tweened through every value makes only a bounded number of atlases.
    std::set<int> buckets;
    for (float px = 4; px <= 400; px += 0.25f) {
        const int b = FontCache::bucketFor(px);
        EXPECT_LE(std::fabs(b - px), std::max(0.5f, 0.045f * px)) << px;
        buckets.insert(b);
    }
    EXPECT_LT(buckets.size(), 110u);
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// Smooth edges: with several samples a slanted edge's pixels blend the two sides, in the frame
// that is presented and in a capture; with one sample every pixel is one side or the other.
TEST(RenderMultisampleTest, SlantedEdgesBlendWithSamplesAndNotWithout) {
    for (int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        RendererOptions ro;
        ro.samples = samples;
        OwnRenderer own(ro);
        if (!own.renderer) GTEST_SKIP() << own.error;
        Engine& e = *own.engine;
        own.renderer->keepPresentedFrames(true);
        Camera& cam = own.overheadCamera();
        cam.clearColor = {0, 0, 0, 1};
        SceneObject& q = e.createObject("Quad");
        q.transform().setPosition(kCentre);
        q.transform().setEulerAngles({0, 27, 0});
        auto& r = q.addComponent<MeshRenderer>();
        r.mesh = quadMesh(6);
        r.unlit = true;
        own.renderer->forceRedraw();
        for (int i = 0; i < 12; ++i) e.step();  // also once the still picture is kept
        EXPECT_EQ(own.renderer->samples(), samples);
        auto blended = [](const std::vector<uint8_t>& px) {
            int n = 0;
            for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 20 && px[i] < 235;
            return n;
        };
        std::vector<uint8_t> captured, presented;
        int w = 0, h = 0;
        ASSERT_TRUE(own.renderer->readFrame(captured, w, h));
        ASSERT_TRUE(own.renderer->presentedFrame(presented, w, h));
        if (samples == 0) {
            EXPECT_EQ(blended(captured), 0);
            EXPECT_EQ(blended(presented), 0);
        } else {
            // Some hundreds of edge pixels round a quad this size.
            EXPECT_GT(blended(captured), 200);
            EXPECT_GT(blended(presented), 200);
        }
        e.setRenderer(nullptr);
        e.setWindow(nullptr);
    }
}

}  // namespace
}  // namespace ludo
