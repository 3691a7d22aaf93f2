/* panel_picture_test.cpp: window pictures of PanelView against the
** single-gauge renderer, in the test's own process: placement, scaling,
** clipping at the window's edge, placeholders, and a module of several
** gauges sharing its data. */
#include "panel_fixture.h"

#include "panel/window_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

static uint32_t pixel(const RenderImage &img, int x, int y)
{
    return img.pixels[(size_t)y * (size_t)img.width + (size_t)x];
}

/* Mean of one channel over a box of the image (clipped). */
static double mean_channel(const RenderImage &img, const PanelBox &b, int shift)
{
    double sum = 0;
    int n = 0;
    for (int y = std::max(b.y, 0); y < std::min(b.y + b.height, img.height); y++)
        for (int x = std::max(b.x, 0); x < std::min(b.x + b.width, img.width); x++, n++)
            sum += (pixel(img, x, y) >> shift) & 0xFF;
    return n ? sum / n : 0;
}

class TwoWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        strip = single_gauge_picture(build_dir() + "/qorvand.gau");
        hsi = single_gauge_picture(build_dir() + "/velkaro.gau");
        cfg = read_panel_cfg(cfg_file("two_windows.cfg"));
        view = std::make_unique<PanelView>(cfg, std::vector<int>{}, fixture_options());
        set_hsi_flight(view->vars());
        view->start();
        view->update();
    }
    const PanelPlacement &at(int window, int line)
    {
        return view->windows().at((size_t)window).placements.at((size_t)line);
    }

    RenderImage strip, hsi;
    PanelCfg cfg;
    std::unique_ptr<PanelView> view;
};

/* At its own pixel size a gauge is copied pixel for pixel, black left
** out; scaled, it is the renderer's sampling of the same picture; the
** part outside the window is cut off. */
TEST_F(TwoWindows, GaugesLieWhereTheLinesSayAsTheSingleGaugeRendererDrawsThem)
{
    const PanelWindowView &w = view->windows().at(0);
    RenderImage picture = view->picture(w);
    RenderImage background = read_bitmap_file(cfg_file("window_background.bmp"));
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, 150);

    /* gauge01: the strip at 141 pixels, its own width, at (4, 20). */
    const PanelPlacement &natural = at(0, 1);
    ASSERT_TRUE(natural.drawn());
    EXPECT_EQ(std::vector<int>({natural.box.x, natural.box.y, natural.box.width, natural.box.height}),
              std::vector<int>({4, 20, 141, 43}));
    for (int y = 0; y < 43; y++)
        for (int x = 0; x < 141; x++) {
            uint32_t own = pixel(strip, x, y);
            ASSERT_EQ(pixel(picture, 4 + x, 20 + y), own ? own : pixel(background, 4 + x, 20 + y)) << x << "," << y;
        }

    /* The whole window: background, then each gauge as drawn alone. */
    RenderImage expected = background;
    const RenderImage *pictures[] = {&strip, &strip, &hsi, &hsi};
    for (int k = 0; k < 4; k++) {
        const PanelBox &b = at(0, k).box;
        draw_image_in_box(expected, *pictures[k], b.x, b.y, b.width, b.height);
    }
    EXPECT_EQ(picture.pixels, expected.pixels);

    /* Default size: the strip's 40 mm on a window of 200 mm over 200
    ** pixels; the HSI squeezed to 120 x 60 and the one at the edge. */
    EXPECT_EQ(at(0, 0).box.width, 40);
    EXPECT_EQ(at(0, 0).box.height, 12);
    EXPECT_EQ(at(0, 2).box.width, 120);
    EXPECT_EQ(at(0, 2).box.height, 60);
    EXPECT_EQ(at(0, 3).box.height, 100);
    /* Scaled, the picture keeps its colours: means within a few levels. */
    PanelBox whole_hsi{0, 0, hsi.width, hsi.height};
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(mean_channel(picture, at(0, 2).box, shift), mean_channel(hsi, whole_hsi, shift), 6.0) << shift;
}

/* Lines that cannot be drawn are placeholders with their reason; the
** rest of the window is drawn all the same. */
TEST_F(TwoWindows, PlaceholdersSayWhyAndTheRestIsDrawn)
{
    const PanelWindowView &w = view->windows().at(1);
    EXPECT_EQ(w.background.width, 300); /* no file=: a ground of size_mm */
    EXPECT_EQ(w.background.height, 200);
    EXPECT_TRUE(at(1, 0).drawn());
    EXPECT_EQ(at(1, 0).box.width, 100);
    EXPECT_NE(at(1, 1).problem().find("module nothere.gau not found (looked in "), std::string::npos);
    EXPECT_NE(at(1, 2).problem().find("no gauge named velkarx in "), std::string::npos);
    EXPECT_NE(at(1, 2).problem().find("(it holds: velkaro)"), std::string::npos);
    EXPECT_EQ(at(1, 3).problem(), "two_windows.cfg:20: expected module!gauge, x, y[, w[, h]]");
    EXPECT_FALSE(at(1, 3).placed);
    EXPECT_EQ(at(1, 4).problem(), "two_windows.cfg:21: width is not a whole number from 1 to 100000: '0'");
    EXPECT_EQ(view->placeholder_count(), 4);

    RenderImage picture = view->picture(w);
    const PanelBox &missing = at(1, 1).box;
    EXPECT_EQ(std::vector<int>({missing.x, missing.y, missing.width, missing.height}),
              std::vector<int>({120, 10, 60, 30}));
    EXPECT_EQ(pixel(picture, 120, 10), PLACEHOLDER_COLOR);
    EXPECT_EQ(pixel(picture, 179, 39), PLACEHOLDER_COLOR);
    /* The placeholder at (200, 150) of a malformed width still has a frame. */
    EXPECT_EQ(pixel(picture, 200, 150), PLACEHOLDER_COLOR);
}

/* A module of three gauges, loaded once: its lamp sees all three
** installs; the broken gauge's install failure is its placeholder's
** reason; a click in window pixels goes to the gauge under it. */
TEST(PanelModules, GaugesOfOneModuleShareItAndClicksFindTheirGauge)
{
    PanelCfg cfg = read_panel_cfg(cfg_file("multi.cfg"));
    PanelView view(cfg, {0}, fixture_options());
    view.start();
    view.update();
    PanelWindowView &w = view.windows().at(0);
    ASSERT_EQ(w.placements.size(), 6u);
    EXPECT_TRUE(w.placements[0].drawn());
    EXPECT_TRUE(w.placements[1].drawn());
    EXPECT_TRUE(w.placements[2].drawn());
    EXPECT_FALSE(w.placements[3].drawn());
    EXPECT_NE(w.placements[3].problem().find("install routine: install_elements:"), std::string::npos)
        << w.placements[3].problem();
    EXPECT_NE(w.placements[3].problem().find("0x3000 not found"), std::string::npos);
    EXPECT_NE(w.placements[5].problem().find("not a gauge module: it exports no Linkage"), std::string::npos)
        << w.placements[5].problem();
    /* A line without !gauge takes the module's first gauge: the same one. */
    EXPECT_EQ(w.placements[4].instrument, w.placements[0].instrument);
    EXPECT_EQ(view.instruments().size(), 3u);

    const uint32_t green = 0x0028DC28u, dark = 0x001E1E1Eu;
    RenderImage picture = view.picture(w);
    /* gauge04: the lamp at its own 40 x 20, its icon copied at (10, 5). */
    EXPECT_EQ(pixel(picture, 5 + 10, 30 + 5), green);
    /* gauge00: at its default 20 x 10 (size_mm 20 on 160 mm over 160
    ** pixels), window pixel (12, 9) samples the icon's inside only. */
    EXPECT_EQ(w.placements[0].box.width, 20);
    EXPECT_EQ(pixel(picture, 12, 9), green);

    int gx = -1, gy = -1;
    EXPECT_EQ(view.placement_at(w, 5 + 1, 5 + 1, &gx, &gy), &w.placements[0]);
    const PanelPlacement *bar = view.placement_at(w, 60 + 45, 40 + 30, &gx, &gy);
    ASSERT_EQ(bar, &w.placements[2]);
    EXPECT_EQ(gx, 30); /* 45 of 90 window pixels is 30 of the bar's 60 */
    EXPECT_EQ(gy, 20);
    EXPECT_EQ(view.placement_at(w, 150, 95, &gx, &gy), nullptr);
    ClickResult click = bar->instrument->session->click(gx, gy);
    EXPECT_EQ(click.row, 2) << click.outcome;
    view.update();
    EXPECT_EQ(pixel(view.picture(w), 5 + 10, 30 + 5), dark);
    view.kill();
}

/* With --smooth off a gauge shown at another size takes each window
** pixel from one pixel of its picture: no colour appears that neither the
** gauge's picture nor the background has. */
TEST_F(TwoWindows, UnsmoothedScalingShowsOnlyThePicturesOwnColours)
{
    set_render_smoothing(false);
    RenderImage picture = view->picture(view->windows().at(0));
    set_render_smoothing(true);
    RenderImage background = read_bitmap_file(cfg_file("window_background.bmp"));
    std::set<uint32_t> own(hsi.pixels.begin(), hsi.pixels.end());
    own.insert(background.pixels.begin(), background.pixels.end());
    const PanelBox &b = at(0, 2).box; /* the HSI squeezed to 120 x 60 */
    int foreign = 0;
    for (int y = b.y; y < b.y + b.height; y++)
        for (int x = b.x; x < b.x + b.width; x++)
            foreign += !own.count(pixel(picture, x, y));
    EXPECT_EQ(foreign, 0);
    /* Smoothed, the squeeze blends neighbours into new colours. */
    RenderImage smooth = view->picture(view->windows().at(0));
    int blended = 0;
    for (int y = b.y; y < b.y + b.height; y++)
        for (int x = b.x; x < b.x + b.width; x++)
            blended += !own.count(pixel(smooth, x, y));
    EXPECT_GT(blended, 100);
}
