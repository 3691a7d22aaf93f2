/* render_filter_test.cpp: smooth sampling of turned and scaled bitmaps.
** Black counts as transparent before filtering, so edges blend only the
** bitmap's colour with what lies beneath; a bitmap shown at half size
** keeps its thin lines whatever their phase. */
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

/* Every pixel of img lies between colours a and b, channel by channel,
** give or take `slack`: the filter rounds in 8-bit steps up to three
** times (half-size level, two blends), while a fringe would take half of
** the colour away. */
static int pixels_outside_blend(const RenderImage &img, uint32_t a, uint32_t b, int slack)
{
    int bad = 0;
    for (uint32_t p : img.pixels)
        for (int s = 0; s < 24; s += 8) {
            const int v = (int)((p >> s) & 0xFF), va = (int)((a >> s) & 0xFF), vb = (int)((b >> s) & 0xFF);
            if (v < std::min(va, vb) - slack || v > std::max(va, vb) + slack) {
                bad++;
                break;
            }
        }
    return bad;
}

/* A needle and a sprite of colour c on black, turned by odd angles. */
static RenderImage turned_shapes(uint32_t ground_colour, uint32_t c, double angle)
{
    Panel p;
    p.background = make_bitmap(238, 239, ground_colour);
    HostBitmap blade = make_bitmap(21, 41, 0, [c](int x, int y, uint32_t) {
        return x >= 3 && x <= 17 && y >= 2 && y <= 38 && (x + y) % 7 != 0 ? c : 0u;
    });
    auto &needle = p.child<NeedleElement>(ELEMENT_NEEDLE, {&blade}, 60, 60, 10, 20);
    p.state(&needle).value = angle;
    HostBitmap card = make_bitmap(299, 299, 0, [c](int x, int y, uint32_t) {
        return std::hypot(x - 149, y - 149) <= 140 && (x / 9 + y / 9) % 2 ? c : 0u;
    });
    HostBitmap window = make_bitmap(150, 150, rgb(1, 1, 1));
    auto &rose = p.child<SpriteElement>(ELEMENT_SPRITE, {&card, &window}, 80, 80, 155, 155);
    rose.rot.scale = 1.0;
    rose.texture_scale_x = rose.texture_scale_y = 2.0f;
    p.state(&rose).turn = angle;
    return p.plot();
}

TEST(RenderFilter, EdgesHaveNoDarkFringe)
{
    for (double angle : {0.0, 17.0, 33.3, 90.5, 251.0}) {
        SCOPED_TRACE("angle " + std::to_string(angle));
        /* Drawn in the ground's own colour the shapes vanish: a fringe
        ** would show as darker pixels. */
        const uint32_t k = rgb(200, 180, 60);
        RenderImage same = turned_shapes(k, k, angle);
        EXPECT_EQ(pixels_outside_blend(same, k, k, 2), 0);
        /* On another ground every pixel blends the two colours. */
        RenderImage other = turned_shapes(rgb(30, 90, 200), rgb(250, 250, 250), angle);
        EXPECT_EQ(pixels_outside_blend(other, rgb(30, 90, 200), rgb(250, 250, 250), 2), 0);
        if (angle == 33.3)
            look("filter_edges_33", other, 2);
    }
}

TEST(RenderFilter, TurnedEdgesAreSmooth)
{
    /* Bilinear sampling gives partial pixels along a turned edge. */
    RenderImage img = turned_shapes(rgb(30, 90, 200), rgb(250, 250, 250), 33.3);
    int partial = 0;
    for (uint32_t p : img.pixels)
        partial += p != rgb(30, 90, 200) && p != rgb(250, 250, 250);
    EXPECT_GT(partial, 200);
}

/* A single texel-wide line on a texture drawn at half size: its summed
** ink across the line is the same, about half its weight, wherever the
** sample points fall, and never zero. */
TEST(RenderFilter, HalfSizeKeepsThinLinesAtEveryPhase)
{
    std::vector<double> sums;
    for (double shift : {0.0, 0.25, 0.5, 0.75, 1.0, 1.25}) {
        Panel p;
        p.background = make_bitmap(238, 239, 0);
        HostBitmap tex =
            make_bitmap(299, 299, 0, [](int x, int, uint32_t) { return x == 149 ? rgb(200, 200, 200) : 0u; });
        HostBitmap window = make_bitmap(150, 150, rgb(1, 1, 1));
        auto &sprite = p.child<SpriteElement>(ELEMENT_SPRITE, {&tex, &window}, 44, 53, 118, 127);
        sprite.x.scale = 1.0;
        sprite.texture_scale_x = sprite.texture_scale_y = 2.0f;
        p.state(&sprite).shift_x = shift;
        RenderImage img = p.plot();
        double sum = 0;
        for (int x = 100; x < 140; x++)
            sum += (double)((pixel(img, x, 127) >> 8) & 0xFF);
        sums.push_back(sum);
    }
    for (size_t i = 0; i < sums.size(); i++) {
        SCOPED_TRACE("phase " + std::to_string(i));
        EXPECT_NEAR(sums[i], 100.0, 12.0);
    }
}

/* With smoothing off (--smooth off) every pixel of the turned and scaled
** shapes is the shape's colour or the ground's, never a blend; with it
** on, blends appear at the edges. */
TEST(RenderFilter, UnsmoothedDrawingTakesTheNearestTexelOnly)
{
    const uint32_t ground = rgb(30, 60, 90), c = rgb(200, 180, 60);
    set_render_smoothing(false);
    RenderImage sharp = turned_shapes(ground, c, 33.3);
    set_render_smoothing(true);
    RenderImage smooth = turned_shapes(ground, c, 33.3);
    int blends_sharp = 0, blends_smooth = 0, shape = 0;
    for (size_t k = 0; k < sharp.pixels.size(); k++) {
        blends_sharp += sharp.pixels[k] != ground && sharp.pixels[k] != c;
        blends_smooth += smooth.pixels[k] != ground && smooth.pixels[k] != c;
        shape += sharp.pixels[k] == c;
    }
    EXPECT_EQ(blends_sharp, 0);
    EXPECT_GT(blends_smooth, 100);
    EXPECT_GT(shape, 1000);
}
