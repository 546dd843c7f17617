/*
 * Turns a frame's interface items (rectangles, sprites and texts) into one list of triangles,
 * grouped into batches by the textures they sample, and draws them over the frame with the
 * interface program. prepare() does the layout and the texture uploads, and submit() sends the
 * vertices and issues the draws; draw() runs both in that order. The vertex and batch lists are
 * the state shared between the two steps, so submit() draws whatever the last prepare() left
 * there. init() has to come first, as it makes the vertex array and buffer and loads the fonts.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/sdl/gl_parts.hpp"

namespace ludo::gl_parts {

// Succeeds even when the fonts do not load: the reason is kept for takeFontError(), and rectangles
// and sprites are still drawn.
bool InterfaceBatches::init(std::string& /*error*/) {
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Locations 0 to 4 match the inputs of kUiVs. Each attribute reads consecutive floats from the
    // named member on, so location 4 takes half width, half height, radius and kind from hw
    // onwards: reordering UiVertex breaks the shader's input.
    floatAttribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, x));
    floatAttribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, u));
    floatAttribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, r));
    floatAttribute(3, 2, sizeof(UiVertex), offsetof(UiVertex, lx));
    floatAttribute(4, 4, sizeof(UiVertex), offsetof(UiVertex, hw));
    gl::BindVertexArray(0);
    if (!fonts_.load(s_.options.fontPath, s_.options.boldFontPath, fontError_))
        fontError_ += ", text is not drawn";
    return true;
}

void InterfaceBatches::release() {
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteBuffers(1, &vbo_);
}

// Hands the message over on the first call only; later calls get an empty string, so a caller may
// ask every frame without repeating it.
std::string InterfaceBatches::takeFontError() {
    if (fontErrorSaid_) return {};
    fontErrorSaid_ = true;
    return fontError_;
}

// Makes sure the last batch can take a quad with these textures. 0 means the quad does not sample
// that kind, so it fits any batch: after sprite 5, glyphs 7 join the same batch, which then holds
// both, while sprite 6 opens a new one.
void InterfaceBatches::batchFor(GLuint sprite, GLuint glyphs) {
    // Items are drawn in list order; a batch ends only where a texture has to change.
    if (!batches_.empty()) {
        UiBatch& b = batches_.back();
        const bool spriteOk = !sprite || !b.sprite || b.sprite == sprite;
        const bool glyphsOk = !glyphs || !b.glyphs || b.glyphs == glyphs;
        if (spriteOk && glyphsOk) {
            if (sprite) b.sprite = sprite;
            if (glyphs) b.glyphs = glyphs;
            return;
        }
    }
    UiBatch b;
    // The batch starts at the next vertex to be added, so this has to run before the quad's
    // vertices are pushed.
    b.first = static_cast<GLint>(verts_.size());
    b.sprite = sprite;
    b.glyphs = glyphs;
    batches_.push_back(b);
}

// Appends two triangles. v0 belongs to the bottom edge and v1 to the top, since screen y points
// up; a sprite therefore passes 1 and 0 to show its row 0 at the top.
void InterfaceBatches::quad(const Rect& r, const Color& c, float radius, float kind, float u0,
                            float v0, float u1, float v1, GLuint sprite, GLuint glyphs) {
    batchFor(sprite, glyphs);
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    const float cx = r.x + hw, cy = r.y + hh;
    // Shapes grow by a pixel so that their anti-aliased edge has room; glyph boxes are exact.
    const float grow = kind < 1.5f ? 1.0f : 0.0f;
    // A radius can be at most half the shorter side: 50 on a 100 x 20 rectangle becomes 10.
    const float rad = std::clamp(radius, 0.0f, std::min(hw, hh));
    const float xs[2] = {r.x - grow, r.x + r.w + grow};
    const float ys[2] = {r.y - grow, r.y + r.h + grow};
    auto vert = [&](int i, int j) {
        const float x = xs[i], y = ys[j];
        // Coordinates are extrapolated over the grown edge, so the picture keeps its place on the
        // real rectangle: at width 100 the left vertices get -0.01. A side of zero length gives 0
        // instead of a division by zero.
        const float fu = r.w > 0 ? (x - r.x) / r.w : 0, fv = r.h > 0 ? (y - r.y) / r.h : 0;
        verts_.push_back({x, y, u0 + (u1 - u0) * fu, v0 + (v1 - v0) * fv, c.r, c.g, c.b, c.a,
                          x - cx, y - cy, hw, hh, rad, kind});
    };
    vert(0, 0);
    vert(1, 0);
    vert(1, 1);
    vert(0, 0);
    vert(1, 1);
    vert(0, 1);
    batches_.back().count += 6;
}

// Starts from empty lists, so prepare() can run it again for the same frame. The black boxes go in
// first and lie beneath the items.
void InterfaceBatches::build(const FrameData& f, GLuint glyphs, bool bounds) {
    verts_.clear();
    batches_.clear();
    // One box per item when asked for; an item that adds no vertices keeps the default box.
    bounds_.assign(bounds ? f.ui.size() : 0, PixelBox{});
    // Whole-pixel boxes: a plain rectangle covers each pixel inside wholly and none outside.
    if (black_)
        for (const PixelBox& b : *black_)
            if (!b.empty())
                quad({static_cast<float>(b.x0), static_cast<float>(b.y0),
                      static_cast<float>(b.x1 - b.x0), static_cast<float>(b.y1 - b.y0)},
                     Color{0, 0, 0, 1}, 0, 0, 0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < f.ui.size(); ++i) {
        const UiDrawItem& it = f.ui[i];
        if (it.color.a <= 0) continue;
        const size_t first = verts_.size();
        // Its destructor runs however the item's case ends and boxes the vertices added since
        // `first`, with one more pixel on each side: a rectangle from x 10 to 20 has vertices at 9
        // and 21 and gets 8 to 22.
        struct Bound {
            InterfaceBatches& self;
            size_t first, item;
            ~Bound() {
                if (self.bounds_.empty() || self.verts_.size() == first) return;
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (size_t v = first; v < self.verts_.size(); ++v) {
                    x0 = std::min(x0, self.verts_[v].x);
                    y0 = std::min(y0, self.verts_[v].y);
                    x1 = std::max(x1, self.verts_[v].x);
                    y1 = std::max(y1, self.verts_[v].y);
                }
                // Clamped before the conversion, because turning a float beyond int's range into
                // an int is undefined.
                const float big = 1e6f;
                self.bounds_[item] = {static_cast<int>(std::floor(std::clamp(x0, -big, big))) - 1,
                                      static_cast<int>(std::floor(std::clamp(y0, -big, big))) - 1,
                                      static_cast<int>(std::ceil(std::clamp(x1, -big, big))) + 1,
                                      static_cast<int>(std::ceil(std::clamp(y1, -big, big))) + 1};
            }
        } bound{*this, first, i};
        switch (it.kind) {
            case UiDrawItem::Kind::Rect:
                quad(it.rect, it.color, it.cornerPx, 0, 0, 0, 0, 0, 0, 0);
                break;
            case UiDrawItem::Kind::Sprite: {
                // uiSprites runs parallel to ui, by the same index. This may upload the picture in
                // the middle of the layout.
                GpuTexture* t = gpu_.textureFor(f.uiSprites[i]);
                // An unknown sprite shows as its plain rectangle.
                if (!t)
                    quad(it.rect, it.color, it.cornerPx, 0, 0, 0, 0, 0, 0, 0);
                else
                    quad(it.rect, it.color, it.cornerPx, 1, 0, 1, 1, 0, t->id, 0);
                break;
            }
            case UiDrawItem::Kind::Text: {
                if (!fonts_.available()) break;
                // layout() appends, so the previous text's quads have to go first.
                glyphQuads_.clear();
                FontCache::TextEnd end;
                if (fonts_.layout(it.text, it.rect, it.fontPx, it.align, it.bold, glyphQuads_,
                                  it.ellipsis, it.caret ? &end : nullptr))
                    for (const GlyphQuad& q : glyphQuads_)
                        quad({q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, it.color, 0, 2, q.u0, q.v1,
                             q.u1, q.v0, 0, glyphs);
                // Outside the test of layout()'s result, so that an empty text still shows its
                // caret.
                if (it.caret) {
                    // At 20 px the caret is 2 pixels wide (1.6 is raised to the minimum), at 50 px
                    // it is 4; it stands half its width after the text.
                    const float w = std::max(2.0f, it.fontPx * 0.08f);
                    quad({end.x + w * 0.5f, end.bottom, w, end.top - end.bottom}, it.color, 0, 0, 0,
                         0, 0, 0, 0, 0);
                }
                break;
            }
        }
    }
}

void InterfaceBatches::draw(const FrameData& f, const std::vector<PixelBox>* black) {
    // Borrowed for this one prepare() and cleared afterwards, so no later layout reads a list that
    // may be gone.
    black_ = black;
    prepare(f);
    black_ = nullptr;
    submit(f.screen);
}

// Fetches the atlas texture before the layout because batches store its id, which stays the same
// when its contents are uploaded again.
void InterfaceBatches::prepare(const FrameData& f, bool bounds) {
    GlyphAtlas& atlas = fonts_.atlas();
    // Every text samples the one atlas; it is uploaded (what changed of it) once the frame's
    // texts are laid out. A text that makes it grow (or, full, start again) moves the texts
    // before it, which are then laid out again; a frame whose texts alone overfill it is laid
    // out at most three times.
    const GLuint glyphs = fonts_.available() ? gpu_.atlasTexture(atlas) : 0;
    uint64_t laidOutAt = 0;
    int passes = 0;
    do {
        // Read before the build, so a change caused by any text in this pass is noticed.
        laidOutAt = atlas.sizeRevision;
        build(f, glyphs, bounds);
    } while (laidOutAt != atlas.sizeRevision && ++passes < 3);
    // Sends the glyphs added during the layout; without it the draws would sample an atlas that
    // lacks them.
    if (glyphs) gpu_.atlasTexture(atlas);
    s_.stats.uiItems = static_cast<int>(f.ui.size());
}

void InterfaceBatches::submit(const Screen& s, const PixelBox* clip) {
    if (verts_.empty()) return;
    gl::Viewport(0, 0, s.width, s.height);
    scissorTo(clip);
    // Items cover one another by list order alone. Depth testing is still off on return, unlike
    // blending.
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: half-transparent over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(gpu_.uiProg.id);
    gl::Uniform2f(gpu_.uiScreen, static_cast<float>(s.width), static_cast<float>(s.height));
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(UiVertex)),
                   verts_.data(), GL_STREAM_DRAW);
    for (const UiBatch& b : batches_) {
        if (b.count == 0) continue;
        // A batch without glyphs or without a picture never samples that unit: whatever is
        // bound there stays (each change of picture costs a software driver a draw's worth).
        if (b.glyphs) {
            // Unit 2 is where finishStart() pointed uGlyphs. Unit 0 is made active again because
            // the sprite's bind below acts on the active unit.
            gl::ActiveTexture(GL_TEXTURE2);
            gl::BindTexture(GL_TEXTURE_2D, b.glyphs);
            gl::ActiveTexture(GL_TEXTURE0);
        }
        if (b.sprite) gl::BindTexture(GL_TEXTURE_2D, b.sprite);
        gl::DrawArrays(GL_TRIANGLES, b.first, b.count);
        ++s_.stats.drawCalls;
        ++s_.stats.uiBatches;
    }
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

// The frame -----------------------------------------------------------------------------------

}  // namespace ludo::gl_parts
