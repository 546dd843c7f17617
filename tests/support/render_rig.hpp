#pragma once
// The real window and renderer drawn offscreen, for the render tests: a fixture whose window and
// renderer serve every test of the suite, a window and renderer of a test's own, and meshes and
// colours to draw and compare.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sprites.hpp"
#include "platform/ui.hpp"

namespace ludo::testing {

inline constexpr float kBoardY = 141.6f;
inline const Vec3 kCentre{103, kBoardY, 208.5f};

// Test meshes keep the game's winding: cross(b - a, c - a) points out of the surface.
inline std::shared_ptr<Mesh> quadMesh(float size) {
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

inline std::shared_ptr<Mesh> cubeMesh(float size) {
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

inline Rgb to8(Color c) {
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
    // The suite's renderer keeps the programs that earlier tests of this process made; a test
    // about how they come to be made starts on a renderer that has made none.
    void freshRenderer() {
        engine_->setRenderer(nullptr);
        delete renderer_;
        std::string error;
        RendererOptions ro;
        ro.shadowCentre = kCentre;
        renderer_ = GlRenderer::create(*window_, error, ro).release();
        ASSERT_TRUE(renderer_) << error;
        engine_->setRenderer(renderer_);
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

inline ::testing::AssertionResult sameColour(Rgb got, Rgb want, const char* what) {
    if (std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 &&
        std::abs(got.b - want.b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
           << "," << want.g << "," << want.b << ")";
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

}  // namespace ludo::testing
