/* render_geometry_test.cpp: where needles, sprites, sliders and icons land,
** and which elements of a tree are drawn.  Pictures are judged by measured
** pixels: bounding boxes, centroids and colours. */
#include "render/bitmap_draw.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

static const uint32_t magenta = rgb(255, 0, 255);
static const uint32_t white = rgb(255, 255, 255);

/* ---------------------------------------------------------------------
** Needles
*/

/* The HSI heading bug: a 15 x 8 bitmap whose pivot (7,-74) lies above it,
** turning about (118,126). */
struct BugCase {
    double angle;
    int x0, y0, x1, y1; /* where the bug's pixels lie */
};

static const BugCase bug_cases[] = {
    /* angle    x0   y0   x1   y1 */
    {0,    111, 200, 125, 207}, /* below the pivot: bitmap rows 74..81 under it */
    {90,   37,  119, 44,  133}, /* clockwise: down turns to the left */
    {180,  111, 45,  125, 52 }, /* above the pivot, y 126-81 .. 126-74 */
    {270,  192, 119, 199, 133},
    {540,  111, 45,  125, 52 }, /* 180 + 360 */
    {450,  37,  119, 44,  133}, /* 90 + 360 */
    {-180, 111, 45,  125, 52 },
    {-90,  192, 119, 199, 133},
};

TEST(RenderNeedle, HeadingBugLandsWhereItsPivotSays)
{
    for (const BugCase &c : bug_cases) {
        Panel p;
        HostBitmap bug = make_bitmap(15, 8, magenta);
        auto &needle = p.child<NeedleElement>(ELEMENT_NEEDLE, {&bug}, 118, 126, 7, -74);
        p.state(&needle).value = c.angle;
        RenderImage img = p.plot();
        Ink ink = measure(img, colour_not(ground));
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        EXPECT_EQ(ink.x0, c.x0);
        EXPECT_EQ(ink.y0, c.y0);
        EXPECT_EQ(ink.x1, c.x1);
        EXPECT_EQ(ink.y1, c.y1);
        /* Quarter turns copy the bitmap pixel for pixel. */
        EXPECT_EQ(ink.count, 15 * 8);
        EXPECT_EQ(measure(img, colour_is(magenta)).count, 15 * 8);
        if (c.angle == 180)
            look("needle_bug_180", img);
    }
}

TEST(RenderNeedle, TurnsClockwiseAboutThePivotAtAnyAngle)
{
    /* The bug's centre lies 77.5 pixels straight below the pivot at 0. */
    for (double angle : {30.0, 45.0, 123.0, 200.0, 333.0}) {
        Panel p;
        HostBitmap bug = make_bitmap(15, 8, magenta);
        auto &needle = p.child<NeedleElement>(ELEMENT_NEEDLE, {&bug}, 118, 126, 7, -74);
        p.state(&needle).value = angle;
        Ink ink = measure(p.plot(), colour_not(ground));
        const double r = angle * std::numbers::pi / 180.0;
        SCOPED_TRACE("angle " + std::to_string(angle));
        EXPECT_NEAR(ink.cx, 118 - 77.5 * std::sin(r), 0.35);
        EXPECT_NEAR(ink.cy, 126 + 77.5 * std::cos(r), 0.35);
    }
}

TEST(RenderNeedle, AngleAndAnglePlus360DrawAlike)
{
    for (double angle : {0.0, 37.25, 180.0, 299.5}) {
        RenderImage pictures[2];
        for (int turn = 0; turn < 2; turn++) {
            Panel p;
            HostBitmap bug = make_bitmap(15, 8, magenta);
            auto &needle = p.child<NeedleElement>(ELEMENT_NEEDLE, {&bug}, 118, 126, 7, -74);
            p.state(&needle).value = angle + 360.0 * turn;
            pictures[turn] = p.plot();
        }
        EXPECT_EQ(pictures[0].pixels, pictures[1].pixels) << "angle " << angle;
    }
}

/* ---------------------------------------------------------------------
** Sprites
*/

/* A deviation bar: a 150 x 150 texture with a white bar down its middle
** columns 73..76, window (44,52) whose mask is a disc of radius 60,
** turning about (118,126).  The window's centre is (118.5,126.5). */
struct BarSprite {
    Panel p;
    HostBitmap texture = make_bitmap(150, 150, 0, [](int x, int, uint32_t) { return x >= 73 && x <= 76 ? white : 0u; });
    HostBitmap window = make_bitmap(
        150, 150, 0, [](int x, int y, uint32_t) { return std::hypot(x - 74.5, y - 74.5) <= 60 ? rgb(1, 1, 1) : 0u; });
    SpriteElement &sprite = p.child<SpriteElement>(ELEMENT_SPRITE, {&texture, &window}, 44, 52, 118, 126);

    BarSprite(double shift_x, double scale_x, double turn, double scale_rot)
    {
        sprite.x.scale = scale_x;
        sprite.rot.scale = scale_rot;
        sprite.texture_scale_x = sprite.texture_scale_y = 1.0f;
        p.state(&sprite).shift_x = shift_x;
        p.state(&sprite).turn = turn;
    }
};

struct BarCase {
    const char *what;
    double shift_x, scale_x, turn, scale_rot;
    double cx, cy; /* centroid of the bar's pixels */
    bool horizontal;
};

static const BarCase bar_cases[] = {
    /* what                           shift  scale   turn  scale_rot  cx     cy     horizontal */
    {"unshifted, unturned",           0,   -0.25, 0,   -1.0, 118.5, 126.5, false},
    {"shift -80 x -0.25: 20 right",   -80, -0.25, 0,   -1.0, 138.5, 126.5, false},
    {"turned clockwise 90 (-1 x 90)", 0,   -0.25, 90,  -1.0, 118.5, 126.5, true },
    /* The shift of 20 turns with the bar: right becomes down. */
    {"shifted, then turned 90 cw",    -80, -0.25, 90,  -1.0, 118.5, 146.5, true },
    /* Counter-clockwise for a positive scale: right becomes up. */
    {"shifted, turned 90 ccw",        -80, -0.25, 90,  1.0,  118.5, 105.5, true },
    {"shifted, turned 450 ccw",       -80, -0.25, 450, 1.0,  118.5, 105.5, true },
};

TEST(RenderSprite, ShiftIsAppliedInTheTurnedFrame)
{
    for (const BarCase &c : bar_cases) {
        BarSprite s(c.shift_x, c.scale_x, c.turn, c.scale_rot);
        RenderImage img = s.p.plot();
        Ink ink = measure(img, colour_not(ground));
        SCOPED_TRACE(c.what);
        ASSERT_GT(ink.count, 0);
        /* The bar is cut by the disc, so its centroid along the bar lies
        ** within the chord's middle; across the bar it is exact. */
        EXPECT_NEAR(ink.cx, c.cx, c.horizontal ? 1.0 : 0.3);
        EXPECT_NEAR(ink.cy, c.cy, c.horizontal ? 0.3 : 1.0);
        const int across = c.horizontal ? ink.y1 - ink.y0 : ink.x1 - ink.x0;
        EXPECT_LE(across, 3);
        if (c.turn == 90 && c.shift_x != 0 && c.scale_rot < 0)
            look("sprite_bar_shift_turn", img);
    }
}

TEST(RenderSprite, WindowHidesTheTextureOutsideItsMask)
{
    BarSprite s(-80, -0.25, 0, -1.0);
    RenderImage img = s.p.plot();
    /* The bar runs the texture's full height (y 52..201) but shows only on
    ** the disc's chord, 20 pixels right of its centre: about +-56.6. */
    Ink ink = measure(img, colour_not(ground));
    EXPECT_GE(ink.y0, 69);
    EXPECT_LE(ink.y1, 184);
    for (int y = 0; y < img.height; y++) {
        for (int x = 0; x < img.width; x++) {
            if (pixel(img, x, y) != ground) {
                ASSERT_LE(std::hypot(x - 118.5, y - 126.5), 60.5) << x << "," << y;
            }
        }
    }
    /* The mask's own colour (1,1,1) is never drawn. */
    EXPECT_EQ(measure(img, colour_is(rgb(1, 1, 1))).count, 0);
}

/* The compass card: 299 x 299 at texture scale 2 in a 150 x 150 window at
** (44,53), turning about (118,127).  A marker square on the card's top
** edge, texels 139..159 x 10..30 (centre (149,20)), shows the turn. */
TEST(RenderSprite, CompassCardFillsItsWindowAndTurnsCounterClockwise)
{
    const uint32_t card = rgb(20, 60, 20), marker = rgb(250, 250, 0);
    struct Row {
        double heading;
        double cx, cy; /* marker centroid */
    } rows[] = {
        {0,   118.5, 63.0 }, /* card centre on the window centre (118.5,127.5); 129 texels up = 64.5 px */
        {90,  54.0,  126.5}, /* top turned to the left about (118,127) */
        {180, 117.5, 191.0},
        {450, 54.0,  126.5},
    };
    for (const Row &r : rows) {
        Panel p;
        HostBitmap tex = make_bitmap(299, 299, 0, [&](int x, int y, uint32_t) {
            if (x >= 139 && x <= 159 && y >= 10 && y <= 30)
                return marker;
            return std::hypot(x - 149, y - 149) <= 149 ? card : 0u;
        });
        HostBitmap window = make_bitmap(150, 150, 0, [](int x, int y, uint32_t) {
            return std::hypot(x - 74.5, y - 74.5) <= 75 ? rgb(1, 1, 1) : 0u;
        });
        auto &rose = p.child<SpriteElement>(ELEMENT_SPRITE, {&tex, &window}, 44, 53, 118, 127);
        rose.rot.scale = 1.0;
        rose.texture_scale_x = rose.texture_scale_y = 2.0f;
        p.state(&rose).turn = r.heading;
        RenderImage img = p.plot();
        SCOPED_TRACE("heading " + std::to_string(r.heading));
        Ink mark = measure(img, [&](uint32_t c) { return channel_gap(c, marker) <= 8; });
        EXPECT_NEAR(mark.cx, r.cx, 0.5);
        EXPECT_NEAR(mark.cy, r.cy, 0.5);
        /* The card covers its window: between them, card and window leave
        ** no ground showing inside a radius of 73. */
        int ground_inside = 0;
        for (int y = 53; y < 203; y++)
            for (int x = 44; x < 194; x++)
                if (std::hypot(x - 118.5, y - 127.5) <= 73 && pixel(img, x, y) == ground)
                    ground_inside++;
        EXPECT_EQ(ground_inside, 0);
        if (r.heading == 90)
            look("sprite_compass_90", img);
    }
}

/* ---------------------------------------------------------------------
** Sliders and icons
*/
TEST(RenderSlider, MovesDownByValueTimesScale)
{
    struct Row {
        double value, scale;
        int top; /* y of the bitmap's top row */
    } rows[] = {
        {0,      0.4, 118},
        {10,     0.4, 122}, /* 4 pixels down */
        {-10,    0.4, 114}, /* negative moves up */
        {-91.25, 0.4, 82 }, /* -36.5 rounds to -36 */
        {7,      0.4, 121}, /* 2.8 rounds to 3 */
        {10,     1.0, 128},
    };
    for (const Row &r : rows) {
        Panel p;
        HostBitmap tri = make_bitmap(16, 13, magenta);
        auto &slider = p.child<SliderElement>(ELEMENT_SLIDER, {&tri}, 196, 118);
        slider.scale_y = r.scale;
        p.state(&slider).shift_y = r.value;
        Ink ink = measure(p.plot(), colour_is(magenta));
        SCOPED_TRACE("value " + std::to_string(r.value) + " scale " + std::to_string(r.scale));
        EXPECT_EQ(ink.y0, r.top);
        EXPECT_EQ(ink.y1, r.top + 12);
        EXPECT_EQ(ink.x0, 196);
        EXPECT_EQ(ink.count, 16 * 13);
    }
}

TEST(RenderIcon, DrawsImageNumberValue)
{
    const uint32_t colours[3] = {rgb(8, 8, 9), rgb(64, 255, 64), rgb(200, 0, 0)};
    struct Row {
        double value;
        int image;
    } rows[] = {
        {0,            0},
        {1,            1},
        {2,            2},
        {0.9999,       1}, /* nearest image */
        {1.4,          1},
        {7,            2}, /* held to the last image present */
        {-3,           0},
        {std::nan(""), 0},
    };
    for (const Row &r : rows) {
        Panel p;
        HostBitmap images[3] = {make_bitmap(19, 3, colours[0]), make_bitmap(19, 3, colours[1]),
                                make_bitmap(19, 3, colours[2])};
        auto &icon = p.child<IconElement>(ELEMENT_ICON, {&images[0], &images[1], &images[2]}, 66, 28);
        p.state(&icon).value = r.value;
        RenderImage img = p.plot();
        SCOPED_TRACE("value " + std::to_string(r.value));
        Ink ink = measure(img, colour_is(colours[r.image]));
        EXPECT_EQ(ink.count, 19 * 3);
        EXPECT_EQ(ink.x0, 66);
        EXPECT_EQ(ink.y0, 28);
        EXPECT_EQ(measure(img, colour_not(ground)).count, 19 * 3);
    }
}

/* ---------------------------------------------------------------------
** The tree: order, hiding, transparency
*/
TEST(RenderTree, HiddenElementsAreLeftOutButTheirChildrenDrawn)
{
    Panel p;
    const uint32_t red = rgb(220, 0, 0), green = rgb(0, 200, 0), blue = rgb(0, 0, 230), yellow = rgb(230, 230, 0);
    HostBitmap red_sq = make_bitmap(20, 20, red);
    HostBitmap green_sq = make_bitmap(20, 20, green);
    HostBitmap blue_sq = make_bitmap(10, 10, blue);
    HostBitmap yellow_sq = make_bitmap(10, 10, yellow);
    /* root -> hidden red -> green -> blue (overlapping green's corner);
    ** root -> yellow, a sibling of the hidden one. */
    auto &hidden = p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {&red_sq}, 10, 10);
    hidden.header.image_flags = 0x7 | IMAGE_HIDDEN;
    auto &shown = p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {&green_sq}, 50, 10, 0, 0, &hidden);
    shown.header.image_flags = 0x7;
    p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {&blue_sq}, 45, 5, 0, 0, &shown);
    p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {&yellow_sq}, 100, 10);
    RenderImage img = p.plot();
    look("tree_hidden", img);
    EXPECT_EQ(measure(img, colour_is(red)).count, 0);
    /* The child lies over its parent: blue covers 5 x 5 of green. */
    EXPECT_EQ(measure(img, colour_is(green)).count, 400 - 25);
    EXPECT_EQ(measure(img, colour_is(blue)).count, 100);
    EXPECT_EQ(measure(img, colour_is(yellow)).count, 100);
}

TEST(RenderTree, ElementWithoutStateIsSkippedAndItsChildrenDrawn)
{
    Panel p;
    HostBitmap sq = make_bitmap(10, 10, white);
    auto &absent = p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {}, 0, 0);
    p.scene.states.erase(&absent.header);
    p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {&sq}, 30, 30, 0, 0, &absent);
    Ink ink = measure(p.plot(), colour_is(white));
    EXPECT_EQ(ink.count, 100);
    EXPECT_EQ(ink.x0, 30);
}

TEST(RenderTree, BlackIsTransparentInEveryBitmapButTheRoot)
{
    Panel p;
    /* The root has a black band (rows 0..9): it is drawn, not seen through. */
    p.background = make_bitmap(238, 239, ground, [](int, int y, uint32_t g) { return y < 10 ? 0u : g; });
    /* A ring: white border, black inside, as a static image and as a
    ** needle at 0 degrees. */
    auto ring = [](int x, int y, uint32_t) { return x == 0 || y == 0 || x == 9 || y == 9 ? white : 0u; };
    HostBitmap frame = make_bitmap(10, 10, 0, ring);
    p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {&frame}, 20, 20);
    auto &needle = p.child<NeedleElement>(ELEMENT_NEEDLE, {&frame}, 60, 60, 0, 0);
    p.state(&needle).value = 0;
    /* A black static image over the root's black band and ground. */
    HostBitmap black = make_bitmap(20, 20, 0);
    p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {&black}, 100, 0);
    RenderImage img = p.plot();
    EXPECT_EQ(pixel(img, 5, 5), 0u);
    EXPECT_EQ(pixel(img, 25, 25), ground);
    EXPECT_EQ(pixel(img, 20, 25), white);
    EXPECT_EQ(pixel(img, 65, 65), ground);
    EXPECT_EQ(pixel(img, 60, 65), white);
    EXPECT_EQ(pixel(img, 110, 15), ground);
    EXPECT_EQ(measure(img, colour_is(white)).count, 2 * 36);
}

TEST(RenderTree, RootWithoutBitmapGivesAnEmptyImage)
{
    Panel p;
    p.scene.states.clear();
    RenderImage img = p.plot();
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.height, 0);
    EXPECT_TRUE(img.pixels.empty());
}

TEST(RenderTree, KeptRendererDrawsEachFrameAsAFreshOne)
{
    BarSprite s(0, -0.25, 0, -1.0);
    HostBitmap bug = make_bitmap(15, 8, magenta);
    auto &needle = s.p.child<NeedleElement>(ELEMENT_NEEDLE, {&bug}, 118, 126, 7, -74);
    auto &text = s.p.child<StringElement>(ELEMENT_STRING, {}, 20, 20);
    text.box_width = 40;
    text.box_height = 12;
    text.text_color = 0x00FFFFFFu;
    std::snprintf(text.font_face, sizeof text.font_face, "Glass Gauge");
    text.font_weight = 300;
    text.format_flags = 0x25;
    text.max_length = 3;
    const char *texts[] = {"000", "045", "090", "090"};
    PanelRenderer kept;
    for (int frame = 0; frame < 4; frame++) {
        s.p.state(&needle).value = 180 + 45 * frame;
        s.p.state(&s.sprite).shift_x = -20.0 * frame;
        s.p.state(&s.sprite).turn = 30.0 * frame;
        s.p.state(&text).text = texts[frame];
        if (frame == 3) /* the bug's bitmap replaced by a larger one */
            bug = make_bitmap(15, 20, white);
        const RenderImage &img = kept.plot(&s.p.root.header, s.p.scene);
        EXPECT_EQ(img.pixels, s.p.plot().pixels) << "frame " << frame;
    }
}

/* A root bitmap of another size under elements that stay as they were:
** each is drawn again whole, to the new edges (the smallest root first,
** so that a drawing still clipped to it would fall short). */
TEST(RenderTree, KeptRendererFollowsTheRootToAnotherSize)
{
    BarSprite s(0, -0.25, 30, -1.0);
    HostBitmap bug = make_bitmap(15, 8, magenta);
    s.p.child<NeedleElement>(ELEMENT_NEEDLE, {&bug}, 118, 126, 7, -74);
    PanelRenderer kept;
    for (int side : {140, 300, 238, 238}) {
        s.p.background = make_bitmap(side, side - 1, ground);
        const RenderImage &img = kept.plot(&s.p.root.header, s.p.scene);
        EXPECT_EQ(img.pixels, s.p.plot().pixels) << side;
    }
}

/* A card that turns in a round window where the HSI's lies: the ground
** that the kept renderer's tests lay other elements over. */
struct CardPanel {
    Panel p;
    HostBitmap card = make_bitmap(150, 150, 0, [](int x, int y, uint32_t) { return rgb(20 + x, 40 + y, 90); });
    HostBitmap round = make_bitmap(
        150, 150, 0, [](int x, int y, uint32_t) { return std::hypot(x - 74.5, y - 74.5) <= 74 ? rgb(1, 1, 1) : 0u; });
    SpriteElement &rose = p.child<SpriteElement>(ELEMENT_SPRITE, {&card, &round}, 44, 52, 118, 126);
};

/* Under a still overlay with a round hole (drawn once onto the ground and
** then only again where the elements below it drew): a turning card in a
** round window under the overlay's rim and a mark across it, a sprite
** whose chequered window has too many runs to keep, a needle and an icon
** below, a needle above; the overlay still (long enough to be laid on
** the ground), moved, replaced, and still again. */
TEST(RenderTree, KeptRendererUnderAStillOverlayDrawsAsAFreshOne)
{
    CardPanel c;
    Panel &p = c.p;
    SpriteElement &rose = c.rose;
    HostBitmap bar = make_bitmap(8, 200, white);
    HostBitmap speckle = make_bitmap(200, 200, 0, [](int x, int y, uint32_t) { return (x + y) % 2 ? white : 0u; });
    auto &side = p.child<SpriteElement>(ELEMENT_SPRITE, {&bar, &speckle}, 19, 26, 118, 126);
    for (SpriteElement *s : {&rose, &side}) {
        s->rot.scale = 1.0;
        s->texture_scale_x = s->texture_scale_y = 1.0f;
    }
    HostBitmap hand = make_bitmap(5, 70, magenta);
    auto &low = p.child<NeedleElement>(ELEMENT_NEEDLE, {&hand}, 118, 126, 2, 0);
    HostBitmap lamps[2] = {make_bitmap(20, 20, white), make_bitmap(20, 20, magenta)};
    auto &icon = p.child<IconElement>(ELEMENT_ICON, {&lamps[0], &lamps[1]}, 10, 200);
    auto holed = [](uint32_t colour, int mark_x) {
        return make_bitmap(238, 239, colour, [=](int x, int y, uint32_t c) {
            return std::hypot(x - 118.5, y - 126.5) >= 73 || (x == mark_x && y < 90) ? c : 0u;
        });
    };
    HostBitmap frame = holed(rgb(90, 90, 120), 118);
    auto &overlay = p.child<SliderElement>(ELEMENT_SLIDER, {&frame}, 0, 0);
    overlay.scale_y = 1.0;
    HostBitmap bug = make_bitmap(15, 8, rgb(0, 200, 0));
    auto &high = p.child<NeedleElement>(ELEMENT_NEEDLE, {&bug}, 118, 126, 7, -74);
    PanelRenderer kept;
    for (int f = 0; f < 14; f++) {
        p.state(&rose).turn = 13.0 * f;
        p.state(&side).turn = 20.0 * f;
        p.state(&low).value = 40.0 * f;
        p.state(&icon).value = f % 2;
        p.state(&high).value = 300.0 - 25.0 * f;
        if (f == 6)
            p.state(&overlay).shift_y = 3;
        if (f == 7)
            frame = holed(rgb(120, 60, 60), 100);
        const RenderImage &img = kept.plot(&p.root.header, p.scene);
        EXPECT_EQ(img.pixels, p.plot().pixels) << "frame " << f;
    }
}

/* Still sampled drawings over a turning card, kept and laid again over
** it while the card changes beneath them: a needle at an odd angle
** (partial edges), a windowed sprite reduced two levels, a needle past
** the image's edge, and one that stands, moves and stands again (its
** samples dropped and kept anew); smooth and nearest, on both SIMD paths,
** each frame against a fresh full drawing. */
TEST(RenderTree, KeptRendererLaysStillDrawingsOverAMovingOneAsAFreshOne)
{
    CardPanel c;
    Panel &p = c.p;
    SpriteElement &rose = c.rose;
    HostBitmap hand = make_bitmap(9, 90, 0, [](int x, int y, uint32_t) { return (x + y) % 5 ? rgb(250, 200, 0) : 0u; });
    auto &pointer = p.child<NeedleElement>(ELEMENT_NEEDLE, {&hand}, 118, 126, 4, 80);
    HostBitmap dots = make_bitmap(120, 120, 0, [](int x, int y, uint32_t) { return (x / 6 + y / 6) % 3 ? white : 0u; });
    HostBitmap slot = make_bitmap(60, 40, rgb(1, 1, 1));
    auto &gauge = p.child<SpriteElement>(ELEMENT_SPRITE, {&dots, &slot}, 90, 100, 118, 126);
    auto &edge = p.child<NeedleElement>(ELEMENT_NEEDLE, {&hand}, 230, 20, 4, 10);
    HostBitmap bug = make_bitmap(15, 8, magenta);
    auto &mover = p.child<NeedleElement>(ELEMENT_NEEDLE, {&bug}, 118, 126, 7, -60);
    rose.rot.scale = gauge.rot.scale = 1.0;
    rose.texture_scale_x = rose.texture_scale_y = 1.0f;
    gauge.texture_scale_x = gauge.texture_scale_y = 4.0f;
    for (bool wide : {true, false})
        for (bool smooth : {true, false}) {
            SCOPED_TRACE(std::string(wide ? "wide" : "fallback") + (smooth ? ", smooth" : ", nearest"));
            set_sampler_wide(wide);
            PanelRenderer kept;
            kept.set_smoothing(smooth);
            p.state(&pointer).value = 37.3;
            p.state(&gauge).turn = 11.0;
            p.state(&edge).value = 200.0;
            for (int f = 0; f < 16; f++) {
                p.state(&rose).turn = 7.7 * f;
                p.state(&mover).value = f < 8 ? 20.0 : f < 10 ? 20.0 + 33.0 * f : 350.0;
                const RenderImage &img = kept.plot(&p.root.header, p.scene);
                PanelRenderer fresh;
                fresh.set_smoothing(smooth);
                EXPECT_EQ(img.pixels, fresh.plot(&p.root.header, p.scene).pixels) << "frame " << f;
            }
        }
    set_sampler_wide(true);
}

TEST(RenderTree, ValuesThatAreNotNumbersDrawNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf}) {
        BarSprite s(bad, -0.25, 0, -1.0);
        HostBitmap bug = make_bitmap(15, 8, magenta);
        auto &needle = s.p.child<NeedleElement>(ELEMENT_NEEDLE, {&bug}, 118, 126, 7, -74);
        s.p.state(&needle).value = bad;
        HostBitmap tri = make_bitmap(16, 13, magenta);
        auto &slider = s.p.child<SliderElement>(ELEMENT_SLIDER, {&tri}, 196, 118);
        slider.scale_y = 0.4;
        s.p.state(&slider).shift_y = bad;
        /* A child of them all is still drawn. */
        HostBitmap sq = make_bitmap(4, 4, white);
        s.p.child<StaticImageElement>(ELEMENT_STATIC_IMAGE, {&sq}, 0, 0, 0, 0, &slider);
        RenderImage img = s.p.plot();
        EXPECT_EQ(measure(img, colour_not(ground)).count, 16) << bad;
    }
}
