// The real window and renderer, drawn offscreen: what lands in the pixels must agree with the
// cameras' own screen-point math (meshes, textures and pictures, projection, viewports, light,
// blending, particles). The interface's rectangles and the idle rule are in the files beside it.
#include "platform/render.hpp"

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
#include "support/render_rig.hpp"

namespace ludo::testing {
namespace {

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

// A mipmapped picture that comes without its smaller levels (one painted for a later frame) is
// drawn exactly as the same picture with its levels averaged ahead: the renderer averages them
// as it sends it. Seen small, so that the smaller levels are what is sampled.
TEST_F(RenderTest, APictureWithoutItsLevelsDrawsAsOneWithThem) {
    Camera& cam = camera("Main", kCentre + Vec3(0, 40, 0));
    auto picture = [](bool levelsAhead) {
        auto tex = std::make_shared<Texture>();
        tex->width = tex->height = 64;
        for (uint32_t i = 0; i < 64u * 64u; ++i) {
            const uint32_t h = i * 2654435761u;
            tex->pixels.insert(tex->pixels.end(),
                               {static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                                static_cast<uint8_t>(h >> 8), 255});
        }
        prepareForUpload(*tex, levelsAhead);
        return tex;
    };
    std::vector<uint8_t> drawn[2];
    for (bool levelsAhead : {true, false}) {
        SCOPED_TRACE(levelsAhead ? "levels made ahead" : "levels made as sent");
        auto tex = picture(levelsAhead);
        EXPECT_EQ(tex->mipLevels.size(), levelsAhead ? 6u : 0u);
        EXPECT_EQ(tex->translucent, 0);
        MeshRenderer& r = object("Quad", quadMesh(1), kCentre, {1, 1, 1, 1});
        r.unlit = true;
        r.texture = tex;
        frame();
        EXPECT_FALSE(sameColour(at(Vec2(cam.worldToScreenPoint(kCentre))), to8(cam.clearColor),
                                "the picture"));
        drawn[levelsAhead ? 0 : 1] = pixels_;
        e().destroy(r.object());
        frame();
    }
    ASSERT_FALSE(drawn[0].empty());
    EXPECT_TRUE(drawn[0] == drawn[1]) << "the picture drew differently without its levels";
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

}  // namespace
}  // namespace ludo::testing
