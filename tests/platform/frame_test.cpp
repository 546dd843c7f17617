// What the platform gathers for a renderer: cameras in drawing order, lights, meshes with their
// world transforms, particles and the interface, and nothing of what is hidden.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/recording_renderer.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "scenes/ui_builder.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

using scenes::at;

// The smallest mesh that is drawn: it needs at least one triangle, since a mesh without any is
// left out of the frame.
std::shared_ptr<const Mesh> triangle() {
    auto m = std::make_shared<Mesh>();
    m->name = "triangle";
    m->vertices = {{{0, 0, 0}, {0, 1, 0}, {0, 0}},
                   {{1, 0, 0}, {0, 1, 0}, {1, 0}},
                   {{0, 0, 1}, {0, 1, 0}, {0, 1}}};
    m->indices = {0, 1, 2};
    return m;
}

// An engine whose frames end up in a recorder instead of on a screen. The pixel values expected in
// the tests, such as 480 for half the height, follow from the 540 by 960 set here.
struct FrameFixture : ::testing::Test {
    Engine e{testing::headlessOptions()};
    RecordingRenderer recorder;
    void SetUp() override {
        e.setScreen({540, 960});
        e.setRenderer(&recorder);
    }
    MeshRenderer& meshObject(const std::string& name, SceneObject* parent = nullptr) {
        auto& r = e.createObject(name, parent).addComponent<MeshRenderer>();
        r.mesh = triangle();
        return r;
    }
    // Advances one step and returns what the renderer last received. When the step changes nothing
    // visible no frame is gathered, and this is still the earlier one. The reference is into the
    // recorder, so read it before stepping again.
    const FrameData& frame() {
        e.step();
        return recorder.last();
    }
};

TEST_F(FrameFixture, CamerasComeInDepthOrderWithTheirPixelsAndPlaces) {
    // The camera with the higher depth is created first, so creation order alone would give the
    // wrong result.
    auto& overlayCam = e.createObject("over").addComponent<Camera>();
    overlayCam.depth = 5;
    // The viewport is in fractions of the screen: y and height of 0.5 become 480 of 960 pixels,
    // the full width stays 540, and the aspect follows from that rectangle, not from the whole
    // screen.
    overlayCam.viewport = {0, 0.5f, 1, 0.5f};
    overlayCam.clearsColor = false;
    SceneObject& mainObj = e.createObject("main");
    mainObj.transform().setPosition({1, 2, 3});
    auto& mainCam = mainObj.addComponent<Camera>();
    mainCam.depth = -1;
    mainCam.fieldOfView = 40;
    auto& off = e.createObject("off").addComponent<Camera>();
    off.setEnabled(false);

    const FrameData& f = frame();
    EXPECT_EQ(recorder.frames(), 1);
    EXPECT_EQ(f.screen.width, 540);
    ASSERT_EQ(f.cameras.size(), 2u) << "the disabled camera is left out";
    EXPECT_EQ(f.cameras[0].fieldOfView, 40);
    EXPECT_EQ(f.cameras[0].position, Vec3(1, 2, 3));
    EXPECT_EQ(f.cameras[0].pixelRect, (Rect{0, 0, 540, 960}));
    EXPECT_TRUE(f.cameras[0].clearsColor);
    EXPECT_EQ(f.cameras[1].pixelRect, (Rect{0, 480, 540, 480}));
    EXPECT_FLOAT_EQ(f.cameras[1].aspect, 540.0f / 480.0f);
    EXPECT_FALSE(f.cameras[1].clearsColor);
}

TEST_F(FrameFixture, LightsCarryTheirIntensityDirectionAndShadow) {
    SceneObject& sunObj = e.createObject("sun");
    sunObj.transform().setEulerAngles({90, 0, 0});  // straight down
    auto& sun = sunObj.addComponent<Light>();
    // Intensity is multiplied into the colour and not passed on separately: (1, 0.5, 0.25) times 2
    // arrives as (2, 1, 0.5).
    sun.color = {1, 0.5f, 0.25f, 1};
    sun.intensity = 2;
    sun.shadowStrength = 3;  // more than all of the light is all of it
    auto& fill = e.createObject("fill").addComponent<Light>();
    fill.kind = Light::Kind::Ambient;
    fill.castShadows = false;

    const FrameData& f = frame();
    ASSERT_EQ(f.lights.size(), 2u);
    const FrameLight& l = f.lights[0];
    EXPECT_EQ(l.color, Vec3(2, 1, 0.5f));
    EXPECT_NEAR(l.direction.y, -1, 1e-5f);
    EXPECT_NEAR(glm::length(l.direction), 1, 1e-5f);
    EXPECT_EQ(l.shadowStrength, 1);
    // The result points into the frame's own light list, so it lives no longer than that frame's
    // data.
    EXPECT_EQ(f.shadowLight(), &f.lights[0]);
    // With the sun's shadow off, the ambient light is the only other candidate, and the frame must
    // report none.
    sun.castShadows = false;
    EXPECT_EQ(frame().shadowLight(), nullptr) << "no directional light casts shadows";
}

TEST_F(FrameFixture, MeshesCarryTheirWorldTransformAndLooks) {
    SceneObject& parent = e.createObject("parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalScale({2, 2, 2});
    MeshRenderer& r = meshObject("child", &parent);
    // World position is the parent's position plus its scale times the local one: 10 + 2 * 1 = 12
    // in x and 0 + 2 * 1 = 2 in y and z. Column 3 of the matrix holds this translation.
    r.object().transform().setLocalPosition({1, 1, 1});
    r.color = {0.2f, 0.4f, 0.6f, 0.5f};
    r.castShadows = false;
    r.unlit = true;

    // The comma operator runs the step first and only then looks the mesh up, so the pointer
    // belongs to the new frame. It is fetched again after each later frame for the same reason.
    const FrameMesh* m = (frame(), recorder.meshOf(&r));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mesh, r.mesh);
    EXPECT_EQ(Vec3(m->world[3]), Vec3(12, 2, 2)) << "the parent's move and scale apply";
    EXPECT_EQ(m->world, r.object().transform().localToWorld());
    EXPECT_EQ(m->color, r.color);
    EXPECT_FALSE(m->castShadows);
    EXPECT_TRUE(m->receiveShadows);
    EXPECT_TRUE(m->unlit);

    // Only the parent is touched: the child's world transform has to follow, 20 + 2 * 1 = 22,
    // though nothing was set on the child itself.
    parent.transform().setPosition({20, 0, 0});
    m = (frame(), recorder.meshOf(&r));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Vec3(m->world[3]), Vec3(22, 2, 2)) << "the next frame sees the move";
}

// Each case first proves that its mesh is drawn, then hides it and expects it gone; without the
// first check a mesh that never appeared would pass.
TEST_F(FrameFixture, WhatIsHiddenOrEmptyIsNotDrawn) {
    const struct {
        const char* how;
        std::function<void(MeshRenderer&)> hide;
    } cases[] = {
        {"its object inactive", [](MeshRenderer& r) { r.object().setActive(false); }},
        {"its parent inactive",
         [](MeshRenderer& r) { r.object().transform().parent()->object().setActive(false); }},
        {"the renderer disabled", [](MeshRenderer& r) { r.setEnabled(false); }},
        {"no mesh", [](MeshRenderer& r) { r.mesh = nullptr; }},
        {"a mesh without triangles", [](MeshRenderer& r) { r.mesh = std::make_shared<Mesh>(); }},
    };
    // A control that stays visible throughout: a frame that dropped everything would fail on it.
    MeshRenderer& shown = meshObject("shown");
    for (const auto& c : cases) {
        SceneObject& parent = e.createObject(std::string("parent of ") + c.how);
        MeshRenderer& r = meshObject(c.how, &parent);
        ASSERT_NE((frame(), recorder.meshOf(&r)), nullptr) << c.how;
        c.hide(r);
        EXPECT_EQ((frame(), recorder.meshOf(&r)), nullptr) << c.how;
        EXPECT_NE(recorder.meshOf(&shown), nullptr) << c.how;
        // Removes the case's parent together with its child, so the next case starts with only the
        // control in the scene.
        e.destroy(parent);
    }
}

TEST_F(FrameFixture, ParticlesFadeWithAge) {
    SceneObject& o = e.createObject("sparks");
    o.transform().setPosition({0, 5, 0});
    auto& ps = o.addComponent<ParticleSystem>();
    ps.lifetime = 1;
    ps.play();
    const FrameData& f = frame();
    ASSERT_FALSE(f.particles.empty());
    // About half a second at 60 steps a second, so particles with a lifetime of 1 are well into
    // their fade but not all gone.
    for (int i = 0; i < 30; ++i) e.step();
    // Stopping ends the supply of new particles while those alive go on ageing and are still
    // drawn.
    ps.stop();
    const FrameData& later = frame();
    ASSERT_EQ(later.particles.size(), ps.particles().size());
    // Frame and system are compared index by index, so the frame must keep the system's order and
    // show the ages after this step's update. Alpha falls linearly: at a quarter of its life a
    // particle keeps 75% of its own alpha.
    for (size_t i = 0; i < later.particles.size(); ++i) {
        const auto& p = ps.particles()[i];
        EXPECT_NEAR(later.particles[i].color.a, p.color.a * (1 - p.age / p.life), 1e-5f);
        EXPECT_EQ(later.particles[i].position, p.position);
    }
    EXPECT_LT(later.particles.front().color.a, 1) << "the oldest has faded";
}

// Headless, nothing draws particles: none are made until a renderer is there to show them.
TEST(ParticlesWithoutRenderer, NoneAreMadeUntilARendererComes) {
    Engine e{testing::headlessOptions()};
    auto& ps = e.createObject("sparks").addComponent<ParticleSystem>();
    ps.play();
    for (int i = 0; i < 10; ++i) e.step();
    EXPECT_TRUE(ps.particles().empty());
    // Playing is a state of its own, independent of whether particles exist. That is why attaching
    // a renderer later is enough to start them, with no second play().
    EXPECT_TRUE(ps.isPlaying());
    RecordingRenderer recorder;
    e.setRenderer(&recorder);
    e.step();
    EXPECT_FALSE(ps.particles().empty());
    EXPECT_FALSE(recorder.last().particles.empty());
}

TEST_F(FrameFixture, ThePanelsItemsComeWithTheirSourcesAndGoWithThePanel) {
    scenes::UiBuilder ui(e);
    SceneObject& canvas = ui.canvas("Canvas");
    SceneObject& panel =
        ui.image(&canvas, "Panel", at(0.5f, 0.5f, 0, 0, 800, 600), {0, 0, 0, 0.8f}, "", 20);
    ui.label(&panel, "Title", at(0.5f, 1, 0, -60, 700, 100), "Settings", 60);
    // A sibling of the panel, which must keep its single item when the panel is switched off.
    SceneObject& other = ui.image(&canvas, "Other", at(0.5f, 0, 0, 100, 200, 100), {1, 1, 1, 1});

    frame();
    // The panel itself counts as under the panel, and it comes before its label, so that the text
    // is drawn over the background.
    const auto items = recorder.itemsUnder(panel);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->kind, UiDrawItem::Kind::Rect);
    EXPECT_EQ(items[0]->rect, panel.getComponent<RectTransform>()->screenRect());
    // A canvas unit is half a pixel on this screen: the corner of 20 becomes 10 and the font of 60
    // becomes 30.
    EXPECT_FLOAT_EQ(items[0]->cornerPx, 10) << "canvas units scaled to the screen";
    EXPECT_EQ(items[1]->kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[1]->text, "Settings");
    EXPECT_FLOAT_EQ(items[1]->fontPx, 30);
    EXPECT_EQ(recorder.itemsUnder(other).size(), 1u);

    // Only the panel is switched off, and the label below it has to disappear with it.
    panel.setActive(false);
    frame();
    EXPECT_TRUE(recorder.itemsUnder(panel).empty());
    EXPECT_EQ(recorder.itemsUnder(other).size(), 1u);
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// A frame is gathered only when something it would show changed, each change counted where
// it is made: a loop that changes nothing does not look at the scene.
struct Gathering : FrameFixture {
    // Members are initialised in the order they are declared, so the builder must precede the
    // canvas, the canvas its children, and the parent the quad. All of this runs before SetUp()
    // sets the screen and the renderer.
    scenes::UiBuilder ui{e};
    SceneObject& canvas = ui.canvas("Canvas");
    Camera& cam = e.createObject("cam").addComponent<Camera>();
    Light& sun = e.createObject("sun").addComponent<Light>();
    SceneObject& parent = e.createObject("parent");
    // Placed under a parent so that a move made only on the parent can be seen to count as a
    // change of the mesh.
    MeshRenderer& quad = meshObject("quad", &parent);
    Label& label = ui.label(&canvas, "Label", at(0.5f, 0.5f, 0, 0, 400, 100), "Idle", 40);
    SceneObject& image = ui.image(&canvas, "Image", at(0.5f, 0.2f, 0, 0, 200, 200), {1, 1, 1, 1});
    // The click handler does nothing, so a press and release changes the button's look and nothing
    // else.
    SceneObject& button = ui.button(&canvas, "Button", at(0.5f, 0.8f, 0, 0, 300, 110), "Go", [] {});
    Slider& slider =
        ui.node(&canvas, "Slider", at(0.5f, 0.1f, 0, 0, 400, 60)).addComponent<Slider>();
    uint64_t gathered() const { return e.framesGathered(); }
    // Lets changes still pending be gathered, so that a count taken afterwards starts from a scene
    // at rest.
    void settle() {
        for (int i = 0; i < 3; ++i) e.step();
    }
};

TEST_F(Gathering, EachChangeGathersOneFrameAndStillFramesNone) {
    settle();
    const uint64_t still = gathered();
    for (int i = 0; i < 10; ++i) e.step();
    EXPECT_EQ(gathered(), still) << "nothing changed";
    // The renderer is attached before the first step, so it must have received each frame the
    // engine counted, no more and no fewer.
    EXPECT_EQ(recorder.frames(), static_cast<int>(still));

    // The cases run in this order on one scene and build on each other: the quad must be hidden
    // before it can be shown, and "another" must exist before it is destroyed. Each sets a value
    // that differs from the current one, because writing the same value again would count as no
    // change. A new case must keep to this.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"moved",
         [&] {
             quad.transform().setPosition({0, 1, 0});
         }},
        {"turned",
         [&] {
             quad.transform().setLocalEulerAngles({0, 30, 0});
         }},
        {"scaled",
         [&] {
             quad.transform().setLocalScale({2, 2, 2});
         }},
        {"its parent moved",
         [&] {
             // Has to come while the quad is still visible: once nothing below the parent is
             // drawn, its move would no longer gather a frame.
             parent.transform().setLocalPosition({5, 0, 0});
         }},
        {"mesh colour",
         [&] {
             // A plain assignment is enough to be counted, because such fields are wrapped values
             // that notice a new value; get() reads the bare one.
             quad.color = Color{0, 1, 0, 1};
         }},
        {"no shadow", [&] { quad.castShadows = false; }},
        {"hidden", [&] { quad.object().setActive(false); }},
        {"shown", [&] { quad.object().setActive(true); }},
        {"renderer off", [&] { quad.setEnabled(false); }},
        {"camera's field of view", [&] { cam.fieldOfView = 45.0f; }},
        {"camera's viewport",
         [&] {
             cam.viewport = Rect{0, 0.1f, 1, 0.9f};
         }},
        {"light's intensity", [&] { sun.intensity = 0.5f; }},
        {"label text", [&] { label.text = "Busy"; }},
        {"label colour",
         [&] {
             label.color = Color{1, 0, 0, 1};
         }},
        {"image sprite", [&] { image.getComponent<Image>()->sprite = "Icon"; }},
        {"placed elsewhere",
         [&] {
             image.getComponent<RectTransform>()->anchoredPosition = Vec2{10, 0};
         }},
        {"button unavailable", [&] { button.getComponent<Button>()->interactable = false; }},
        {"slider value", [&] { slider.setValue(0.5f); }},
        {"a new object", [&] { meshObject("another"); }},
        {"an object destroyed", [&] { e.destroy(*e.find("another")); }},
        {"the screen's size",
         [&] {
             e.setScreen({600, 1000});
         }},
        {"the safe area",
         [&] {
             e.setSafeInsets({40, 0, 0, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        // Taken after settling, so leftovers of the previous case are not charged to this one.
        const uint64_t before = gathered();
        c.change();
        e.step();
        e.step();  // an object goes at the end of its frame, and is missed by the next one
        // Exactly one over both steps: none would mean the change was missed, two that it was
        // counted again in a frame where nothing was new.
        EXPECT_EQ(gathered(), before + 1);
        for (int i = 0; i < 5; ++i) e.step();
        EXPECT_EQ(gathered(), before + 1) << "and nothing more while it stands";
    }
}

TEST_F(Gathering, TheSameValueAgainOrAHiddenMoveIsNoChange) {
    settle();
    const uint64_t before = gathered();
    for (int i = 0; i < 5; ++i) {
        // Here and below each setter is given the value it already holds, so it has to compare
        // before it reports a change.
        quad.transform().setPosition(quad.transform().position());
        quad.transform().setLocalScale(quad.transform().localScale());
        quad.transform().setLocalRotation(quad.transform().localRotation());
        quad.color = quad.color.get();
        // A new string with equal content: the comparison is by text, not by the identity of the
        // object.
        label.text = std::string("Idle");
        cam.fieldOfView = cam.fieldOfView.get();
        slider.setValue(slider.value());
        e.setScreen(e.screen());
        e.step();
    }
    EXPECT_EQ(gathered(), before);

    // Nothing of a hidden object is drawn: its moves are no change (showing it is one).
    quad.object().setActive(false);
    // Hiding is itself a change and gathers a frame; it is let through before the baseline is
    // taken.
    settle();
    const uint64_t hidden = gathered();
    for (int i = 0; i < 5; ++i) {
        // The last pass leaves x at 4. With the parent at the origin, that is the world position
        // expected once the quad is shown again.
        quad.transform().setLocalPosition({static_cast<float>(i), 0, 0});
        e.step();
    }
    EXPECT_EQ(gathered(), hidden);
    quad.object().setActive(true);
    e.step();
    // One frame for the showing, and none made up for the five moves skipped while it was hidden.
    EXPECT_EQ(gathered(), hidden + 1);
    EXPECT_EQ(Vec3(recorder.meshOf(&quad)->world[3]), Vec3(4, 0, 0))
        << "where it went while hidden";
}

// The layout places an interface object by its transform's position in whole pixels: a slide
// shows something new only at each whole pixel, and the frames between are laid out alone.
TEST_F(Gathering, AnInterfaceSlideIsGatheredAtEachWholePixelOnly) {
    settle();
    // Half a pixel per canvas unit on this screen: a tenth of a unit a frame is a pixel every
    // twenty frames, give or take the rounding.
    const uint64_t before = gathered();
    // 45 frames of 0.1 units come to 4.5 units, or 2.25 pixels. That passes two pixel borders
    // whether positions are rounded down or to the nearest, and stays clear of a third.
    float x = 0;
    for (int i = 0; i < 45; ++i) {
        x += 0.1f;
        image.transform().setLocalPosition({x, 0, 0});
        e.step();
    }
    EXPECT_EQ(gathered() - before, 2u) << "one frame each at 1 and 2 pixels";
    // The layout is run by hand so that the rectangle read next belongs to the current position.
    e.ui().layout();
    const Rect r = image.getComponent<RectTransform>()->screenRect();
    // The count follows frames in which the pixel position differs, not the distance: a jump of
    // two pixels adds one frame, where the slow slide needed two.
    image.transform().setLocalPosition({0, 0, 0});
    e.step();
    EXPECT_EQ(gathered() - before, 3u) << "back by two pixels at once";
    e.ui().layout();
    EXPECT_EQ(image.getComponent<RectTransform>()->screenRect().x, r.x - 2);

    // With a mesh below it, the object's move is a move in the scene, however small.
    MeshRenderer& below = meshObject("below", &image);
    settle();
    const uint64_t withMesh = gathered();
    image.transform().setLocalPosition({0.01f, 0, 0});
    e.step();
    EXPECT_EQ(gathered(), withMesh + 1);
    e.destroy(below.object());
    settle();
}

TEST_F(Gathering, LiveParticlesAndAPressedButtonAreGathered) {
    SceneObject& fx = e.createObject("fx");
    auto& ps = fx.addComponent<ParticleSystem>();
    // Short on purpose: 0.2 s is 12 frames, so the 30 steps after stop() outlast the youngest
    // particle.
    ps.lifetime = 0.2f;
    ps.play();
    settle();
    uint64_t before = gathered();
    for (int i = 0; i < 5; ++i) e.step();
    // Nothing is set from outside here; the particles' own movement makes each frame a new one.
    EXPECT_EQ(gathered(), before + 5) << "particles move every frame";
    ps.stop();
    for (int i = 0; i < 30; ++i) e.step();  // the last of them dies
    before = gathered();
    for (int i = 0; i < 5; ++i) e.step();
    EXPECT_EQ(gathered(), before) << "none left";
    EXPECT_TRUE(recorder.last().particles.empty())
        << "the frame after the last one died was gathered";

    // The layout is brought up to date first, so that the point lies on the button where it now
    // stands.
    e.ui().layout();
    const Vec2 c = UiSystem::centreOf(button);
    // Queued input takes effect in the next step, so the baseline taken after this line still
    // excludes the pressed look.
    e.input().queue({InputEvent::Kind::PointerDown, c});
    before = gathered();
    e.step();
    EXPECT_EQ(gathered(), before + 1) << "the pressed look";
    e.input().queue({InputEvent::Kind::PointerUp, c});
    e.step();
    // Measured from the same baseline: one frame for the press and one for the release.
    EXPECT_EQ(gathered(), before + 2) << "and back";
}

}  // namespace
}  // namespace ludo
