/* panel_art.cpp: the sample panel's background, and the bitmaps of the
** panel preview's test fixtures (a module of three gauges and a window
** background).  Coordinates are pixels from the top-left, both ends
** inclusive.
*/
#include "art_pieces.h"

static const Rgb PANEL_GREY = {62, 66, 72};
static const Rgb PANEL_LIGHT = {98, 104, 112};
static const Rgb PANEL_DARK = {34, 36, 40};
static const Rgb SCREW = {140, 144, 150};

/* A recess for a gauge: dark inside, a shadow above and left, light below
** and right, as a panel cut-out looks under a light from the top. */
static void draw_recess(Canvas &c, int x0, int y0, int x1, int y1)
{
    c.fill_rect(x0, y0, x1, y1, PANEL_DARK);
    c.hline(x0 - 1, x1 + 1, y1 + 1, PANEL_LIGHT);
    c.vline(x1 + 1, y0 - 1, y1 + 1, PANEL_LIGHT);
}

/* The sample panel of scenarios/panel/: 420 x 300, a recess for the HSI
** at (20, 20) and one for the torque strip at (270, 236), four screws. */
static Canvas sample_panel(void)
{
    Canvas c(420, 300, PANEL_GREY);
    c.outline_rect(0, 0, 419, 299, PANEL_LIGHT);
    draw_recess(c, 16, 16, 261, 262);
    draw_recess(c, 266, 232, 414, 282);
    for (int k = 0; k < 4; k++) {
        double x = k % 2 ? 405.5 : 290.5, y = k / 2 ? 210.5 : 14.5;
        c.fill_disc(x, y, 4.5, SCREW);
        c.line(x - 3, y, x + 3, y, 1.2, PANEL_DARK);
    }
    return c;
}

/* The fixture module's bar: stripes of three colours, four pixels each,
** and a white diagonal, so that scaling shows in every direction. */
static Canvas fixture_bar(void)
{
    static const Rgb stripes[3] = {
        {200, 60,  40 },
        {40,  160, 200},
        {230, 210, 60 }
    };
    Canvas c(60, 30, stripes[0]);
    for (int x = 0; x < 60; x++)
        c.vline(x, 0, 29, stripes[(x / 4) % 3]);
    c.line(2, 2, 57, 27, 1.0, {255, 255, 255});
    return c;
}

void add_panel_art(std::vector<ArtPiece> &pieces)
{
    const std::string fixtures = "tests/host/panel/fixtures/bitmaps/";
    pieces.push_back({"scenarios/panel/panel_background.bmp", sample_panel(), 256});

    Canvas lamp_face(40, 20, {200, 40, 40});
    lamp_face.fill_rect(0, 0, 1, 1, {0, 0, 0}); /* black: transparent on the window */
    pieces.push_back({fixtures + "multi_lamp_face.bmp", lamp_face, 256});
    pieces.push_back({fixtures + "multi_lamp_dark.bmp", Canvas(20, 10, {30, 30, 30}), 256});
    pieces.push_back({fixtures + "multi_lamp_green.bmp", Canvas(20, 10, {40, 220, 40}), 256});
    pieces.push_back({fixtures + "multi_bar_face.bmp", fixture_bar(), 256});

    Canvas window(200, 150, {40, 60, 90});
    window.outline_rect(0, 0, 199, 149, {90, 110, 140});
    pieces.push_back({"tests/host/panel/cfg/window_background.bmp", window, 256});
}
