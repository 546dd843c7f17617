/*
 * Turns a request's serial into one of three adverts, each a table row that ties its texts to the
 * function painting its picture and the function building its icon. A banner gets the icon and one
 * short line; another format gets a square picture, a headline and a body. The painters work in
 * pixels with y growing downwards and take most sizes as fractions of the width, while the icons
 * use a unit square with y up. Painting is skipped when makingPictures() is false, and the picture
 * then has just its name and size.
 */
#include "content/house_ads.hpp"

#include <array>

#include "content/making.hpp"
#include "content/palette.hpp"
#include "content/raster.hpp"

namespace ludo::content {

namespace {

using namespace palette;

// A board seen from above: the cross of the track, the four yards in their colours and a piece
// in each, with one piece of each colour out on the track.
void paintTable(Raster& r) {
    // The width serves for both axes, so the picture has to be square.
    const float s = static_cast<float>(r.width());
    const float c = s / 2;
    r.paint(
        0, 0, s, s,
        [&](Vec2 p) {
            return sdRoundBox(p, {c, c}, {s * 0.46f, s * 0.46f}, s * 0.05f);
        },
        kTrackWhite);
    // Half a yard's side. At 512 pixels it is 87 and the yard centres lie 128 from the middle, so
    // a cross 82 pixels wide stays white between the yards.
    const float yard = s * 0.17f;
    const std::array<Vec2, 4> yards{
        Vec2{c - s * 0.25f, c + s * 0.25f}, Vec2{c - s * 0.25f, c - s * 0.25f},
        Vec2{c + s * 0.25f, c - s * 0.25f}, Vec2{c + s * 0.25f, c + s * 0.25f}};
    for (int t = 0; t < 4; ++t) {
        const Vec2 y = yards[static_cast<size_t>(t)];
        r.paint(
            y.x - yard, y.y - yard, y.x + yard, y.y + yard,
            [&](Vec2 p) {
                return sdRoundBox(p, y, {yard, yard}, s * 0.03f);
            },
            kTeam[t]);
        r.paint(
            y.x - yard, y.y - yard, y.x + yard, y.y + yard,
            [&](Vec2 p) { return sdCircle(p, y, yard * 0.62f); }, kWhite);
        for (int k = 0; k < 4; ++k) {
            // Odd k is the right column, and k below 2 the lower row because y grows downwards.
            const Vec2 at = y + Vec2((k % 2 ? 1.0f : -1.0f) * yard * 0.3f,
                                     (k < 2 ? 1.0f : -1.0f) * yard * 0.3f);
            if (k == t) continue;  // that one is out on the track
            // The dot's radius is 14.3 pixels at a width of 512, inside the fixed 20 pixel box; a
            // larger picture needs a larger box too.
            r.paint(
                at.x - 20, at.y - 20, at.x + 20, at.y + 20,
                [&](Vec2 p) { return sdCircle(p, at, s * 0.028f); }, darker(kTeam[t], 0.15f));
        }
    }
    // Each position is the one before turned a quarter clockwise about the centre, in the order of
    // the yards: lower, left, upper and right arm.
    const std::array<Vec2, 4> out{
        Vec2{c - s * 0.04f, c + s * 0.3f}, Vec2{c - s * 0.3f, c - s * 0.04f},
        Vec2{c + s * 0.04f, c - s * 0.3f}, Vec2{c + s * 0.3f, c + s * 0.04f}};
    for (int t = 0; t < 4; ++t) {
        const Vec2 at = out[static_cast<size_t>(t)];
        // The shadow goes down before its piece, which then covers all but the edge shifted 3
        // pixels right and 4 down.
        r.paint(
            at.x - 30, at.y - 30, at.x + 30, at.y + 30,
            [&](Vec2 p) { return sdCircle(p, at + Vec2(3, 4), s * 0.04f); }, withAlpha(kInk, 0.3f),
            6);
        r.paint(
            at.x - 30, at.y - 30, at.x + 30, at.y + 30,
            [&](Vec2 p) { return sdCircle(p, at, s * 0.04f); }, kTeam[t]);
    }
}

// A die face with six pips.
void paintSix(Raster& r) {
    const float s = static_cast<float>(r.width());
    const Vec2 c{s / 2, s / 2};
    const float half = s * 0.36f;
    r.paint(
        0, 0, s, s,
        [&](Vec2 p) {
            return sdRoundBox(p, c + Vec2(s * 0.02f, s * 0.03f), {half, half}, s * 0.09f);
        },
        withAlpha(kInk, 0.35f), s * 0.03f);
    r.paint(
        0, 0, s, s,
        [&](Vec2 p) {
            return sdRoundBox(p, c, {half, half}, s * 0.09f);
        },
        kWhite);
    // Two columns at -d and d with three rows each; d is half of the face's half side, so the pips
    // lie midway between centre and edge.
    const float d = half * 0.5f;
    const std::array<Vec2, 6> pips{Vec2{-d, -d}, Vec2{-d, 0}, Vec2{-d, d},
                                   Vec2{d, -d},  Vec2{d, 0},  Vec2{d, d}};
    for (const Vec2 o : pips) {
        const Vec2 at = c + o;
        r.paint(
            at.x - s * 0.1f, at.y - s * 0.1f, at.x + s * 0.1f, at.y + s * 0.1f,
            [&](Vec2 p) { return sdCircle(p, at, s * 0.055f); }, kRed);
    }
}

// A piece walking a row of cells, with its steps behind it and a camera's eye above.
void paintFollow(Raster& r) {
    const float s = static_cast<float>(r.width());
    // Six cells of 0.15 starting at 0.1 reach exactly to the right edge, with the last centre at
    // 0.925 of the width.
    const float cell = s * 0.15f;
    const float y = s * 0.62f;
    for (int i = 0; i < 6; ++i) {
        const Vec2 at{s * 0.1f + cell * (static_cast<float>(i) + 0.5f), y};
        r.paint(
            at.x - cell, at.y - cell, at.x + cell, at.y + cell,
            [&](Vec2 p) {
                return sdRoundBox(p, at, {cell * 0.46f, cell * 0.46f}, cell * 0.1f);
            },
            i == 5 ? kBlue : kTrackWhite);
        // Dots mark the first four cells, the ones behind the piece; the fifth is under it and the
        // sixth, in blue, lies ahead.
        if (i < 4) {
            const Vec2 dot = at + Vec2(0, -cell * 0.05f);
            r.paint(
                dot.x - 20, dot.y - 20, dot.x + 20, dot.y + 20,
                [&](Vec2 p) { return sdCircle(p, dot, s * 0.012f); }, withAlpha(kBlue, 0.7f));
        }
    }
    // The piece: a head on a cone, on the fifth cell.
    const Vec2 base{s * 0.1f + cell * 4.5f, y};
    // Negative y is up here: the tip is half a cell above the base point, and the head, drawn
    // later at 0.62 with radius 0.24, covers it.
    const std::array<Vec2, 3> cone{base + Vec2(-cell * 0.36f, cell * 0.3f),
                                   base + Vec2(cell * 0.36f, cell * 0.3f),
                                   base + Vec2(0, -cell * 0.5f)};
    r.paint(
        base.x - cell, base.y - cell, base.x + cell, base.y + cell,
        [&](Vec2 p) { return sdPolygon(cone, p); }, kBlue);
    const Vec2 head = base + Vec2(0, -cell * 0.62f);
    r.paint(
        head.x - cell, head.y - cell, head.x + cell, head.y + cell,
        [&](Vec2 p) { return sdCircle(p, head, cell * 0.24f); }, lighter(kBlue, 0.2f));
    // The camera's eye, and its gaze down to the piece.
    const Vec2 eye{s * 0.32f, s * 0.2f};
    // Drawn after the head and before the eye, so the line runs over the piece but its upper end
    // disappears under the camera. Taking 0.006 off the distance gives the bare segment its
    // thickness.
    r.paint(
        0, 0, s, s, [&](Vec2 p) { return sdSegment(p, eye, head) - s * 0.006f; },
        withAlpha(kYellow, 0.8f));
    r.paint(
        eye.x - s * 0.12f, eye.y - s * 0.1f, eye.x + s * 0.12f, eye.y + s * 0.1f,
        [&](Vec2 p) {
            return sdRoundBox(p, eye, {s * 0.09f, s * 0.06f}, s * 0.02f);
        },
        kInk);
    r.paint(
        eye.x - s * 0.12f, eye.y - s * 0.1f, eye.x + s * 0.12f, eye.y + s * 0.1f,
        [&](Vec2 p) { return sdCircle(p, eye, s * 0.04f); }, kYellow);
}

// The banners' icons, drawn from shapes (fractions of a square, 0,0 bottom left).
std::vector<IconShape> teamsIcon() {
    // The background is first in the list and the squares follow it. They span 0.1 to 0.46 and
    // 0.54 to 0.9, leaving a white cross 0.08 wide.
    std::vector<IconShape> out{{{0, 0, 1, 1}, toColor(kTrackWhite), 0.18f}};
    const Vec2 at[4] = {
        {0.1f, 0.1f}, {0.1f, 0.54f}, {0.54f, 0.54f}, {0.54f, 0.1f}};  // blue, red, yellow, green
    for (int t = 0; t < 4; ++t)
        out.push_back({{at[t].x, at[t].y, 0.36f, 0.36f}, toColor(kTeam[t]), 0.18f});
    return out;
}

std::vector<IconShape> followIcon() {
    std::vector<IconShape> out{{{0, 0, 1, 1}, toColor(darker(kInk, 0.2f)), 0.18f}};
    // Tiles start at 0.06, 0.37 and 0.68 with gaps of 0.05, so the row ends at 0.94, as far from
    // the right edge as it starts from the left.
    for (int i = 0; i < 3; ++i)
        out.push_back({{0.06f + 0.31f * static_cast<float>(i), 0.12f, 0.26f, 0.26f},
                       toColor(i == 2 ? kBlue : kTrackWhite),
                       0.04f});
    out.push_back({{0.7f, 0.42f, 0.2f, 0.3f}, toColor(kBlue), 0.06f});  // the piece
    out.push_back(
        {{0.69f, 0.66f, 0.22f, 0.22f}, toColor(lighter(kBlue, 0.2f)), 0.11f});  // its head
    out.push_back({{0.1f, 0.66f, 0.3f, 0.2f}, toColor(kYellow), 0.05f});        // the camera
    return out;
}

std::vector<IconShape> sixIcon() {
    std::vector<IconShape> out{{{0.04f, 0.04f, 0.92f, 0.92f}, toColor(kWhite), 0.2f}};
    // Each value is a pip's lower left corner. With a side of 0.16 the centres fall at 0.32 and
    // 0.68 across and 0.28, 0.5 and 0.72 up, even about the middle.
    for (float x : {0.24f, 0.6f})
        for (float y : {0.2f, 0.42f, 0.64f})
            out.push_back({{x, y, 0.16f, 0.16f}, toColor(kRed), 0.08f});
    return out;
}

// The headline and body go with the picture, the banner text with the icon.
struct Creative {
    const char* headline;
    const char* body;
    const char* banner;
    void (*paint)(Raster&);
    std::vector<IconShape> (*icon)();
    Color background;
};

// The order of rows is the order in which serials bring them up. Keep kHouseAdCount equal to the
// number of rows: with a larger count the extra rows would hold null function pointers, which
// houseAd would call.
constexpr Creative kCreatives[kHouseAdCount] = {
    {"Four at one table",
     "Up to four players share one phone:\npeople and the computer, in any mix.",
     "Four players, one phone",
     paintTable,
     teamsIcon,
     {0.09f, 0.12f, 0.26f, 1}},
    {"Ride along with every move",
     "Settings, Camera, Follow:\nthe camera walks with each piece.",
     "Ride along with each piece",
     paintFollow,
     followIcon,
     {0.07f, 0.18f, 0.2f, 1}},
    {"Throw a six!",
     "A six brings a piece out of its yard\nand earns you another throw.",
     "A six earns another throw!",
     paintSix,
     sixIcon,
     {0.22f, 0.08f, 0.12f, 1}},
};

}  // namespace

// The second remainder keeps the index in 0..2 for negative serials as well: -1 gives -1, then 2,
// then 2, while 4 gives 1.
HouseAd houseAd(AdFormat format, int serial) {
    const Creative& c =
        kCreatives[static_cast<size_t>(((serial % kHouseAdCount) + kHouseAdCount) % kHouseAdCount)];
    HouseAd ad;
    ad.background = c.background;
    // A banner returns here with its body and picture as HouseAd leaves them by default, and
    // nothing is painted for it.
    if (format == AdFormat::Banner) {
        ad.icon = c.icon();
        ad.headline = c.banner;
        return ad;
    }
    if (makingPictures()) {
        Raster r(kHouseAdPictureSize, kHouseAdPictureSize);
        c.paint(r);
        // The raster is moved from, so it must not be used after this.
        ad.picture = std::move(r).toTexture("house interstitial", true, Raster::Levels::WhenSent);
    } else {
        ad.picture =
            Raster::unpainted("house interstitial", kHouseAdPictureSize, kHouseAdPictureSize);
    }
    ad.headline = c.headline;
    ad.body = c.body;
    return ad;
}

}  // namespace ludo::content
