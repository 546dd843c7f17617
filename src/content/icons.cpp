/*
 * Draws the interface's icons from distance functions, negative inside a shape, laid over one
 * another from back to front. An icon function makes an IconPainter, adds its layers and ends with
 * done(), which hands over the texture. paintings() pairs names with such functions without
 * running them, and kept() holds that list for the life of the process. icons() paints whatever is
 * still unpainted at once, while iconMakers() returns functions that paint when called; both go
 * through paintedOnce, so they share the same textures.
 */
#include "content/icons.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>

#include "content/making.hpp"
#include "content/palette.hpp"
#include "content/raster.hpp"

namespace ludo::content {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Shapes are drawn in a unit square: x and y in -1..1, y up, whatever the picture's size.
class IconPainter {
  public:
    // Without pictures (see making.hpp) nothing is painted: the icon keeps its name and size.
    explicit IconPainter(int size, Rgba surround = withAlpha(rgb(0xffffff), 0))
        : painting_(makingPictures()),
          size_(size),
          raster_(painting_ ? size : 0, painting_ ? size : 0, surround),
          half_(static_cast<float>(size) / 2) {}

    // Maps a pixel to the unit square and turns y over: in a picture 100 wide, pixel (75, 25)
    // becomes (0.5, 0.5).
    Vec2 unit(Vec2 p) const { return {p.x / half_ - 1, 1 - p.y / half_}; }
    // Distances go back to pixels before they reach the raster, so that softPx is an edge width in
    // pixels at any icon size.
    float pixels(float unitDistance) const { return unitDistance * half_; }

    // The other drawing methods end up here, so this one test of painting_ keeps them off the
    // empty raster. Each layer is evaluated over the whole picture.
    template <class Sdf, class Shade>
    void paint(const Sdf& sdf, const Shade& shade, float softPx = 1.0f) {
        if (!painting_) return;
        const float n = static_cast<float>(raster_.width());
        raster_.paint(
            0, 0, n, n, [&](Vec2 p) { return pixels(sdf(unit(p))); },
            [&](Vec2 p) { return shade(unit(p)); }, softPx);
    }
    // A colour would match both overloads; this one is more specialised and wins, while a shading
    // lambda does not convert to Rgba and takes the other.
    template <class Sdf>
    void paint(const Sdf& sdf, Rgba c, float softPx = 1.0f) {
        paint(
            sdf, [c](Vec2) { return c; }, softPx);
    }
    // A soft shadow of the shape, offset downwards.
    template <class Sdf>
    void shadow(const Sdf& sdf, float alpha, float offset, float softPx) {
        // Sampling higher up moves the shape down: with an offset of 0.05 the point at y -0.95
        // sees the shape's value at -0.9.
        paint([&](Vec2 p) { return sdf(p + Vec2(0, offset)); }, withAlpha(rgb(0x101828), alpha),
              softPx);
    }
    // A white glyph with a little shadow, as drawn on the badges.
    template <class Sdf>
    void glyph(const Sdf& sdf) {
        shadow(sdf, 0.30f, 0.035f, 3.0f);
        paint(sdf, palette::kWhite);
    }

    // Moves the raster out, so call it once, as the last step.
    std::shared_ptr<const Texture> done(const std::string& name) {
        if (!painting_) return Raster::unpainted(name, size_, size_);
        return std::move(raster_).toTexture(name, true, Raster::Levels::WhenSent);
    }

  private:
    // Members are initialised in the order they are declared, and the raster's size depends on
    // painting_, so painting_ has to stay ahead of raster_.
    bool painting_;
    int size_;
    Raster raster_;
    float half_;
};

using Sdf = std::function<float(Vec2)>;

// A round glossy badge in colour c: shadow, body with a vertical gradient, rim, highlight.
void badge(IconPainter& ip, Rgba c) {
    // A radius of 0.9 leaves room inside the picture for the shadow to spread.
    auto disc = [](Vec2 p) { return sdCircle(p, Vec2(0), 0.9f); };
    ip.shadow(disc, 0.35f, 0.05f, 4.0f);
    // The dark disc is painted whole; what the 0.84 disc leaves uncovered becomes the rim, 0.06
    // wide.
    ip.paint([](Vec2 p) { return sdCircle(p, Vec2(0), 0.9f); }, darker(c, 0.3f));
    ip.paint([](Vec2 p) { return sdCircle(p, Vec2(0), 0.84f); },
             [c](Vec2 p) {
                 // The blend runs from 0 at y -0.83 to 1 at 0.83, almost exactly the height of the
                 // body.
                 return mix(darker(c, 0.12f), lighter(c, 0.22f),
                            std::clamp(p.y * 0.6f + 0.5f, 0.0f, 1.0f));
             });
    // Highlight: a wide ellipse near the top.
    ip.paint(
        [](Vec2 p) {
            // Squeezing the point turns the circle into an ellipse 0.58 by 0.29 in half-axes
            // around y 0.5. The division by 1.25, the larger stretch, keeps distances from being
            // overstated.
            return sdCircle(Vec2(p.x * 0.62f, (p.y - 0.5f) * 1.25f), Vec2(0), 0.36f) / 1.25f;
        },
        [](Vec2 p) {
            return withAlpha(rgb(0xffffff), std::clamp(0.05f + (p.y - 0.2f) * 0.45f, 0.0f, 0.35f));
        },
        6.0f);
}

// Turns the offset from the centre back by the angle, so a positive angle tilts the ellipse
// counterclockwise. Both radii must be above zero because the point is divided by them.
float sdEllipse(Vec2 p, Vec2 c, Vec2 r, float angle) {
    const Vec2 q = p - c;
    const float ca = std::cos(angle), sa = std::sin(angle);
    const Vec2 l(ca * q.x + sa * q.y, -sa * q.x + ca * q.y);
    // Scaled circle: exact on the axes, close enough elsewhere for an edge ramp.
    const float k = std::min(r.x, r.y);
    return (glm::length(l / r) - 1) * k;
}

float opUnion(float a, float b) {
    return std::min(a, b);
}
// Inside b its distance is negative, so -b is positive and the maximum puts the point outside the
// result.
float opSubtract(float a, float b) {
    return std::max(a, -b);
}

// Four corners per tooth, counterclockwise: root, tip, tip, root. Teeth repeat every 0.785 radians
// and each takes 0.6, leaving 0.185 as the valley; root angles that overlapped would make the
// outline cross itself.
std::vector<Vec2> cogOutline() {
    std::vector<Vec2> v;
    constexpr int teeth = 8;
    for (int i = 0; i < teeth; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / teeth;
        const auto at = [&](float r, float da) {
            return r * Vec2(std::cos(a + da), std::sin(a + da));
        };
        v.push_back(at(0.40f, -0.30f));
        v.push_back(at(0.56f, -0.15f));
        v.push_back(at(0.56f, 0.15f));
        v.push_back(at(0.40f, 0.30f));
    }
    return v;
}

// Called for each pixel, so the outline is built at the first call and kept; the language makes
// that initialisation safe between threads. Subtracting 0.015 grows the cog slightly and rounds
// its corners.
float sdCog(Vec2 p) {
    static const std::vector<Vec2> outline = cogOutline();
    return opSubtract(sdPolygon(outline, p) - 0.015f, sdCircle(p, Vec2(0), 0.19f));
}

// Stays left of the centre, which leaves the right half free for the waves or the cross.
float sdSpeaker(Vec2 p) {
    static const std::vector<Vec2> body{{-0.56f, -0.16f}, {-0.34f, -0.16f}, {-0.06f, -0.42f},
                                        {-0.06f, 0.42f},  {-0.34f, 0.16f},  {-0.56f, 0.16f}};
    return sdPolygon(body, p) - 0.035f;
}

// Both arcs share a centre at the speaker's mouth and open to the right, about 0.8 radians either
// side of the x axis.
float sdWaves(Vec2 p) {
    return opUnion(sdArc(p, Vec2(-0.02f, 0), 0.24f, 0.055f, -0.8f, 0.8f),
                   sdArc(p, Vec2(-0.02f, 0), 0.44f, 0.055f, -0.85f, 0.85f));
}

// The segments have no thickness of their own; subtracting 0.065 after the union makes both
// strokes 0.13 wide with round ends.
float sdCross(Vec2 p) {
    return opUnion(sdSegment(p, {0.14f, -0.2f}, {0.52f, 0.2f}),
                   sdSegment(p, {0.14f, 0.2f}, {0.52f, -0.2f})) -
           0.065f;
}

// The second note is the first moved by (0.58, 0.1), head and stem alike. The beam's ends at
// -0.215 and 0.455 are flush with the outer sides of the stems, and it reaches 0.02 above their
// tops, so moving a note means moving the beam with it.
float sdNotes(Vec2 p) {
    float d = sdEllipse(p, {-0.3f, -0.36f}, {0.17f, 0.12f}, 0.35f);
    d = opUnion(d, sdEllipse(p, {0.28f, -0.26f}, {0.17f, 0.12f}, 0.35f));
    d = opUnion(d, sdBox(p, {-0.17f, 0.02f}, {0.045f, 0.38f}));
    d = opUnion(d, sdBox(p, {0.41f, 0.12f}, {0.045f, 0.38f}));
    static const std::vector<Vec2> beam{
        {-0.215f, 0.28f}, {0.455f, 0.38f}, {0.455f, 0.52f}, {-0.215f, 0.42f}};
    return opUnion(d, sdPolygon(beam, p));
}

float sdSlash(Vec2 p) {
    return sdSegment(p, {-0.5f, 0.5f}, {0.5f, -0.5f}) - 0.06f;
}

float sdHouse(Vec2 p) {
    static const std::vector<Vec2> roof{{-0.56f, 0.0f}, {0.0f, 0.5f}, {0.56f, 0.0f}};
    float d = sdPolygon(roof, p) - 0.04f;
    d = opUnion(d, sdBox(p, {0.3f, 0.3f}, {0.07f, 0.16f}));
    d = opUnion(d, sdRoundBox(p, {0, -0.2f}, {0.38f, 0.28f}, 0.03f));
    // The door is cut last, as a union after it would fill it again. Its lower edge at -0.48 is
    // that of the walls, so it opens at the ground.
    return opSubtract(d, sdRoundBox(p, {0, -0.28f}, {0.1f, 0.2f}, 0.04f));
}

float sdRestart(Vec2 p) {
    // The arc covers 4.75 of 6.28 radians and leaves a gap of about 1.53 for the arrowhead.
    const float a0 = 0.35f, a1 = 0.35f + 4.75f, r = 0.36f;
    float d = sdArc(p, Vec2(0), r, 0.085f, a0, a1);
    // Arrowhead at the a0 end, pointing clockwise.
    const Vec2 at = r * Vec2(std::cos(a0), std::sin(a0));
    // cw is the radial direction turned a quarter clockwise. From a0 it points into the gap, so
    // the head does not land on the arc's far end.
    const Vec2 radial(std::cos(a0), std::sin(a0)), cw(std::sin(a0), -std::cos(a0));
    const std::vector<Vec2> head{at + radial * 0.22f + cw * 0.02f, at + cw * 0.26f,
                                 at - radial * 0.22f + cw * 0.02f};
    return opUnion(d, sdPolygon(head, p) - 0.02f);
}

// The corners average to x -0.03, so the triangle's weight sits near the badge's centre although
// its tip reaches further out than its back.
float sdPlay(Vec2 p) {
    static const std::vector<Vec2> tri{{-0.24f, -0.36f}, {0.4f, 0.0f}, {-0.24f, 0.36f}};
    return sdPolygon(tri, p) - 0.07f;
}

float sdInfo(Vec2 p) {
    return opUnion(sdCircle(p, {0, 0.33f}, 0.1f),
                   sdRoundBox(p, {0, -0.13f}, {0.085f, 0.3f}, 0.06f));
}

// A person: head and shoulders.
float sdPerson(Vec2 p) {
    const float head = sdCircle(p, {0, 0.24f}, 0.21f);
    // The second term is positive below y -0.5 and cuts the ellipse off flat there. Its top at
    // -0.06 stays clear of the head, which ends at 0.03.
    const float shoulders = std::max(sdEllipse(p, {0, -0.42f}, {0.44f, 0.36f}, 0), -0.5f - p.y);
    return opUnion(head, shoulders - 0.01f);
}

// The computer: a robot's head with an antenna, eyes and mouth cut out.
float sdRobot(Vec2 p) {
    float d = sdRoundBox(p, {0, -0.08f}, {0.42f, 0.32f}, 0.12f);
    d = opUnion(d, sdSegment(p, {0, 0.24f}, {0, 0.42f}) - 0.045f);
    d = opUnion(d, sdCircle(p, {0, 0.48f}, 0.085f));
    d = opUnion(d, sdRoundBox(p, {-0.5f, -0.08f}, {0.07f, 0.14f}, 0.04f));
    d = opUnion(d, sdRoundBox(p, {0.5f, -0.08f}, {0.07f, 0.14f}, 0.04f));
    // The eyes and mouth are subtracted once the solid parts are joined, and the badge's colour
    // shows through them.
    d = opSubtract(d, sdCircle(p, {-0.17f, 0.0f}, 0.085f));
    d = opSubtract(d, sdCircle(p, {0.17f, 0.0f}, 0.085f));
    return opSubtract(d, sdRoundBox(p, {0, -0.23f}, {0.19f, 0.045f}, 0.03f));
}

// Nobody: a ring struck through.
float sdNobody(Vec2 p) {
    // The absolute value folds the distance about the circle of radius 0.4, giving a band from
    // 0.325 to 0.475. The strike's round ends reach 0.471 and so stay within it.
    const float ring = std::abs(glm::length(p) - 0.4f) - 0.075f;
    return opUnion(ring, sdSegment(p, {-0.28f, -0.28f}, {0.28f, 0.28f}) - 0.075f);
}

std::shared_ptr<const Texture> badgeIcon(const std::string& name, Rgba colour,
                                         const Sdf& glyphSdf) {
    IconPainter ip(kIconSize);
    badge(ip, colour);
    ip.glyph(glyphSdf);
    return ip.done(name);
}

// A glyph struck out: the strike is cut out of it with a gap in the badge's colour.
std::shared_ptr<const Texture> badgeIconOff(const std::string& name, Rgba colour,
                                            const Sdf& glyphSdf) {
    IconPainter ip(kIconSize);
    badge(ip, colour);
    // Cuts the strike's shape widened by 0.07 on each side, so that much of the badge shows
    // between the glyph and the strike drawn next.
    ip.glyph([&](Vec2 p) { return opSubtract(glyphSdf(p), sdSlash(p) - 0.07f); });
    ip.glyph(sdSlash);
    return ip.done(name);
}

// Expects a value of 1 to 6. The pips add up from groups: odd values have the centre, 2 and above
// one diagonal, 4 and above the other, 6 the two at the sides. So 5 is the centre plus both
// diagonals.
std::shared_ptr<const Texture> diceIcon(int value) {
    IconPainter ip(kIconSize);
    auto face = [](Vec2 p) { return sdRoundBox(p, Vec2(0), Vec2(0.8f), 0.22f); };
    ip.shadow(face, 0.35f, 0.06f, 4.0f);
    ip.paint(face, rgb(0xcfc6b0));
    ip.paint([](Vec2 p) { return sdRoundBox(p, Vec2(0), Vec2(0.76f), 0.19f); },
             [](Vec2 p) {
                 return mix(rgb(0xf1ebdc), rgb(0xffffff),
                            std::clamp(p.y * 0.5f + 0.6f, 0.0f, 1.0f));
             });
    const float d = 0.4f;
    std::vector<Vec2> pips;
    if (value % 2 == 1) pips.push_back({0, 0});
    if (value >= 2) pips.insert(pips.end(), {{-d, d}, {d, -d}});
    if (value >= 4) pips.insert(pips.end(), {{-d, -d}, {d, d}});
    if (value == 6) pips.insert(pips.end(), {{-d, 0}, {d, 0}});
    // The single pip of a one is larger and red.
    const float r = value == 1 ? 0.22f : 0.13f;
    const Rgba col = value == 1 ? rgb(0xd62d2d) : rgb(0x1d2230);
    for (const Vec2& c : pips) {
        // A white disc 0.01 larger and 0.025 lower goes under the pip. It shows 0.035 below as a
        // lit edge and is hidden at the top.
        ip.paint([&](Vec2 p) { return sdCircle(p, c - Vec2(0, 0.025f), r + 0.01f); },
                 withAlpha(rgb(0xffffff), 0.9f));
        ip.paint([&](Vec2 p) { return sdCircle(p, c, r); },
                 [&](Vec2 p) {
                     // The blend is 0 at the pip's top and 0.8 at its bottom; lighter below, it
                     // looks like a hollow.
                     return mix(col, lighter(col, 0.3f),
                                std::clamp((c.y - p.y) / r * 0.5f + 0.3f, 0.0f, 1.0f));
                 });
    }
    return ip.done("dice" + std::to_string(value));
}

const Rgba kGoldLight = rgb(0xffe27a), kGold = rgb(0xf5b82a), kGoldDark = rgb(0xb87a0c);

std::shared_ptr<const Texture> starIcon() {
    IconPainter ip(kIconSize);
    // A start angle of a quarter turn makes the first point face up.
    const std::vector<Vec2> star = starPolygon(Vec2(0, 0.04f), 0.86f, 0.38f, 5, kPi / 2);
    auto sd = [&](Vec2 p) { return sdPolygon(star, p) - 0.04f; };
    ip.shadow(sd, 0.3f, 0.05f, 4.0f);
    // The dark star is grown by 0.04 and the gold one over it shrunk by 0.02, which leaves a rim
    // of 0.06.
    ip.paint(sd, kGoldDark);
    ip.paint(
        [&](Vec2 p) { return sdPolygon(star, p) + 0.02f; },
        [](Vec2 p) { return mix(kGold, kGoldLight, std::clamp(p.y * 0.6f + 0.5f, 0.0f, 1.0f)); });
    // A brighter inner star for a little relief.
    const std::vector<Vec2> inner = starPolygon(Vec2(0, 0.06f), 0.42f, 0.19f, 5, kPi / 2);
    ip.paint([&](Vec2 p) { return sdPolygon(inner, p); }, withAlpha(rgb(0xffffff), 0.35f), 3.0f);
    return ip.done("star");
}

float sdTrophy(Vec2 p) {
    // Cup: a bowl (lower half of a circle) under a straight rim, two handles, stem and foot.
    float cup = opUnion(sdBox(p, {0, 0.42f}, {0.42f, 0.2f}),
                        std::max(sdCircle(p, {0, 0.22f}, 0.42f), p.y - 0.3f));
    // The left arc runs from 90 to 270 degrees and the right one from -90 to 90, so each bulges
    // away from the cup.
    float handles = opUnion(sdArc(p, {-0.42f, 0.36f}, 0.17f, 0.05f, kPi * 0.5f, kPi * 1.5f),
                            sdArc(p, {0.42f, 0.36f}, 0.17f, 0.05f, -kPi * 0.5f, kPi * 0.5f));
    float stem = sdBox(p, {0, -0.32f}, {0.075f, 0.16f});
    float plinth = sdRoundBox(p, {0, -0.5f}, {0.22f, 0.06f}, 0.03f);
    float foot = sdRoundBox(p, {0, -0.64f}, {0.34f, 0.09f}, 0.04f);
    return opUnion(opUnion(opUnion(cup, handles), opUnion(stem, plinth)), foot);
}

std::shared_ptr<const Texture> trophyIcon() {
    IconPainter ip(kIconSize);
    ip.shadow(sdTrophy, 0.3f, 0.05f, 4.0f);
    // The same shape grown by 0.035 goes underneath as the outline.
    ip.paint([](Vec2 p) { return sdTrophy(p) - 0.035f; }, kGoldDark);
    ip.paint(sdTrophy, [](Vec2 p) {
        // Metallic: bright towards the upper left, darker to the right.
        const float t = std::clamp(0.55f - p.x * 0.55f + p.y * 0.2f, 0.0f, 1.0f);
        return mix(kGold, kGoldLight, t);
    });
    ip.paint(
        [](Vec2 p) {
            return sdRoundBox(p, {-0.22f, 0.35f}, {0.05f, 0.2f}, 0.05f);
        },
        withAlpha(rgb(0xffffff), 0.55f), 2.0f);
    const std::vector<Vec2> star = starPolygon(Vec2(0.04f, 0.34f), 0.17f, 0.075f, 5, kPi / 2);
    ip.paint([&](Vec2 p) { return sdPolygon(star, p); }, kGoldDark);
    return ip.done("trophy");
}

// A badge with no glyph, for use as a plain button.
std::shared_ptr<const Texture> buttonIcon() {
    IconPainter ip(kIconSize);
    badge(ip, rgb(0x2f8cf0));
    return ip.done("button");
}

std::shared_ptr<const Texture> panelIcon() {
    IconPainter ip(kPanelSize);
    auto outer = [](Vec2 p) { return sdRoundBox(p, Vec2(0), Vec2(0.94f), 0.2f); };
    ip.shadow(outer, 0.3f, 0.025f, 6.0f);
    ip.paint(outer, rgb(0x9fb0cc));
    ip.paint([](Vec2 p) { return sdRoundBox(p, Vec2(0), Vec2(0.92f), 0.18f); },
             [](Vec2 p) {
                 // The blend reaches white at y 0.6, so the upper part of the panel is even and
                 // only the rest shades towards blue-grey.
                 return mix(rgb(0xe9eef6), rgb(0xffffff),
                            std::clamp(p.y * 0.5f + 0.7f, 0.0f, 1.0f));
             });
    return ip.done("panel");
}

using Painting = std::function<std::shared_ptr<const Texture>()>;

// The order here is the order in which icons() and iconMakers() return their entries. An entry's
// name is given apart from the name its icon function passes to done(), so a change to one needs
// the other.
std::vector<std::pair<std::string, Painting>> paintings() {
    std::vector<std::pair<std::string, Painting>> out;
    for (int v = 1; v <= 6; ++v)
        out.emplace_back("dice" + std::to_string(v), [v] { return diceIcon(v); });
    const Rgba off = rgb(0x8a94a6);
    // Hides the function badge inside this one. The closure outlives the call, so it copies the
    // colour and the glyph; the name is copied as a pointer, which holds because the callers pass
    // string literals.
    auto badge = [&](const char* name, Rgba colour, Sdf glyph) {
        out.emplace_back(name, [=] { return badgeIcon(name, colour, glyph); });
    };
    badge("settings", rgb(0x5c6bc0), sdCog);
    badge("icon_human", rgb(0x2f8cf0), sdPerson);
    badge("icon_cpu", rgb(0xe0662f), sdRobot);
    badge("icon_none", off, sdNobody);
    badge("sound", rgb(0x1fa59a), [](Vec2 p) { return opUnion(sdSpeaker(p), sdWaves(p)); });
    badge("sound_off", off, [](Vec2 p) { return opUnion(sdSpeaker(p), sdCross(p)); });
    badge("music", rgb(0xa347ba), sdNotes);
    // Struck through with the slash, unlike sound_off, whose glyph has a cross in place of the
    // waves.
    out.emplace_back("music_off", [=] { return badgeIconOff("music_off", off, sdNotes); });
    badge("home", rgb(0xf5870a), sdHouse);
    badge("restart", rgb(0x3c9f40), sdRestart);
    badge("play", rgb(0x2eaa4a), sdPlay);
    badge("info", rgb(0x1e88e5), sdInfo);
    out.emplace_back("trophy", trophyIcon);
    out.emplace_back("star", starIcon);
    out.emplace_back("button", buttonIcon);
    out.emplace_back("panel", panelIcon);
    return out;
}

// Each picture painted once per process, by whichever thread asks first.
struct Kept {
    std::string name;
    Painting paint;
    // A once_flag can be neither copied nor moved, which is why kept() holds its entries by
    // pointer.
    std::once_flag once;
    std::shared_ptr<const Texture> texture;
};

// Built at the first call, by one thread while others wait, and not changed afterwards, so
// references to its entries stay valid.
const std::vector<std::unique_ptr<Kept>>& kept() {
    static const std::vector<std::unique_ptr<Kept>> all = [] {
        std::vector<std::unique_ptr<Kept>> k;
        for (auto& [name, paint] : paintings()) {
            k.push_back(std::make_unique<Kept>());
            k.back()->name = std::move(name);
            k.back()->paint = std::move(paint);
        }
        return k;
    }();
    return all;
}

// A second thread asking for the same picture waits until the first has finished it, and different
// pictures can be painted in parallel. If painting throws, the flag stays unset and the next call
// tries again.
const std::shared_ptr<const Texture>& paintedOnce(Kept& k) {
    std::call_once(k.once, [&k] { k.texture = k.paint(); });
    return k.texture;
}

}  // namespace

// Paints on the calling thread, one picture after another, and returns when the last is ready.
std::vector<std::pair<std::string, std::shared_ptr<const Texture>>> icons() {
    std::vector<std::pair<std::string, std::shared_ptr<const Texture>>> out;
    for (const auto& k : kept()) out.emplace_back(k->name, paintedOnce(*k));
    return out;
}

std::vector<std::pair<std::string, std::function<std::shared_ptr<const Texture>()>>> iconMakers() {
    std::vector<std::pair<std::string, std::function<std::shared_ptr<const Texture>()>>> out;
    // The closure refers to the Kept entry itself, not to the loop variable, so it can be called
    // long after this returns and from any thread.
    for (const auto& k : kept()) out.emplace_back(k->name, [&k = *k] { return paintedOnce(k); });
    return out;
}

}  // namespace ludo::content
