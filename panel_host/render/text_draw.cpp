/* text_draw.cpp: GDI drawing of string elements, with kept pictures. */
#include "render/text_draw.h"

#include "render/font_substitution.h"
#include "render/text_glyphs.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

/* The kept pictures of one element, all of one style (the key but its
** text), by text; `used` orders them from least to most recently used. */
struct TextPicture {
    std::vector<uint32_t> pixels; /* width x height, 0x00RRGGBB */
    uint64_t used = 0;
};

struct ElementPictures {
    TextKey style; /* its text unused */
    std::unordered_map<std::string, TextPicture> by_text;
    size_t bytes = 0;
};

/* The characters' pictures depend on the font and colours alone, not on
** the scene, so every drawer of the process shares them: a one-shot
** picture (a script's, the live view's) composes its texts too. */
static GlyphCache shared_glyphs;
static std::mutex shared_glyphs_lock;

/* A font as CreateFontA is asked for it. */
using FontKey = std::tuple<std::string, int, int, int>; /* face, height, weight, charset */

struct TextDrawer::Gdi final : GlyphSource {
    HDC dc = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ first_bitmap = nullptr;
    HGDIOBJ first_font = nullptr;
    uint32_t *bits = nullptr;
    int dib_width = 0, dib_height = 0;
    std::map<FontKey, HFONT> fonts;
    std::unordered_map<const void *, ElementPictures> pictures;
    uint64_t uses = 0;
    size_t composed = 0;

    ~Gdi() override
    {
        if (dc) {
            SelectObject(dc, first_bitmap);
            SelectObject(dc, first_font);
            DeleteDC(dc);
        }
        if (dib)
            DeleteObject(dib);
        for (auto &f : fonts)
            DeleteObject(f.second);
    }

    /* A surface of at least w x h pixels selected into dc. */
    bool surface(int w, int h)
    {
        if (!dc) {
            dc = CreateCompatibleDC(nullptr);
            if (!dc)
                return false;
            first_font = GetCurrentObject(dc, OBJ_FONT);
        }
        if (dib && w <= dib_width && h <= dib_height)
            return true;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = std::max(w, dib_width);
        bi.bmiHeader.biHeight = -std::max(h, dib_height); /* top row first */
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void *bits_out = nullptr;
        HBITMAP fresh = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits_out, nullptr, 0);
        if (!fresh)
            return false;
        HGDIOBJ old = SelectObject(dc, fresh);
        if (dib)
            DeleteObject(dib);
        else
            first_bitmap = old;
        dib = fresh;
        bits = (uint32_t *)bits_out;
        dib_width = (int)bi.bmiHeader.biWidth;
        dib_height = (int)-bi.bmiHeader.biHeight;
        return true;
    }

    HFONT font(const std::string &face, int height, int weight, int charset)
    {
        FontKey key{face, height, weight, charset};
        auto it = fonts.find(key);
        if (it != fonts.end())
            return it->second;
        /* The box height is the font's cell height (positive lfHeight):
        ** a line of text fills the box from top to bottom.  Grey
        ** antialiasing, never coloured sub-pixel edges. */
        HFONT f = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, (DWORD)charset, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                              resolve_font_face(face, weight).c_str());
        fonts.emplace(key, f);
        return f;
    }

    /* key's font and colours selected into dc. */
    void select(const TextKey &key)
    {
        HFONT f = font(key.face, key.height, key.weight, key.charset);
        if (f)
            SelectObject(dc, f);
        SetTextColor(dc, key.text_color & 0x00FFFFFFu);
        SetBkMode(dc, TRANSPARENT);
    }

    /* The first w x h pixels of the surface, filled with `back`. */
    void fill(int w, int h, uint32_t back)
    {
        for (int y = 0; y < h; y++)
            std::fill_n(bits + (size_t)y * (size_t)dib_width, w, back);
    }

    int cell_height(const TextKey &key) override
    {
        if (!surface(1, 1))
            return -1;
        select(key);
        TEXTMETRICA tm{};
        return GetTextMetricsA(dc, &tm) ? (int)tm.tmHeight : -1;
    }

    /* c drawn by DrawTextA alone, its cell at (h, h) of a 3h-high area
    ** with h spare on either side; ink that reaches the area's edge may
    ** go beyond it, so the picture is not usable. */
    bool draw_glyph(const TextKey &key, char c, GlyphPicture *out) override
    {
        const int h = key.height;
        SIZE size{};
        if (!surface(1, 1))
            return false;
        select(key);
        if (!GetTextExtentPoint32A(dc, &c, 1, &size))
            return false;
        const int aw = (int)size.cx + 2 * h, ah = 3 * h;
        if (!surface(aw, ah))
            return false;
        const uint32_t back = picture_color(key.back_color);
        fill(aw, ah, back);
        RECT cell{h, h, h + (int)size.cx, 2 * h};
        DrawTextA(dc, &c, 1, &cell, DT_SINGLELINE | DT_NOCLIP);
        GdiFlush();
        int x0 = aw, y0 = ah, x1 = -1, y1 = -1;
        for (int y = 0; y < ah; y++)
            for (int x = 0; x < aw; x++)
                if ((bits[(size_t)y * (size_t)dib_width + (size_t)x] & 0x00FFFFFFu) != back) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        out->advance = (int)size.cx;
        out->usable = x1 < 0 || (x0 > 0 && y0 > 0 && x1 < aw - 1 && y1 < ah - 1);
        if (x1 < 0 || !out->usable)
            return true;
        out->x0 = x0 - h;
        out->y0 = y0 - h;
        out->width = x1 - x0 + 1;
        out->height = y1 - y0 + 1;
        out->pixels.resize((size_t)out->width * (size_t)out->height);
        for (int y = 0; y < out->height; y++)
            for (int x = 0; x < out->width; x++)
                out->pixels[(size_t)y * (size_t)out->width + (size_t)x] =
                    bits[(size_t)(y0 + y) * (size_t)dib_width + (size_t)(x0 + x)] & 0x00FFFFFFu;
        return true;
    }

    /* Draws key into a fresh picture: from its characters' pictures where
    ** that gives GDI's pixels, else by DrawTextA. */
    bool render(const TextKey &key, std::vector<uint32_t> *out)
    {
        bool drawn;
        {
            std::lock_guard<std::mutex> hold(shared_glyphs_lock);
            drawn = shared_glyphs.compose(key, *this, out);
        }
        if (drawn) {
            composed++;
            return true;
        }
        return draw_text(key, out);
    }

    bool draw_text(const TextKey &key, std::vector<uint32_t> *out)
    {
        if (!surface(key.width, key.height))
            return false;
        fill(key.width, key.height, picture_color(key.back_color));
        select(key);
        RECT box{0, 0, key.width, key.height};
        /* A renderer only draws: flags that would measure instead of
        ** drawing, or rewrite the text, are dropped. */
        const UINT flags = key.flags & ~(UINT)(DT_CALCRECT | DT_MODIFYSTRING);
        std::string text = key.text;
        if (!text.empty())
            DrawTextA(dc, text.data(), (int)text.size(), &box, flags);
        GdiFlush();
        out->resize((size_t)key.width * (size_t)key.height);
        for (int y = 0; y < key.height; y++)
            for (int x = 0; x < key.width; x++)
                (*out)[(size_t)y * (size_t)key.width + (size_t)x] =
                    bits[(size_t)y * (size_t)dib_width + (size_t)x] & 0x00FFFFFFu;
        return true;
    }
};

void text_key(const StringElement &el, const char *text, TextKey *key)
{
    key->text.clear();
    if (text && el.max_length > 0)
        key->text.append(text, strnlen(text, (size_t)el.max_length));
    key->width = el.box_width;
    key->height = el.box_height;
    key->text_color = el.text_color;
    key->back_color = el.back_color;
    key->face.assign(el.font_face, strnlen(el.font_face, sizeof el.font_face));
    key->weight = el.font_weight;
    key->charset = el.font_charset;
    key->flags = el.format_flags;
}

TextDrawer::TextDrawer() : gdi_(std::make_unique<Gdi>()) {}
TextDrawer::~TextDrawer() = default;

void TextDrawer::clear()
{
    gdi_->pictures.clear();
}

size_t TextDrawer::composed() const
{
    return gdi_->composed;
}

size_t TextDrawer::kept(const void *owner) const
{
    auto it = gdi_->pictures.find(owner);
    return it == gdi_->pictures.end() ? 0 : it->second.by_text.size();
}

/* The kept picture of key, drawn now when there is none; null when GDI
** fails.  Room for a new one is made by dropping the least recently used. */
static const TextPicture *picture_of(TextDrawer::Gdi &gdi, const void *owner, const TextKey &key)
{
    ElementPictures &kept = gdi.pictures[owner];
    if (!kept.style.same_style(key)) {
        kept.by_text.clear();
        kept.bytes = 0;
        kept.style = key;
    }
    auto it = kept.by_text.find(key.text);
    if (it != kept.by_text.end()) {
        it->second.used = ++gdi.uses;
        return &it->second;
    }
    TextPicture pic;
    if (!gdi.render(key, &pic.pixels))
        return nullptr;
    const size_t bytes = pic.pixels.size() * sizeof pic.pixels[0];
    while (!kept.by_text.empty() &&
           (kept.by_text.size() >= TEXT_PICTURES_KEPT || kept.bytes + bytes > TEXT_BYTES_KEPT)) {
        auto oldest = kept.by_text.begin();
        for (auto k = kept.by_text.begin(); k != kept.by_text.end(); ++k)
            if (k->second.used < oldest->second.used)
                oldest = k;
        kept.bytes -= oldest->second.pixels.size() * sizeof oldest->second.pixels[0];
        kept.by_text.erase(oldest);
    }
    pic.used = ++gdi.uses;
    kept.bytes += bytes;
    return &kept.by_text.emplace(key.text, std::move(pic)).first->second;
}

void TextDrawer::draw(RenderImage &img, const void *owner, const TextKey &key, int x0, int y0, PixelRect only)
{
    const int w = key.width, h = key.height;
    if (w <= 0 || h <= 0)
        return;
    const PixelRect r = rect_intersection(bitmap_rect(img, w, h, x0, y0), only);
    if (rect_empty(r))
        return;
    const TextPicture *pic = picture_of(*gdi_, owner, key);
    if (!pic)
        return;
    for (int y = r.y0; y < r.y1; y++)
        std::copy_n(pic->pixels.data() + (size_t)(y - y0) * (size_t)w + (size_t)(r.x0 - x0), r.x1 - r.x0,
                    img.pixels.data() + (size_t)y * (size_t)img.width + (size_t)r.x0);
}
