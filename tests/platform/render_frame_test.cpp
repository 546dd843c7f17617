// The real renderer drawn offscreen: programs made ahead, moving shadows, the presented frame,
// distant meshes, and the interface and its text.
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
    ASSERT_NO_FATAL_FAILURE(freshRenderer());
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

}  // namespace
}  // namespace ludo::testing
