/* hsi_art.cpp: the HSI gauge's fifteen bitmaps.
**
** Pixel indices run from the top-left, both ends inclusive.  Continuous
** coordinates (discs, lines, polygons) put pixel i's centre at i + 0.5, so
** a disc centred on 75.0 with radius 75 covers pixels 0 to 149.  Pure
** black is see-through in every bitmap but the background; the display
** face is (16,16,16), never black.
*/
#include "art_pieces.h"

#include <cmath>
#include <utility>
#include <vector>

static const Rgb BLACK = {0, 0, 0};
static const Rgb FACE = {16, 16, 16};
static const Rgb WHITE = {247, 247, 247};
static const Rgb MAGENTA = {255, 0, 255};
static const Rgb CYAN = {0, 255, 255};
static const Rgb MASK = {1, 1, 1};
static const Rgb PURPLE_FACE = {22, 10, 30};
static const Rgb BEZEL = {112, 112, 116};
static const Rgb BEZEL_LIGHT = {168, 168, 172};
static const Rgb BEZEL_DARK = {64, 64, 68};
static const Rgb SCREW = {150, 150, 154};
static const Rgb SCREW_SLOT = {40, 40, 44};

static const double PI = 3.14159265358979323846;

/* ---------------------------------------------------------------------
** The compass card's digits: a stroke font in a box 4 wide and 6 high, y
** downward, drawn with round-capped strokes so that the labels read as
** digits at half size and at any turn.  Each stroke is a line from (a, b)
** to (c, d), or an elliptic arc about (a, b) with radii c and d from angle
** e to angle f in degrees (0 to the right, 90 downward, so increasing
** angles run clockwise on the card).
*/
struct GlyphStroke {
    char kind; /* 'L' line, 'A' arc, 0 no stroke */
    double a, b, c, d, e, f;
};

struct StrokeGlyph {
    char digit;
    GlyphStroke strokes[4];
};

// clang-format off
#define LINE(x0, y0, x1, y1) {'L', x0, y0, x1, y1, 0, 0}
#define ARC(cx, cy, rx, ry, from, to) {'A', cx, cy, rx, ry, from, to}
static const StrokeGlyph stroke_digits[] = {
    /* digit  strokes */
    {'0', {ARC(2.0, 3.0, 2.0, 3.0, 0, 360)}},
    {'1', {LINE(2.2, 0.0, 2.2, 6.0), LINE(2.2, 0.0, 0.7, 1.3)}},
    {'2', {ARC(2.0, 1.9, 1.95, 1.9, 195, 380), LINE(3.83, 2.55, 0.0, 6.0), LINE(0.0, 6.0, 4.0, 6.0)}},
    {'3', {ARC(2.0, 1.5, 1.8, 1.5, 200, 450), ARC(2.0, 4.5, 2.0, 1.5, 270, 520)}},
    {'4', {LINE(3.0, 6.0, 3.0, 0.0), LINE(3.0, 0.0, 0.0, 4.2), LINE(0.0, 4.2, 4.0, 4.2)}},
    {'5', {LINE(3.8, 0.0, 0.6, 0.0), LINE(0.6, 0.0, 0.71, 2.65), ARC(2.0, 4.1, 2.0, 1.9, 230, 500)}},
    {'6', {ARC(2.0, 4.1, 2.0, 1.9, 0, 360), ARC(4.0, 4.1, 4.0, 4.1, 180, 255)}},
    {'7', {LINE(0.0, 0.0, 4.0, 0.0), LINE(4.0, 0.0, 1.4, 6.0)}},
    {'8', {ARC(2.0, 1.45, 1.7, 1.45, 0, 360), ARC(2.0, 4.45, 2.0, 1.55, 0, 360)}},
    {'9', {ARC(2.0, 1.9, 2.0, 1.9, 0, 360), ARC(0.0, 1.9, 4.0, 4.1, 0, 75)}},
};
#undef LINE
#undef ARC
// clang-format on

/* The points of one stroke in glyph units; arcs in steps of at most 6 degrees. */
static std::vector<std::pair<double, double>> stroke_points(const GlyphStroke &s)
{
    std::vector<std::pair<double, double>> points;
    if (s.kind == 'L') {
        points.push_back({s.a, s.b});
        points.push_back({s.c, s.d});
    } else if (s.kind == 'A') {
        int steps = (int)std::ceil(std::fabs(s.f - s.e) / 6.0);
        for (int i = 0; i <= steps; i++) {
            double deg = s.e + (s.f - s.e) * i / steps;
            points.push_back({s.a + s.c * std::cos(deg * PI / 180.0), s.b + s.d * std::sin(deg * PI / 180.0)});
        }
    }
    return points;
}

/* Draws text centred on (cx, cy), turned clockwise by turn radians, so
** that its top faces away from the card's centre when turn is the
** label's own angle; unit is the size of one glyph-box unit in pixels. */
static void draw_turned_text(Canvas &c, const char *text, double cx, double cy, double turn, double unit, double stroke,
                             Rgb colour)
{
    const double advance = 5.3; /* glyph width 4 plus the gap, in units */
    int n = 0;
    while (text[n])
        n++;
    double left = -(advance * n - (advance - 4.0)) / 2.0;
    double cs = std::cos(turn), sn = std::sin(turn);
    auto place = [&](double u, double v) {
        double x = u * unit, y = v * unit;
        return std::make_pair(cx + x * cs - y * sn, cy + x * sn + y * cs);
    };
    for (int k = 0; k < n; k++)
        for (const StrokeGlyph &g : stroke_digits) {
            if (g.digit != text[k])
                continue;
            double u0 = left + advance * k;
            for (const GlyphStroke &s : g.strokes) {
                std::vector<std::pair<double, double>> points = stroke_points(s);
                for (size_t i = 1; i < points.size(); i++) {
                    auto a = place(u0 + points[i - 1].first, points[i - 1].second - 3.0);
                    auto b = place(u0 + points[i].first, points[i].second - 3.0);
                    c.line(a.first, a.second, b.first, b.second, stroke, colour);
                }
            }
        }
}

/* A radial mark from radius r0 to r1 about (cx, cy) at clockwise angle deg
** from the top. */
static void radial_mark(Canvas &c, double cx, double cy, double deg, double r0, double r1, double width, Rgb colour)
{
    double a = deg * PI / 180.0;
    double s = std::sin(a), k = std::cos(a);
    c.line(cx + r0 * s, cy - r0 * k, cx + r1 * s, cy - r1 * k, width, colour);
}

/* The window masks of the three sprites: a disc touching all four sides. */
static Canvas window_mask(void)
{
    Canvas m(150, 150, BLACK);
    m.fill_disc(75.0, 75.0, 75.0, MASK);
    return m;
}

/* ---------------------------------------------------------------------
** 0x1000: the instrument frame.  Row 0 and the four outermost columns on
** each side stay black; a grey bevelled bezel with a screw in each top
** corner surrounds the dark purple face that shows around the overlay.
*/
static Canvas background(void)
{
    Canvas c(238, 239, BLACK);
    c.fill_rect(4, 1, 233, 238, BEZEL);
    c.hline(4, 233, 1, BEZEL_LIGHT);
    c.vline(4, 1, 238, BEZEL_LIGHT);
    c.vline(233, 1, 238, BEZEL_DARK);
    c.fill_rect(11, 13, 226, 238, PURPLE_FACE);
    c.hline(11, 226, 12, BEZEL_DARK);
    c.vline(10, 12, 238, BEZEL_DARK);
    c.vline(227, 12, 238, BEZEL_LIGHT);
    for (double x : {8.5, 229.5}) {
        c.fill_disc(x, 7.0, 4.0, SCREW);
        c.line(x - 2.5, 7.0 + 2.5, x + 2.5, 7.0 - 2.5, 1.2, SCREW_SLOT);
    }
    return c;
}

/* ---------------------------------------------------------------------
** 0x1100: the compass card, 299 x 299, shown at half size.  Marks every
** 5 degrees (longer every 10) at the rim, labels every 30 degrees in tens
** of degrees, their tops outward, 0 at the top.
*/
static Canvas compass_card(void)
{
    Canvas c(299, 299, FACE);
    const double centre = 149.5, rim = 148.0;
    for (int deg = 0; deg < 360; deg += 5) {
        bool long_mark = deg % 10 == 0;
        radial_mark(c, centre, centre, deg, rim - (long_mark ? 22.0 : 12.0), rim, long_mark ? 3.4 : 2.6, WHITE);
    }
    static const char *const labels[] = {"0", "3", "6", "9", "12", "15", "18", "21", "24", "27", "30", "33"};
    const double label_radius = 108.0;
    for (int i = 0; i < 12; i++) {
        double a = i * 30.0 * PI / 180.0;
        double cx = centre + label_radius * std::sin(a), cy = centre - label_radius * std::cos(a);
        draw_turned_text(c, labels[i], cx, cy, a, 4.2, 3.8, WHITE);
    }
    return c;
}

/* ---------------------------------------------------------------------
** 0x1200: the overlay, 212 x 224 at gauge (13,15).  Its window (x 31 to
** 180, y 35 to 184) is centred on (106.0, 110.0) in continuous terms,
** gauge pixel (118.5, 124.5).
*/
static Canvas rose_overlay(void)
{
    Canvas c(212, 224, FACE);
    const double wx = 106.0, wy = 110.0, window_radius = 75.0;
    c.fill_disc(wx, wy, window_radius, BLACK);

    /* 45-degree cut-offs in both top corners. */
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12 - y; x++) {
            c.set(x, y, BLACK);
            c.set(211 - x, y, BLACK);
        }

    /* Lubber box: a two-pixel outline around the heading readout, x 86 to
    ** 125 and y 3 to 26, with a pointer below it whose two-pixel tip at
    ** row 34 sits just above the window's top row, on its centre line. */
    c.outline_rect(86, 3, 125, 26, WHITE);
    c.outline_rect(87, 4, 124, 25, WHITE);
    for (int y = 27; y <= 34; y++) {
        int half = 34 - y;
        c.hline(105 - half, 106 + half, y, WHITE);
    }

    /* Marks outside the window; none at 3 o'clock, where the glideslope
    ** scale sits, and none at the top, where the lubber box is. */
    for (double deg : {45.0, 135.0, 180.0, 225.0, 270.0, 315.0})
        radial_mark(c, wx, wy, deg, window_radius + 2.0, window_radius + 12.0, 2.6, WHITE);

    /* Aircraft symbol: fuselage, wings and tailplane about the centre. */
    c.fill_rect(105, 98, 106, 122, WHITE);
    c.fill_rect(93, 106, 118, 107, WHITE);
    c.fill_rect(100, 119, 111, 120, WHITE);
    return c;
}

/* ---------------------------------------------------------------------
** Needles.  Each is drawn with the host turning it about its pivot; the
** pivot is given beside each.
*/

/* 0x1300, 13 x 146, pivot (6,73): cyan head in rows 0 to 17, forked tail
** in rows 129 to 145, nothing between. */
static Canvas bearing_pointer(void)
{
    Canvas c(13, 146, BLACK);
    for (int y = 0; y <= 9; y++) {
        int half = (y * 6 + 4) / 9;
        c.hline(6 - half, 6 + half, y, CYAN);
    }
    c.fill_rect(5, 10, 7, 17, CYAN);
    c.fill_rect(5, 129, 7, 137, CYAN);
    for (int y = 138; y <= 145; y++) {
        int spread = 1 + (y - 138) * 5 / 7; /* 1 at row 138, 6 at row 145 */
        c.set(6 - spread + 1, y, CYAN);
        c.set(6 - spread, y, CYAN);
        c.set(6 + spread - 1, y, CYAN);
        c.set(6 + spread, y, CYAN);
    }
    return c;
}

/* 0x1400, 15 x 8, pivot (7,-74): two magenta boxes sharing column 7. */
static Canvas heading_bug(void)
{
    Canvas c(15, 8, BLACK);
    c.outline_rect(0, 0, 7, 7, MAGENTA);
    c.outline_rect(7, 0, 14, 7, MAGENTA);
    return c;
}

/* 0x1500, 75 x 132, pivot (37,66): head with crossbar in rows 0 to 31,
** tail in rows 102 to 131, deviation dots on row 66 at x 3, 19, 55, 71. */
static Canvas course_pointer(void)
{
    Canvas c(75, 132, BLACK);
    for (int y = 0; y <= 12; y++) {
        int half = y / 2;
        c.hline(37 - half, 37 + half, y, WHITE);
    }
    c.fill_rect(36, 13, 38, 31, WHITE);
    c.fill_rect(27, 19, 47, 21, WHITE);
    c.fill_rect(36, 102, 38, 131, WHITE);
    for (int x : {3, 19, 55, 71})
        c.fill_disc(x + 0.5, 66.5, 2.6, WHITE);
    return c;
}

/* 0x1600, 17 x 9, pivot (8,-15): a filled triangle pointing down, its
** tip at (8,8). */
static Canvas to_from_triangle(void)
{
    Canvas c(17, 9, BLACK);
    for (int y = 0; y <= 8; y++)
        c.hline(y, 16 - y, y, WHITE);
    return c;
}

/* 0x2200, 5 x 28, pivot (2,15): shaft down column 2, head in rows 21 to
** 27 with its tip at the bottom. */
static Canvas wind_arrow(void)
{
    Canvas c(5, 28, BLACK);
    c.vline(2, 0, 20, WHITE);
    static const int head_half[7] = {2, 2, 1, 1, 1, 0, 0}; /* rows 21 to 27 */
    for (int y = 21; y <= 27; y++)
        c.hline(2 - head_half[y - 21], 2 + head_half[y - 21], y, WHITE);
    return c;
}

/* ---------------------------------------------------------------------
** Deviation bars: 150 x 150 textures, two-pixel outlines on black.
*/
static Canvas deviation_bar(int x0, int y0, int x1, int y1, Rgb colour)
{
    Canvas c(150, 150, BLACK);
    c.outline_rect(x0, y0, x1, y1, colour);
    c.outline_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, colour);
    return c;
}

/* ---------------------------------------------------------------------
** Glideslope.
*/

/* 0x2000, 16 x 13: magenta outline of a triangle pointing right, mirror
** symmetric about its centre row 6, tip at (15,6). */
static Canvas glideslope_pointer(void)
{
    Canvas c(16, 13, BLACK);
    c.vline(0, 0, 12, MAGENTA);
    for (int x = 0; x <= 15; x++) {
        int y = (x * 6 + 7) / 15;
        c.set(x, y, MAGENTA);
        c.set(x, 12 - y, MAGENTA);
    }
    return c;
}

/* 0x2100, 17 x 82 on the display face: dots centred on rows 4, 22, 59
** and 77 (column 8) and an outlined centre bar in rows 37 to 44. */
static Canvas glideslope_scale(void)
{
    Canvas c(17, 82, FACE);
    for (int row : {4, 22, 59, 77})
        c.fill_disc(8.5, row + 0.5, 3.1, WHITE);
    c.outline_rect(1, 37, 15, 44, WHITE);
    c.outline_rect(2, 38, 14, 43, WHITE);
    return c;
}

/* ---------------------------------------------------------------------
** The pieces, by resource id.
*/
void add_hsi_art(std::vector<ArtPiece> &pieces)
{
    pieces.push_back({"hsi/bitmaps/hsi_background.bmp", background(), 256});                         /* 0x1000 */
    pieces.push_back({"hsi/bitmaps/compass_card.bmp", compass_card(), 256});                         /* 0x1100 */
    pieces.push_back({"hsi/bitmaps/compass_card_window.bmp", window_mask(), 256});                   /* 0x1103 */
    pieces.push_back({"hsi/bitmaps/rose_overlay.bmp", rose_overlay(), 256});                         /* 0x1200 */
    pieces.push_back({"hsi/bitmaps/bearing_pointer.bmp", bearing_pointer(), 256});                   /* 0x1300 */
    pieces.push_back({"hsi/bitmaps/heading_bug.bmp", heading_bug(), 256});                           /* 0x1400 */
    pieces.push_back({"hsi/bitmaps/course_pointer.bmp", course_pointer(), 256});                     /* 0x1500 */
    pieces.push_back({"hsi/bitmaps/to_from_triangle.bmp", to_from_triangle(), 256});                 /* 0x1600 */
    pieces.push_back({"hsi/bitmaps/course_bar.bmp", deviation_bar(71, 41, 79, 107, WHITE), 256});    /* 0x1800 */
    pieces.push_back({"hsi/bitmaps/course_bar_window.bmp", window_mask(), 256});                     /* 0x1803 */
    pieces.push_back({"hsi/bitmaps/localizer_bar.bmp", deviation_bar(70, 42, 78, 108, MAGENTA), 3}); /* 0x1900 */
    pieces.push_back({"hsi/bitmaps/localizer_bar_window.bmp", window_mask(), 256});                  /* 0x1903 */
    pieces.push_back({"hsi/bitmaps/glideslope_pointer.bmp", glideslope_pointer(), 256});             /* 0x2000 */
    pieces.push_back({"hsi/bitmaps/glideslope_scale.bmp", glideslope_scale(), 256});                 /* 0x2100 */
    pieces.push_back({"hsi/bitmaps/wind_arrow.bmp", wind_arrow(), 256});                             /* 0x2200 */
}
