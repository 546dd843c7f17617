// Frame costs of the real renderer on a scene shaped like the game's: a textured board and
// table, sixteen pieces of about 500 triangles, a die, a shadowing sun, and an interface of
// panels, sprites and labels. Prints the median time of each kind of frame, with glFinish
// inside the measurement (the software rasteriser does its work there).
//   render_bench [frames per case, default 120] [width] [height]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sprites.hpp"
#include "platform/ui.hpp"

using namespace ludo;

namespace {

// Everything in the scene is placed relative to this point, and the renderer's shadow centre is
// set from it too, so the two move together when it changes.
const Vec3 kCentre{103.03f, 141.6f, 208.55f};

// Builds six separate faces of four vertices each, 24 in all with 36 indices. Corners are not
// shared between faces, because each face needs its own flat normal and its own full 0 to 1
// texture square. The half extents are distances from the centre, so {30, 0.5, 30} gives a slab 60
// wide and 1 thick.
std::shared_ptr<Mesh> box(Vec3 half, Color c) {
    auto m = std::make_shared<Mesh>();
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 n = axes[a] * s;
            // Taking the next two axes in cyclic order makes cross(u, v) equal +axes[a]. It
            // therefore agrees with n on the positive side and opposes it on the negative one,
            // which is what the winding test below relies on.
            const Vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            // Index of this face's first corner, which has to be read before the four vertices are
            // pushed.
            const auto base = static_cast<uint32_t>(m->vertices.size());
            for (auto [i, j] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                // The product is per component. For the table's top face n is +y, u is z and v is
                // x, so i = j = -1 gives (-30, 0.5, -30).
                const Vec3 p = (n + u * float(i) + v * float(j)) * half;
                m->vertices.push_back({p, n, {i * 0.5f + 0.5f, j * 0.5f + 0.5f}, c});
            }
            // Wound so that cross(b - a, c - a) points outwards, as the game's meshes are.
            if (glm::dot(glm::cross(u, v), n) > 0)
                m->indices.insert(m->indices.end(),
                                  {base, base + 1, base + 2, base, base + 2, base + 3});
            else
                m->indices.insert(m->indices.end(),
                                  {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    return m;
}

// A lathed piece: about 500 triangles.
std::shared_ptr<Mesh> piece(Color c) {
    auto m = std::make_shared<Mesh>();
    // 11 bands of 24 quads make 528 triangles. The surface is the side wall only, with no caps at
    // the bottom or the top.
    const int seg = 24, rings = 11;
    for (int r = 0; r <= rings; ++r) {
        const float t = float(r) / rings;
        const float y = t * 1.6f;
        // The radius shrinks from 0.5 at the foot to about 0.2 at the top, with a sine ripple that
        // grows with height to give the profile its waist and head.
        const float rad = 0.5f * (1 - 0.6f * t) + 0.2f * std::sin(t * 9.4f) * t;
        // Runs to seg inclusive, so the last vertex of a ring repeats the position of the first
        // and a ring holds 25 vertices. The index stride of seg + 1 below depends on this.
        for (int s = 0; s <= seg; ++s) {
            const float a = float(s) / seg * 6.2831853f;
            // The normal has a fixed upward tilt and does not follow the slope of the profile.
            const Vec3 n = glm::normalize(Vec3(std::cos(a), 0.3f, std::sin(a)));
            m->vertices.push_back({{rad * std::cos(a), y, rad * std::sin(a)}, n, {}, c});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            // i0 and i1 are neighbours on one ring, i2 and i3 the ones above them: r = 1, s = 0
            // gives 25, 26, 50 and 51. The order i0, i2, i1 faces outwards, the same winding as in
            // box.
            const uint32_t i0 = r * (seg + 1) + s, i1 = i0 + 1, i2 = i0 + seg + 1, i3 = i2 + 1;
            m->indices.insert(m->indices.end(), {i0, i2, i1, i1, i2, i3});
        }
    return m;
}

std::shared_ptr<Texture> checker(int size, int cells) {
    auto t = std::make_shared<Texture>();
    t->width = t->height = size;
    t->pixels.resize(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Integer division gives the cell number. With size 512 and 8 cells, x = 63 is in cell
            // 0 and x = 64 in cell 1. The size need not be a multiple of the cells: 1024 over 15
            // gives cells 68 or 69 pixels wide.
            const bool on = ((x * cells / size) + (y * cells / size)) % 2 == 0;
            uint8_t* p = &t->pixels[(size_t(y) * size + x) * 4];
            p[0] = on ? 240 : 40;
            p[1] = on ? 230 : 120;
            p[2] = on ? 210 : 200;
            p[3] = 255;
        }
    return t;
}

// Takes a copy, so sorting leaves the caller's samples in order. For an even count it returns the
// upper of the two middle values, v[60] of 120, and for no samples 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    WindowOptions wo;
    // A width alone is ignored; the size changes only when both numbers are given.
    if (argc > 3) {
        wo.width = std::atoi(argv[2]);
        wo.height = std::atoi(argv[3]);
    }
    wo.hidden = true;
    std::string error;
    auto window = SdlWindow::open(wo, error);
    if (!window) {
        std::printf("no window: %s\n", error.c_str());
        return 1;
    }
    RendererOptions ro;
    ro.shadowCentre = kCentre;  // where its scenes stand
    auto renderer = GlRenderer::create(*window, error, ro);
    if (!renderer) {
        std::printf("no renderer: %s\n", error.c_str());
        return 1;
    }
    // Declared after the window and the renderer, so it is destroyed before them; it is handed
    // plain pointers to both.
    Engine e;
    e.setWindow(window.get());
    e.setRenderer(renderer.get());

    SceneObject& camObj = e.createObject("Main Camera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition(kCentre + Vec3(0, 24, 0));
    camObj.transform().setEulerAngles({90, 0, 180});
    auto& cam = camObj.addComponent<Camera>();
    // Share of the window's height that a 16:9 picture of full width takes, centred by the offset
    // below. A 540 x 960 window gives a = 0.316 and an offset of 0.342. It stays within 1 only for
    // windows no wider than 16:9.
    const float a = (float(wo.width) / wo.height) / 1.7777778f;
    cam.viewport = {0, (1 - a) * 0.5f, 1, a};
    cam.fieldOfView = 60;

    SceneObject& sun = e.createObject("Sun");
    sun.transform().setEulerAngles({60, 30, 0});
    sun.addComponent<Light>();
    auto& amb = e.createObject("Ambient").addComponent<Light>();
    amb.kind = Light::Kind::Ambient;
    amb.intensity = 0.35f;

    auto add = [&](const char* name, std::shared_ptr<Mesh> mesh, Vec3 pos,
                   std::shared_ptr<Texture> tex = nullptr) -> SceneObject& {
        SceneObject& o = e.createObject(name);
        o.transform().setPosition(pos);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.texture = std::move(tex);
        return o;
    };
    SceneObject& table = add("Table", box({30, 0.5f, 30}, {1, 1, 1, 1}),
                             kCentre + Vec3(0, -1.1f, 0), checker(512, 8));
    // Relative to the centre the board spans -0.65 to -0.05 and the table's top is at -0.6, so the
    // board sinks slightly into the table and leaves no gap.
    SceneObject& board = add("Board", box({9.5f, 0.3f, 9.5f}, {1, 1, 1, 1}),
                             kCentre + Vec3(0, -0.35f, 0), checker(1024, 15));
    std::vector<SceneObject*> pieces;
    const Color team[4] = {
        {0.2f, 0.4f, 1, 1}, {1, 0.2f, 0.2f, 1}, {1, 0.9f, 0.2f, 1}, {0.2f, 0.8f, 0.3f, 1}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 4; ++k) {
            // t picks the quarter and k the place in a 2 x 2 group: t = 1, k = 3 gives (5.5, -5.5)
            // + (1.15, 1.2) = (6.65, -4.3) in x and z.
            const Vec3 corner((t % 2 ? 1 : -1) * 5.5f, 0, (t / 2 ? 1 : -1) * 5.5f);
            const Vec3 off((k % 2) * 2.3f - 1.15f, 0, (k / 2) * 2.4f - 1.2f);
            // Each piece gets a mesh of its own, even within a team, so sixteen meshes are built.
            SceneObject& p = add("Piece", piece(team[t]), kCentre + corner + off);
            p.transform().setLocalScale(Vec3(1.0f));
            pieces.push_back(&p);
        }
    SceneObject& die = add("Die", box({0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}), kCentre + Vec3(0, 1.5f, 0),
                           checker(128, 3));

    SceneObject& canvasObj = e.createObject("Canvas");
    canvasObj.addComponent<Canvas>();
    auto widget = [&](SceneObject& parent, Vec2 anchor, Vec2 pos, Vec2 size) -> SceneObject& {
        SceneObject& o = e.createObject("W", &parent);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return o;
    };
    e.service<SpriteRegistry>().add("icon", checker(128, 4));
    SceneObject& top = widget(canvasObj, {0.5f, 1}, {0, -110}, {1080, 220});
    top.addComponent<Image>().color = {0.1f, 0.12f, 0.2f, 0.85f};
    Label* timer = nullptr;
    for (int i = 0; i < 4; ++i) {
        // Anchors 0.125, 0.375, 0.625 and 0.875 are the middles of four equal quarters of the
        // panel.
        SceneObject& slot = widget(top, {0.125f + 0.25f * i, 0.5f}, {0, 0}, {250, 180});
        auto& img = slot.addComponent<Image>();
        img.color = team[i];
        img.cornerRadius = 30;
        auto& l = widget(slot, {0.5f, 0.5f}, {0, 0}, {240, 80}).addComponent<Label>();
        l.text = "Player " + std::to_string(i + 1);
        l.fontSize = 40;
    }
    for (int i = 0; i < 3; ++i) {
        SceneObject& b = widget(canvasObj, {0.2f + 0.3f * i, 0}, {0, 150}, {160, 160});
        b.addComponent<Image>().sprite = "icon";
    }
    auto& tl = widget(canvasObj, {0.5f, 0}, {0, 320}, {800, 90}).addComponent<Label>();
    tl.text = "Time 00:00";
    tl.fontSize = 56;
    // The label case writes 10 to 59 here, so the text keeps its length and differs from one frame
    // to the next.
    timer = &tl;

    struct Case {
        const char* name;
        std::function<void(int)> before;  // called before each frame
    };
    // The order matters: nothing is switched back on, so each hiding case builds on those before
    // it, and the difference between neighbours is the cost of what was just hidden.
    const Case cases[] = {
        {"unchanged (skipped)", [](int) {}},
        {"forced redraw", [&](int) { renderer->forceRedraw(); }},
        {"die moves (shadow map redrawn)",
         [&](int i) { die.transform().setPosition(kCentre + Vec3(std::sin(i * 0.1f), 1.5f, 0)); }},
        {"label text changes only",
         [&](int i) { timer->text = "Time 00:" + std::to_string(10 + i % 50); }},
        {"interface hidden, redraw",
         [&](int) {
             canvasObj.setActive(false);
             // Hiding changes the scene only in the first frame of the case; without the forced
             // redraw the later ones would count as unchanged and be skipped.
             renderer->forceRedraw();
         }},
        {"table hidden too, redraw",
         [&](int) {
             table.setActive(false);
             renderer->forceRedraw();
         }},
        {"board hidden too, redraw",
         [&](int) {
             board.setActive(false);
             renderer->forceRedraw();
         }},
        {"nothing but the camera, redraw",
         [&](int) {
             for (auto* p : pieces) p->setActive(false);
             die.setActive(false);
             renderer->forceRedraw();
         }},
    };
    e.step();  // uploads
    std::printf("%s, %dx%d, %d frames per case\n", renderer->describe().c_str(), wo.width,
                wo.height, frames);
    const auto path = std::filesystem::temp_directory_path() / "render_bench.png";
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = renderer->capture(path.string(), 1);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("  %-34s %7.1f ms (%s, %s)\n", "capture to PNG (one more draw)",
                std::chrono::duration<double, std::milli>(t1 - t0).count(), ok ? "ok" : "failed",
                path.c_str());
    for (const Case& c : cases) {
        std::vector<double> ms;
        bool drawn = false;
        for (int i = 0; i < frames; ++i) {
            c.before(i);
            // The clock starts after before(i), so the cost of making the change itself is left
            // out.
            const auto t0 = std::chrono::steady_clock::now();
            e.step();
            // Waits for the drawing to end inside the timed span; otherwise work still queued
            // could be charged to a later frame.
            renderer->finish();
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            // Only the last frame's value survives the loop, and the counters printed below are
            // likewise read once, not averaged.
            drawn = renderer->lastFrameDrawn();
        }
        const auto& st = renderer->stats();
        std::printf(
            "  %-34s %7.3f ms/frame  (drawn %d, draw calls %d, shadow casters %d, ui batches %d)\n",
            c.name, median(ms), drawn, st.drawCalls, st.shadowCasters, st.uiBatches);
    }
    // Detaches both before the engine is destroyed, so it no longer holds pointers to objects it
    // does not own.
    e.setRenderer(nullptr);
    e.setWindow(nullptr);
    return 0;
}
