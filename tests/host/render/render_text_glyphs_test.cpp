/* render_text_glyphs_test.cpp: texts put together from their characters'
** pictures are DrawTextA's pixels, for every text the gauges show and for
** odd ones, in the gauges' styles and others, under every alignment; and
** what that path does not take is still drawn by DrawTextA. */
#include "render/font_substitution.h"
#include "render/text_draw.h"
#include "render/text_glyphs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

/* The drawing the renderer made before it composed: one DrawTextA into a
** box filled with the back colour, with the font as the renderer asks. */
static std::vector<uint32_t> drawn_by_gdi(const TextKey &key)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = key.width;
    bi.bmiHeader.biHeight = -key.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old_bitmap = SelectObject(dc, dib);
    auto *px = (uint32_t *)bits;
    const size_t n = (size_t)key.width * (size_t)key.height;
    std::fill_n(px, n, picture_color(key.back_color));
    HFONT f = CreateFontA(key.height, 0, 0, 0, key.weight, FALSE, FALSE, FALSE, (DWORD)key.charset, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                          resolve_font_face(key.face, key.weight).c_str());
    HGDIOBJ old_font = SelectObject(dc, f);
    SetTextColor(dc, key.text_color & 0x00FFFFFFu);
    SetBkMode(dc, TRANSPARENT);
    RECT box{0, 0, key.width, key.height};
    if (!key.text.empty())
        DrawTextA(dc, key.text.data(), (int)key.text.size(), &box, key.flags);
    GdiFlush();
    std::vector<uint32_t> out(px, px + n);
    for (uint32_t &p : out)
        p &= 0x00FFFFFFu;
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(f);
    DeleteObject(dib);
    DeleteDC(dc);
    return out;
}

/* The gauges' readouts: centred both ways on one line. */
static const uint32_t readout_flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

struct Style {
    const char *what;
    int width, height;
    const char *face;
    int weight;
    uint32_t text_color, back_color; /* 0x00BBGGRR */
};

// clang-format off
static const Style gauge_styles[] = {
    /* what                 w   h   face           weight text        back */
    {"HSI heading",         34, 13, "Glass Gauge", 200,   0x00F7F7F7, 0x00101010},
    {"HSI wind",            54, 12, "Glass Gauge", 300,   0x00F7F7F7, 0x00101010},
    {"HSI waypoint",        55, 12, "Glass Gauge", 300,   0x00F7F7F7, 0x00101010},
    {"HSI distance, course",65, 12, "Glass Gauge", 300,   0x00F7F7F7, 0x00101010},
    {"HSI source",          42, 12, "Glass Gauge", 300,   0x00F7F7F7, 0x00101010},
    {"HSI speed",           59, 12, "Glass Gauge", 300,   0x00F7F7F7, 0x00101010},
    {"torque target",       45, 30, "Courier New", 400,   0x00F0F0F0, 0x00000000},
};
static const Style other_styles[] = {
    {"normal weight, yellow on blue", 30, 12, "Glass Gauge", 400, 0x0000FFFF, 0x00500000},
    {"odd height",          31, 11, "Glass Gauge", 300,   0x00FFFFFF, 0x00123456},
    {"mono, odd height",    40, 17, "Courier New", 700,   0x000000FF, 0x00FFFFFF},
    {"installed face",      50, 16, "Arial",       400,   0x00000000, 0x00C0C0C0},
    {"unknown face",        44, 15, "No Such Face",700,   0x0000FF00, 0x00400040},
};
// clang-format on

static void add(std::vector<std::string> &texts, const char *format, int value)
{
    char s[64];
    std::snprintf(s, sizeof s, format, value);
    texts.push_back(s);
}

static void add_distances(std::vector<std::string> &texts, const char *with_blank, const char *without_blank)
{
    for (int tenths = -20; tenths < 10000; tenths += tenths < 1000 ? 1 : 10) {
        const double nm = tenths / 10.0;
        char s[64];
        std::snprintf(s, sizeof s, nm >= 10.0 && nm < 100.0 ? without_blank : with_blank, nm);
        texts.emplace_back(s, std::min<size_t>(7, std::strlen(s)));
    }
}

/* Every text the HSI's readouts and the torque strip show, as their
** callbacks form them (wind speeds every thirtieth degree). */
static std::vector<std::string> gauge_texts()
{
    std::vector<std::string> t = {"GPS ",  "LOC1", "VOR1",   "   ",  "DME ---", "GPS ---", "-----",
                                  " --- ", "214",  "214748", "KSEA", "  SEA",   "ABCDE",   "WXYZQ"};
    for (int k = 0; k <= 360; k++) {
        add(t, "%03d", k);
        add(t, "CRS %03d", k);
        add(t, "DTK %03d", k);
    }
    for (int k = 0; k <= 999; k++)
        add(t, "%3d KTS", k);
    for (int k = -99; k <= 150; k++)
        add(t, "%3d", k);
    for (int d = 0; d < 360; d += 30)
        for (int s = 0; s <= 99; s++) {
            char w[32];
            std::snprintf(w, sizeof w, "%03d/%02d", d, s);
            t.push_back(w);
        }
    add_distances(t, "DME %3f", "DME%4f");
    add_distances(t, "GPS %3f", "GPS%4f");
    return t;
}

/* Odd texts: empty, every single character, pairs whose glyphs may
** touch, wider than any box, and characters the composing leaves alone. */
static std::vector<std::string> odd_texts()
{
    std::vector<std::string> t = {"",
                                  "WWWWWWWWWWWWWWWWWWWW",
                                  "iiiiiiiiiiiiiiiiiiiiiiii",
                                  "ff",
                                  "Tj",
                                  "AV",
                                  "f/",
                                  "a&b",
                                  "&&",
                                  "a\tb",
                                  "a\nb",
                                  "\xE9t\xE9",
                                  "\x7F",
                                  "0.0",
                                  " ",
                                  "  1  "};
    for (int c = ' '; c <= '~'; c++) {
        t.emplace_back(1, (char)c);
        t.push_back(std::string("W") + (char)c + "ij");
        t.emplace_back(3, (char)c);
    }
    return t;
}

static TextKey key_for(const Style &s, const std::string &text, uint32_t flags)
{
    TextKey k;
    k.text = text;
    k.width = s.width;
    k.height = s.height;
    k.text_color = s.text_color;
    k.back_color = s.back_color;
    k.face = s.face;
    k.weight = s.weight;
    k.charset = 1;
    k.flags = flags;
    return k;
}

/* Draws each text through a TextDrawer and by DrawTextA; returns how many
** the drawer composed.  Each mismatch fails with its text. */
static size_t compare(const Style &s, const std::vector<std::string> &texts, uint32_t flags, TextDrawer &drawer)
{
    const size_t before = drawer.composed();
    RenderImage img{s.width, s.height, std::vector<uint32_t>((size_t)s.width * (size_t)s.height)};
    int mismatches = 0;
    for (const std::string &text : texts) {
        const TextKey key = key_for(s, text, flags);
        drawer.draw(img, &s, key, 0, 0, image_rect(img));
        if (img.pixels != drawn_by_gdi(key) && mismatches++ < 5)
            ADD_FAILURE() << s.what << ", flags 0x" << std::hex << flags << ": \"" << text << "\"";
    }
    return drawer.composed() - before;
}

TEST(RenderTextGlyphs, GaugeTextsAreDrawTextsPixels)
{
    const std::vector<std::string> texts = gauge_texts();
    TextDrawer drawer;
    for (const Style &s : gauge_styles) {
        const size_t composed = compare(s, texts, readout_flags, drawer);
        /* The HSI's texts that fit take the composing path. */
        if (std::string(s.what).rfind("HSI", 0) == 0) {
            EXPECT_GT(composed, texts.size() / 2) << s.what;
        }
    }
    /* Faces other than the substitutes are left to DrawTextA. */
    for (const Style &s : other_styles) {
        const size_t composed = compare(s, texts, readout_flags, drawer);
        if (!is_substitute_face(resolve_font_face(s.face, s.weight))) {
            EXPECT_EQ(composed, 0u) << s.what;
        }
    }
}

/* Every alignment a record can carry (the two bits across, the two down,
** with and without one line), and flags the composing leaves to GDI. */
TEST(RenderTextGlyphs, EveryAlignmentIsDrawTextsPixels)
{
    std::vector<std::string> texts = odd_texts();
    for (int k = 0; k < 360; k += 7)
        texts.push_back("CRS " + std::to_string(100 + k));
    TextDrawer drawer;
    size_t composed = 0;
    for (const Style &s : {gauge_styles[0], gauge_styles[3], gauge_styles[6], other_styles[1], other_styles[3]}) {
        for (uint32_t across : {DT_LEFT, DT_CENTER, DT_RIGHT, DT_CENTER | DT_RIGHT})
            for (uint32_t down : {DT_TOP, DT_VCENTER, DT_BOTTOM, DT_VCENTER | DT_BOTTOM})
                for (uint32_t single : {0u, (uint32_t)DT_SINGLELINE})
                    composed += compare(s, texts, across | down | single, drawer);
        for (uint32_t other : {DT_NOCLIP, DT_NOPREFIX, DT_EXPANDTABS, DT_WORDBREAK, DT_END_ELLIPSIS})
            compare(s, texts, readout_flags | other, drawer);
    }
    EXPECT_GT(composed, 0u);
}

/* The composing path's own refusals: texts it cannot prove alike go to
** DrawTextA (the comparisons above show they still match). */
TEST(RenderTextGlyphs, LeavesToGdiWhatItCannotCompose)
{
    const Style &heading = gauge_styles[0];
    struct Case {
        const char *why;
        std::string text;
        uint32_t flags;
        int height;
        bool composed;
    } cases[] = {
        {"composed",           "123",        readout_flags,               13,                   true },
        {"prefix mark",        "1&3",        readout_flags,               13,                   false},
        {"tab",                "1\t3",       readout_flags,               13,                   false},
        {"beyond ASCII",       "1\xE9",      readout_flags,               13,                   false},
        {"wider than the box", "WWWWWWWWWW", readout_flags,               13,                   false},
        {"other flag",         "123",        readout_flags | DT_NOPREFIX, 13,                   false},
        {"box too high",       "123",        readout_flags,               GLYPH_MAX_HEIGHT + 1, false},
    };
    for (const Case &c : cases) {
        TextDrawer drawer;
        Style s = heading;
        s.height = c.height;
        compare(s, {c.text}, c.flags, drawer);
        EXPECT_EQ(drawer.composed(), c.composed ? 1u : 0u) << c.why;
    }
}

/* Glyphs of a given size, counted, in place of GDI's. */
class FakeGlyphs : public GlyphSource {
public:
    FakeGlyphs(int advance, int ink_width, int ink_height) : advance_(advance), w_(ink_width), h_(ink_height) {}
    int cell_height(const TextKey &key) override { return key.height; }
    bool draw_glyph(const TextKey &key, char, GlyphPicture *out) override
    {
        drawn++;
        out->usable = true;
        out->advance = advance_;
        out->width = w_;
        out->height = h_;
        out->pixels.assign((size_t)w_ * (size_t)h_, picture_color(key.text_color));
        return true;
    }
    int drawn = 0;

private:
    int advance_, w_, h_;
};

static TextKey fake_key(uint32_t text_color, const std::string &text, int width = 60)
{
    Style s{"fake", width, 12, "Courier New", 400, text_color, 0x00101010};
    return key_for(s, text, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

/* At most GLYPH_SETS_KEPT fonts-and-colours, the least recently used
** dropped first, and GLYPH_BYTES_KEPT bytes of pictures. */
TEST(RenderTextGlyphs, KeptGlyphsAreBounded)
{
    GlyphCache cache;
    FakeGlyphs small(4, 3, 12);
    std::vector<uint32_t> out;
    for (uint32_t c = 1; c <= GLYPH_SETS_KEPT; c++)
        ASSERT_TRUE(cache.compose(fake_key(c, "ab"), small, &out));
    EXPECT_EQ(small.drawn, 2 * GLYPH_SETS_KEPT);
    ASSERT_TRUE(cache.compose(fake_key(1, "ba"), small, &out)); /* kept: nothing drawn */
    EXPECT_EQ(small.drawn, 2 * GLYPH_SETS_KEPT);
    ASSERT_TRUE(cache.compose(fake_key(GLYPH_SETS_KEPT + 1, "a"), small, &out)); /* drops colour 2 */
    ASSERT_TRUE(cache.compose(fake_key(1, "a"), small, &out));
    EXPECT_EQ(small.drawn, 2 * GLYPH_SETS_KEPT + 1);
    ASSERT_TRUE(cache.compose(fake_key(2, "a"), small, &out));
    EXPECT_EQ(small.drawn, 2 * GLYPH_SETS_KEPT + 2);

    /* Large pictures: the byte bound holds, and texts still come out. */
    FakeGlyphs large(1, 1, 4096);
    cache.clear();
    for (uint32_t c = 1; c <= 4; c++)
        for (char ch = 'a'; ch <= 'z'; ch++) {
            cache.compose(fake_key(c, std::string(1, ch)), large, &out);
            ASSERT_LE(cache.bytes(), (size_t)GLYPH_BYTES_KEPT);
        }
    EXPECT_GT(cache.bytes(), (size_t)GLYPH_BYTES_KEPT / 2);
}

/* Placement by the advances, and glyphs that would share a pixel are
** left to GDI. */
TEST(RenderTextGlyphs, GlyphsArePlacedByTheirAdvances)
{
    GlyphCache cache;
    FakeGlyphs narrow(4, 3, 2);
    std::vector<uint32_t> out;
    ASSERT_TRUE(cache.compose(fake_key(0x00FFFFFF, "aaa", 12), narrow, &out));
    for (int x = 0; x < 12; x++)
        EXPECT_EQ(out[(size_t)x], x % 4 < 3 ? 0x00FFFFFFu : picture_color(0x00101010)) << x;
    EXPECT_FALSE(cache.compose(fake_key(0x00FFFFFF, "aaaa", 12 + 3), narrow, &out)); /* wider than the box */

    FakeGlyphs overlapping(4, 5, 2);
    EXPECT_TRUE(cache.compose(fake_key(0x00FF0000, "a"), overlapping, &out));
    EXPECT_FALSE(cache.compose(fake_key(0x00FF0000, "aa"), overlapping, &out));
}
