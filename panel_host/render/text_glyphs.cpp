/* text_glyphs.cpp: texts from kept pictures of their characters. */
#include "render/text_glyphs.h"

#include "render/font_substitution.h"

#include <windows.h>

#include <algorithm>
#include <list>
#include <string>

#define FIRST_GLYPH ' '
#define LAST_GLYPH  '~'
#define GLYPHS      (LAST_GLYPH - FIRST_GLYPH + 1)

/* The flags whose layout is proven alike: the alignments and one line. */
#define COMPOSED_FLAGS ((uint32_t)(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_SINGLELINE))

/* The pictures of one font in one pair of colours. */
struct GlyphSet {
    TextKey style; /* its text unused */
    bool proven_face = false;
    int cell_height = -1;
    bool tried[GLYPHS] = {};
    GlyphPicture glyphs[GLYPHS];
    size_t bytes = 0;
};

/* Most recently used first. */
struct GlyphCache::Sets {
    std::list<GlyphSet> sets;
    size_t bytes = 0;
};

GlyphCache::GlyphCache() : sets_(std::make_unique<Sets>()) {}
GlyphCache::~GlyphCache() = default;

void GlyphCache::clear()
{
    sets_->sets.clear();
    sets_->bytes = 0;
}

size_t GlyphCache::bytes() const
{
    return sets_->bytes;
}

static bool same_glyph_style(const TextKey &a, const TextKey &b)
{
    return a.height == b.height && a.text_color == b.text_color && a.back_color == b.back_color && a.face == b.face &&
           a.weight == b.weight && a.charset == b.charset;
}

/* key's set, made the most recent; a new one drops the oldest beyond the bound. */
static GlyphSet &set_for(GlyphCache::Sets &s, const TextKey &key)
{
    auto it =
        std::find_if(s.sets.begin(), s.sets.end(), [&](const GlyphSet &g) { return same_glyph_style(g.style, key); });
    if (it != s.sets.end()) {
        s.sets.splice(s.sets.begin(), s.sets, it);
        return s.sets.front();
    }
    if (s.sets.size() >= GLYPH_SETS_KEPT) {
        s.bytes -= s.sets.back().bytes;
        s.sets.pop_back();
    }
    s.sets.emplace_front();
    s.sets.front().style = key;
    s.sets.front().style.text.clear();
    s.sets.front().proven_face = is_substitute_face(resolve_font_face(key.face, key.weight));
    return s.sets.front();
}

/* c's picture in the front set, drawn now when it was not tried; null
** where it cannot be used (GDI failed, ink not whole, no room). */
static const GlyphPicture *glyph(GlyphCache::Sets &s, const TextKey &key, GlyphSource &source, char c)
{
    GlyphSet &set = s.sets.front();
    const int i = c - FIRST_GLYPH;
    if (!set.tried[i]) {
        set.tried[i] = true;
        GlyphPicture pic;
        if (source.draw_glyph(key, c, &pic) && pic.usable) {
            const size_t bytes = pic.pixels.size() * sizeof pic.pixels[0];
            while (s.bytes + bytes > GLYPH_BYTES_KEPT && s.sets.size() > 1) {
                s.bytes -= s.sets.back().bytes;
                s.sets.pop_back();
            }
            if (s.bytes + bytes <= GLYPH_BYTES_KEPT) {
                set.glyphs[i] = std::move(pic);
                set.bytes += bytes;
                s.bytes += bytes;
            }
        }
    }
    return set.glyphs[i].usable ? &set.glyphs[i] : nullptr;
}

bool GlyphCache::compose(const TextKey &key, GlyphSource &source, std::vector<uint32_t> *out)
{
    const int w = key.width, h = key.height;
    const uint32_t flags = key.flags;
    if ((flags & ~COMPOSED_FLAGS) != 0 || h > GLYPH_MAX_HEIGHT)
        return false;
    for (char c : key.text)
        if (c < FIRST_GLYPH || c > LAST_GLYPH || c == '&')
            return false;
    GlyphSet &set = set_for(*sets_, key);
    if (!set.proven_face)
        return false;
    if (set.cell_height < 0)
        set.cell_height = source.cell_height(key);
    const int cy = set.cell_height;
    if (cy < 0 || cy > h)
        return false;
    const GlyphPicture *pics[256]; /* a longer text is left to GDI */
    if (key.text.size() > sizeof pics / sizeof pics[0])
        return false;
    int cx = 0;
    for (size_t k = 0; k < key.text.size(); k++) {
        pics[k] = glyph(*sets_, key, source, key.text[k]);
        if (!pics[k])
            return false;
        cx += pics[k]->advance;
    }
    if (cx > w)
        return false;

    /* DrawTextA's placement of a line that fits its box. */
    int x = flags & DT_CENTER ? (w - cx) / 2 : flags & DT_RIGHT ? w - cx : 0;
    int y = 0;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = h / 2 - cy / 2;
        else if (flags & DT_BOTTOM)
            y = h - cy;
    }
    const uint32_t back = picture_color(key.back_color);
    out->assign((size_t)w * (size_t)h, back);
    for (size_t k = 0; k < key.text.size(); k++) {
        const GlyphPicture &g = *pics[k];
        const int gx = x + g.x0, gy = y + g.y0;
        const int c0 = std::max(0, -gx), c1 = std::min(g.width, w - gx);
        const int r0 = std::max(0, -gy), r1 = std::min(g.height, h - gy);
        for (int r = r0; r < r1; r++) {
            const uint32_t *src = g.pixels.data() + (size_t)r * (size_t)g.width;
            uint32_t *dst = out->data() + (size_t)(gy + r) * (size_t)w + (size_t)gx;
            for (int c = c0; c < c1; c++) {
                if (src[c] == back)
                    continue;
                /* Two glyphs on one pixel: GDI blends one over the other. */
                if (dst[c] != back)
                    return false;
                dst[c] = src[c];
            }
        }
        x += g.advance;
    }
    return true;
}
