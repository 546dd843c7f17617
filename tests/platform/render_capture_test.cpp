// The real renderer drawn offscreen: frames left undrawn, captures, and renderers of a test's
// own (no font, large pictures, OpenGL ES, window coordinates, the font cache, multisampling).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sprites.hpp"
#include "platform/ui.hpp"
#include "support/render_rig.hpp"

namespace ludo::testing {
namespace {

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

// With releaseUploadedPixels every picture gives up its pixels once uploaded, large or as small
// as an icon, and is still drawn, frame after frame and in a capture.
TEST(RenderReleaseTest, UploadedPicturesLetGoOfTheirPixels) {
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
    EXPECT_TRUE(small->pixels.empty());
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
}  // namespace ludo::testing
