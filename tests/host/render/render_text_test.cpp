/* render_text_test.cpp: string elements drawn through GDI: the box, the
** colours, the centring, max_length, the kept pictures and the faces that
** stand in for the gauges' fonts. */
#include "render/text_draw.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

static const uint32_t back = rgb(0, 0, 80);
static const uint32_t yellow = rgb(255, 255, 0);

/* A string element with the HSI readouts' settings: light weight, the
** default character set, flags 0x25 (centred both ways, one line). */
static StringElement &readout(Panel &p, int x, int y, int w, int h, const char *face, int max_length)
{
    auto &s = p.child<StringElement>(ELEMENT_STRING, {}, x, y);
    s.header.resource_id = -1;
    s.box_width = w;
    s.box_height = h;
    s.text_color = 0x0000FFFFu; /* 0x00BBGGRR: yellow */
    s.back_color = 0x00500000u; /* blue 80 */
    std::snprintf(s.font_face, sizeof s.font_face, "%s", face);
    s.font_weight = 300;
    s.font_charset = 1;
    s.format_flags = 0x25;
    s.max_length = max_length;
    return s;
}

static bool inside(int x, int y, int x0, int y0, int w, int h)
{
    return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
}

TEST(RenderText, DrawnInTextColourOnBackColourInsideItsBox)
{
    for (const char *face : {"Glass Gauge", "Courier New"}) {
        Panel p;
        auto &s = readout(p, 20, 30, 65, 14, face, 7);
        p.state(&s).text = "GPS10.0";
        RenderImage img = p.plot();
        look(std::string("text_") + face, crop(img, 15, 25, 75, 24), 8);
        SCOPED_TRACE(face);
        int outside_changed = 0, inside_ground = 0;
        for (int y = 0; y < img.height; y++)
            for (int x = 0; x < img.width; x++) {
                const bool in = inside(x, y, 20, 30, 65, 14);
                outside_changed += !in && pixel(img, x, y) != ground;
                inside_ground += in && pixel(img, x, y) == ground;
            }
        EXPECT_EQ(outside_changed, 0);
        EXPECT_EQ(inside_ground, 0);
        /* Glyph stems are the text colour, or close to it for the light
        ** face's one-pixel stems, which the grey antialiasing softens;
        ** the edges blend it with the back colour (never with anything
        ** darker). */
        Ink text = measure(img, colour_near(yellow, 60));
        EXPECT_GT(text.count, 10);
        Ink ink = measure(img, [](uint32_t c) { return c != back && c != ground; });
        for (int y = 30; y < 44; y++)
            for (int x = 20; x < 85; x++) {
                const uint32_t c = pixel(img, x, y);
                const int r = (int)(c >> 16), g = (int)((c >> 8) & 0xFF), b = (int)(c & 0xFF);
                EXPECT_TRUE(r == g && b >= 0 && b <= 80 + 1) << x << "," << y << " " << std::hex << c;
            }
        /* Centred across and down: seven characters on one line. */
        EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 20 + 32, 2.5);
        EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, 30 + 6.5, 2.5);
        EXPECT_GT(ink.x1 - ink.x0, 30);
        EXPECT_LT(ink.y1 - ink.y0, 14);
    }
}

TEST(RenderText, LongTextIsClippedToTheBox)
{
    Panel p;
    auto &s = readout(p, 100, 100, 30, 12, "Glass Gauge", 20);
    p.state(&s).text = "WWWWWWWWWWWWWWWWWWWW";
    RenderImage img = p.plot();
    Ink changed = measure(img, colour_not(ground));
    EXPECT_EQ(changed.x0, 100);
    EXPECT_EQ(changed.y0, 100);
    EXPECT_EQ(changed.x1, 129);
    EXPECT_EQ(changed.y1, 111);
    EXPECT_GT(measure(img, colour_near(yellow, 60)).count, 0);
}

TEST(RenderText, ShowsAtMostMaxLengthCharacters)
{
    /* Exactly max_length characters are shown whole; more are cut there. */
    auto draw = [](const char *text, int max_length) {
        Panel p;
        auto &s = readout(p, 10, 10, 60, 14, "Courier New", max_length);
        p.state(&s).text = text;
        return p.plot();
    };
    const RenderImage whole = draw("123", 3);
    EXPECT_EQ(draw("12345", 3).pixels, whole.pixels);
    EXPECT_NE(draw("12", 3).pixels, whole.pixels);
    /* No text at all: the box is still filled with its back colour. */
    RenderImage empty = draw("", 3);
    EXPECT_EQ(measure(empty, colour_is(back)).count, 60 * 14);
}

TEST(RenderText, KeptPictureFollowsTextAndColourChanges)
{
    Panel p;
    PanelRenderer renderer;
    auto &s = readout(p, 10, 10, 40, 14, "Glass Gauge", 3);
    p.state(&s).text = "111";
    auto ink = [](uint32_t c) { return c != back && c != ground; };
    const Ink ones = measure(renderer.plot(&p.root.header, p.scene), ink);
    p.state(&s).text = "888";
    const Ink eights = measure(renderer.plot(&p.root.header, p.scene), ink);
    EXPECT_GT(eights.count, ones.count);
    s.text_color = 0x000000FFu; /* red */
    RenderImage red = renderer.plot(&p.root.header, p.scene);
    EXPECT_EQ(measure(red, colour_near(yellow, 60)).count, 0);
    EXPECT_GT(measure(red, colour_near(rgb(255, 0, 0), 60)).count, 0);
}

/* The faces that stand in for the gauges' own: present in GDI under the
** name the renderer gives, and of the right kind. */
TEST(RenderText, MissingFacesAreDrawnWithTheirSubstitutes)
{
    HDC dc = CreateCompatibleDC(nullptr);
    auto selected_face = [&](const std::string &face, int height) {
        HFONT f = CreateFontA(height, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
        HGDIOBJ old = SelectObject(dc, f);
        char name[LF_FACESIZE] = {};
        GetTextFaceA(dc, LF_FACESIZE, name);
        SIZE narrow{}, wide{};
        GetTextExtentPoint32A(dc, "iiii", 4, &narrow);
        GetTextExtentPoint32A(dc, "WWWW", 4, &wide);
        SelectObject(dc, old);
        DeleteObject(f);
        return std::make_tuple(std::string(name), narrow.cx, wide.cx);
    };

    const std::string mono = render_font_face("Courier New");
    const std::string glass = render_font_face("Glass Gauge");
    if (mono != "Courier New") {
        EXPECT_EQ(mono, "Liberation Mono");
    }
    if (glass != "Glass Gauge") {
        EXPECT_EQ(glass, "DejaVu Sans Condensed");
        /* A light weight gets the light, narrow stand-in. */
        EXPECT_EQ(render_font_face("Glass Gauge", 300), "Roboto Condensed Light");
        EXPECT_EQ(render_font_face("Glass Gauge", 200), "Roboto Condensed Light");
        EXPECT_EQ(render_font_face("Glass Gauge", 0), "DejaVu Sans Condensed");
    }

    /* Courier New's stand-in is monospaced: iiii and WWWW are as wide. */
    auto [mono_name, mono_i, mono_w] = selected_face(mono, 30);
    EXPECT_EQ(mono_name, mono);
    EXPECT_EQ(mono_i, mono_w);
    /* The display face is proportional and narrower than its full-width
    ** family. */
    auto [glass_name, glass_i, glass_w] = selected_face(glass, 24);
    EXPECT_EQ(glass_name, glass);
    EXPECT_LT(glass_i, glass_w);
    if (glass == "DejaVu Sans Condensed") {
        EXPECT_LT(glass_w, std::get<2>(selected_face("DejaVu Sans", 24)));
    }
    DeleteDC(dc);

    /* A face with no substitute is passed on as it is. */
    EXPECT_EQ(render_font_face("No Such Face 123"), "No Such Face 123");
}

/* The torque readout as the gauge declares it: " 95" in Courier New,
** grey 240 on black, in a 45 x 30 box at (5,5).  The font's cell is the
** box's height, so three digits fill the box across. */
TEST(RenderText, TorqueReadoutFillsItsBox)
{
    Panel p;
    auto &s = readout(p, 5, 5, 45, 30, "Courier New", 3);
    s.text_color = 0x00F0F0F0u;
    s.back_color = 0;
    s.font_weight = 400;
    struct Row {
        const char *text;
        int min_width; /* of the ink */
    } rows[] = {
        {" 95", 20},
        {"105", 38}
    };
    for (const Row &r : rows) {
        p.state(&s).text = r.text;
        RenderImage img = p.plot();
        look(std::string("text_torque_") + (r.text[0] == ' ' ? "95" : r.text), crop(img, 0, 0, 60, 40), 8);
        Ink ink = measure(img, [](uint32_t c) { return c != 0 && c != ground; });
        SCOPED_TRACE(r.text);
        EXPECT_GE(ink.x1 - ink.x0, r.min_width);
        EXPECT_GE(ink.y1 - ink.y0, 16);
        EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, 5 + 14.5, 3.0);
        EXPECT_GT(measure(img, colour_is(rgb(240, 240, 240))).count, 40);
    }
    /* The blank of " 95" leaves the digits right of the centre. */
    p.state(&s).text = " 95";
    EXPECT_GT(measure(p.plot(), [](uint32_t c) { return c != 0 && c != ground; }).cx, 5 + 22 + 4);
}

/* The pictures kept for one readout: its recent distinct texts, at most
** TEXT_PICTURES_KEPT of them and TEXT_BYTES_KEPT bytes; one drawn again
** after it was dropped is the same picture; another style drops them. */
TEST(RenderText, KeptPicturesAreBoundedAndComeBackAlike)
{
    Panel p;
    auto &s = readout(p, 0, 0, 30, 12, "Courier New", 3);
    TextDrawer drawer;
    RenderImage img{40, 20, std::vector<uint32_t>(40 * 20, ground)};
    TextKey key;
    auto draw = [&](const std::string &text) {
        text_key(s, text.c_str(), &key);
        drawer.draw(img, &s, key, 0, 0, image_rect(img));
        return crop(img, 0, 0, 30, 12).pixels;
    };
    const std::vector<uint32_t> first = draw("095");
    for (int k = 0; k < TEXT_PICTURES_KEPT + 40; k++)
        draw(std::to_string(k));
    EXPECT_LE(drawer.kept(&s), (size_t)TEXT_PICTURES_KEPT);
    EXPECT_EQ(draw("095"), first);
    EXPECT_EQ(draw("096"), draw("096"));

    s.back_color = 0x00000050u;
    draw("095");
    EXPECT_EQ(drawer.kept(&s), 1u);

    /* Large boxes: the byte bound holds first. */
    s.box_width = 600;
    s.box_height = 400;
    RenderImage big{600, 400, std::vector<uint32_t>(600 * 400, ground)};
    for (const char *text : {"1", "2", "3", "4", "5"}) {
        text_key(s, text, &key);
        drawer.draw(big, &s, key, 0, 0, image_rect(big));
    }
    EXPECT_LE(drawer.kept(&s) * 600 * 400 * sizeof(uint32_t), (size_t)TEXT_BYTES_KEPT);
    EXPECT_GE(drawer.kept(&s), 1u);
}
