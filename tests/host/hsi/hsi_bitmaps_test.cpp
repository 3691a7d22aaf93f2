/* Tests of the bitmaps inside the built velkaro.gau, read back the way a
** host finds them: by resource id, language 1033, from the module loaded
** as a data file.  Checks sizes, colour tables and the pixel geometry that
** the records rely on (pivots, dot centres, bar columns, window, lubber
** box), and that pure black appears only where things are to show through.
*/
#include "build_paths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Exact colour, compared channel by channel. There is no inequality operator, so the tests negate
// an equality instead.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

// These compare exactly: MASK is one step from BLACK in each channel, yet must never count as
// black.
const Rgb BLACK = {0, 0, 0};
const Rgb FACE = {16, 16, 16};
const Rgb MASK = {1, 1, 1};
const Rgb MAGENTA = {255, 0, 255};
const Rgb CYAN = {0, 255, 255};

/* A bitmap resource as the host would read it. */
class ModuleBitmap {
public:
    // The header pointer belongs to the module, so the object is a cheap view that can be copied
    // freely but must not outlive FreeLibrary. If the id is not there, info_ stays null and only
    // found() may be called, since the other methods read through the pointer.
    ModuleBitmap(HMODULE module, int id)
    {
        HRSRC res = FindResourceExA(module, (LPCSTR)RT_BITMAP, MAKEINTRESOURCEA(id), 1033);
        if (!res)
            return;
        info_ = (const BITMAPINFOHEADER *)LockResource(LoadResource(module, res));
    }

    bool found() const { return info_ != nullptr; }
    int width() const { return info_->biWidth; }
    // A negative biHeight marks rows stored top first; the sign is an order, not a size.
    int height() const { return std::abs(info_->biHeight); }
    int bits() const { return info_->biBitCount; }
    // A biClrUsed of 0 stands for the full table, 1 << 8 = 256 entries at 8 bits. A shorter table
    // is stored short, so this count also decides where the pixels begin.
    int palette_entries() const { return info_->biClrUsed ? (int)info_->biClrUsed : 1 << info_->biBitCount; }

    // Reads one byte per pixel, so it holds for 8-bit bitmaps only. Row 0 is the top row whichever
    // way the rows are stored. Coordinates are not checked: callers keep them within width() and
    // height().
    Rgb at(int x, int y) const
    {
        const RGBQUAD *palette = (const RGBQUAD *)((const char *)info_ + info_->biSize);
        // The pixels follow the last palette entry directly. With the 3 entries of 0x1900, taking
        // 256 for granted would start 253 * 4 = 1012 bytes too late.
        const uint8_t *rows = (const uint8_t *)(palette + palette_entries());
        // Rows are padded to a multiple of 4 bytes: width 299 takes 300, width 13 takes 16.
        int stride = (width() + 3) & ~3;
        // With a positive height the bottom row comes first, so in a bitmap 239 high y = 0 is
        // stored row 238.
        int row = info_->biHeight > 0 ? height() - 1 - y : y;
        const RGBQUAD &q = palette[rows[row * stride + x]];
        return {q.rgbRed, q.rgbGreen, q.rgbBlue};
    }

    bool is(int x, int y, Rgb c) const { return at(x, y) == c; }
    bool black(int x, int y) const { return at(x, y) == BLACK; }

    /* Bounding box of the pixels of colour c within a region. */
    struct Box {
        // The starting values describe an empty box: when no pixel matches, x1 and y1 stay -1,
        // which the tests use as the sign of a colour being absent.
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    };
    // Both corners are inclusive. The region is clipped to the bitmap first, so a caller may ask
    // for a margin that runs over an edge without at() reading outside the pixels.
    Box box_of(Rgb c, int rx0, int ry0, int rx1, int ry1) const
    {
        Box b;
        rx0 = std::max(rx0, 0), ry0 = std::max(ry0, 0);
        rx1 = std::min(rx1, width() - 1), ry1 = std::min(ry1, height() - 1);
        for (int y = ry0; y <= ry1; y++)
            for (int x = rx0; x <= rx1; x++)
                if (at(x, y) == c) {
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                }
        return b;
    }
    Box box_of(Rgb c) const { return box_of(c, 0, 0, width() - 1, height() - 1); }

    // Compares pairs outward from the axis and stops where the nearer side ends. All columns are
    // covered only when the axis is the middle of an odd width, such as 6 of 13 or 37 of 75.
    bool mirror_about_column(int axis) const
    {
        for (int y = 0; y < height(); y++)
            for (int d = 1; axis - d >= 0 && axis + d < width(); d++)
                if (!(at(axis - d, y) == at(axis + d, y)))
                    return false;
        return true;
    }

    /* Only the listed colours appear. */
    bool only(std::initializer_list<Rgb> colours) const
    {
        // Every pixel must match one of the colours, but a listed colour need not occur.
        for (int y = 0; y < height(); y++)
            for (int x = 0; x < width(); x++) {
                bool ok = false;
                for (const Rgb &c : colours)
                    ok = ok || at(x, y) == c;
                if (!ok)
                    return false;
            }
        return true;
    }

private:
    const BITMAPINFOHEADER *info_ = nullptr;
};

class HsiBitmaps : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string path = module_path("velkaro");
        module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite()
    {
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }
    void SetUp() override { ASSERT_NE(module, nullptr) << "velkaro.gau not found under GAUGE_BUILD_DIR"; }

    static ModuleBitmap bitmap(int id) { return ModuleBitmap(module, id); }

    static HMODULE module;
};

HMODULE HsiBitmaps::module = nullptr;

TEST_F(HsiBitmaps, SizesAndColourTables)
{
    struct Row {
        int id, width, height, palette;
    } rows[] = {
        /*   id   width height palette */
        {0x1000, 238, 239, 256},
        {0x1100, 299, 299, 256},
        {0x1103, 150, 150, 256},
        {0x1200, 212, 224, 256},
        {0x1300, 13,  146, 256},
        {0x1400, 15,  8,   256},
        {0x1500, 75,  132, 256},
        {0x1600, 17,  9,   256},
        {0x1800, 150, 150, 256},
        {0x1803, 150, 150, 256},
        {0x1900, 150, 150, 3  },
        {0x1903, 150, 150, 256},
        {0x2000, 16,  13,  256},
        {0x2100, 17,  82,  256},
        {0x2200, 5,   28,  256},
    };
    for (const Row &r : rows) {
        ModuleBitmap b = bitmap(r.id);
        // This has to stop the test, because the size checks below would read through a null
        // header.
        ASSERT_TRUE(b.found()) << std::hex << "0x" << r.id;
        EXPECT_EQ(b.width(), r.width) << std::hex << "0x" << r.id;
        EXPECT_EQ(b.height(), r.height) << std::hex << "0x" << r.id;
        EXPECT_EQ(b.bits(), 8) << std::hex << "0x" << r.id;
        EXPECT_EQ(b.palette_entries(), r.palette) << std::hex << "0x" << r.id;
    }
}

TEST_F(HsiBitmaps, BackgroundIsBlackOnlyInTheTopRowAndOuterColumns)
{
    ModuleBitmap b = bitmap(0x1000);
    for (int y = 0; y < b.height(); y++)
        for (int x = 0; x < b.width(); x++) {
            // Black columns are 0 to 3 and 234 to 237 at width 238. The test is an equality, so
            // black inside the face fails just as a coloured edge pixel does.
            bool edge = y == 0 || x < 4 || x >= b.width() - 4;
            ASSERT_EQ(b.black(x, y), edge) << x << "," << y;
        }
    Rgb face = b.at(118, 230); /* below the overlay's window, beside nothing */
    EXPECT_TRUE(face.r > face.g && face.b > face.g && face.r < 48 && face.b < 48) << "very dark purple face";
}

/* The three sprite windows: a disc of (1,1,1) touching all four sides. */
TEST_F(HsiBitmaps, WindowMasksAreDiscsTouchingEverySide)
{
    for (int id : {0x1103, 0x1803, 0x1903}) {
        ModuleBitmap m = bitmap(id);
        EXPECT_TRUE(m.only({BLACK, MASK})) << std::hex << id;
        // Touching all four sides means the box is the full 0 to 149 both ways.
        ModuleBitmap::Box box = m.box_of(MASK);
        EXPECT_EQ(box.x0, 0);
        EXPECT_EQ(box.y0, 0);
        EXPECT_EQ(box.x1, 149);
        EXPECT_EQ(box.y1, 149);
        EXPECT_TRUE(m.black(0, 0) && m.black(149, 0) && m.black(0, 149) && m.black(149, 149));
        EXPECT_TRUE(m.is(75, 75, MASK));
        // The width is even, so the centre lies between columns 74 and 75 and x pairs with 149 -
        // x. mirror_about_column needs a middle column and cannot check this.
        for (int y = 0; y < 150; y++)
            for (int x = 0; x < 150; x++)
                ASSERT_TRUE(m.at(x, y) == m.at(149 - x, y) && m.at(x, y) == m.at(x, 149 - y))
                    << "symmetric about the centre at 74.5: " << x << "," << y;
    }
}

/* The card has no see-through pixel; marks every 5 degrees reach in from
** the rim, the 10-degree ones further. */
TEST_F(HsiBitmaps, CompassCardMarksAndLabels)
{
    ModuleBitmap c = bitmap(0x1100);
    ModuleBitmap::Box black = c.box_of(BLACK);
    EXPECT_EQ(black.x1, -1) << "no pure black on the card";
    EXPECT_TRUE(c.is(149, 149, FACE));
    // Degrees run clockwise from the top, hence sine for x and a subtracted cosine for y, which
    // grows downward. 149.5 is the middle of pixel 149, the centre of 299. At 90 degrees and
    // radius 141, x is floor(290.5) = 290 and y is 149.
    auto at_polar = [&](double deg, double radius) {
        double a = deg * 3.14159265358979 / 180.0;
        return c.at((int)std::floor(149.5 + radius * std::sin(a)), (int)std::floor(149.5 - radius * std::cos(a)));
    };
    for (int deg = 0; deg < 360; deg += 5) {
        EXPECT_FALSE(at_polar(deg, 141.0) == FACE) << deg << " degrees: mark at the rim";
        EXPECT_TRUE(at_polar(deg + 2.5, 141.0) == FACE) << deg + 2.5 << " degrees: gap between marks";
        // Radius 130 tells the two lengths apart: 10-degree marks still have ink there, 5-degree
        // marks have already ended.
        bool long_mark = deg % 10 == 0;
        EXPECT_EQ(!(at_polar(deg, 130.0) == FACE), long_mark) << deg << " degrees at radius 130";
    }
    /* A label every 30 degrees, nothing between them at that radius. */
    auto label_ink = [&](double deg, double half_span) {
        // Counts samples, not pixels: at radius 96 half a degree is about 0.84 pixel, so one pixel
        // may count twice. A half span of 8 gives 25 radii by 33 angles, 825 samples.
        int ink = 0;
        for (double r = 96.0; r <= 120.0; r += 1.0)
            for (double d = -half_span; d <= half_span; d += 0.5)
                ink += at_polar(deg + d, r) == FACE ? 0 : 1;
        return ink;
    };
    for (int deg = 0; deg < 360; deg += 30) {
        // The threshold shows that something is drawn here; it does not check which characters.
        EXPECT_GT(label_ink(deg, 8.0), 20) << "label at " << deg;
        EXPECT_EQ(label_ink(deg + 15, 2.0), 0) << "between labels at " << deg + 15;
    }
}

TEST_F(HsiBitmaps, OverlayWindowLubberBoxAndMarks)
{
    ModuleBitmap o = bitmap(0x1200);
    /* Window x 31 to 180, y 35 to 184, black except the aircraft symbol. */
    EXPECT_TRUE(o.black(31, 109) && o.black(180, 109) && !o.black(30, 109) && !o.black(181, 109));
    EXPECT_TRUE(o.black(105, 35) && o.black(106, 184) && !o.black(106, 185));
    for (int y = 0; y < o.height(); y++)
        for (int x = 0; x < o.width(); x++) {
            // The 0.5 moves to the pixel's middle, as the window's centre (106, 110) is a corner
            // between pixels. At row 109, column 31 gives dx = -74.5 and is inside radius 75;
            // column 30 gives -75.5 and is outside.
            double dx = x + 0.5 - 106.0, dy = y + 0.5 - 110.0;
            bool in_window = dx * dx + dy * dy <= 75.0 * 75.0;
            // The two top corners are cut diagonally: in row 0, columns 0 to 11 and 200 to 211 are
            // black.
            bool in_cut = x + y < 12 || (211 - x) + y < 12;
            // Pixels inside the window are left out because the aircraft symbol covers some of
            // them.
            if (!in_window) {
                ASSERT_EQ(o.black(x, y), in_cut) << x << "," << y;
            }
        }
    /* Lubber box, pointing down to the window's top at its centre line. */
    ModuleBitmap::Box lubber = o.box_of(o.at(86, 3), 60, 0, 150, 34);
    EXPECT_EQ(lubber.x0, 86);
    EXPECT_EQ(lubber.x1, 125);
    EXPECT_EQ(lubber.y0, 3);
    EXPECT_EQ(lubber.y1, 34);
    // The tip is two pixels wide, columns 105 and 106, since the centre line of an even width of
    // 212 runs between them. Row 34 is the last row above the window.
    EXPECT_FALSE(o.black(105, 34) || o.is(105, 34, FACE));
    EXPECT_FALSE(o.black(106, 34) || o.is(106, 34, FACE));
    EXPECT_TRUE(o.is(104, 34, FACE) && o.is(107, 34, FACE));
    /* Marks at 45, 135, 225, 315 degrees, 9 and 6 o'clock; none at 3. */
    auto mark_at = [&](double deg) {
        // Same clockwise angles as on the card, at radius 82, which is 7 pixels outside the
        // window's edge.
        double a = deg * 3.14159265358979 / 180.0;
        int x = (int)std::floor(106.0 + 82.0 * std::sin(a)), y = (int)std::floor(110.0 - 82.0 * std::cos(a));
        return !o.is(x, y, FACE) && !o.black(x, y);
    };
    for (double deg : {45.0, 135.0, 180.0, 225.0, 270.0, 315.0})
        EXPECT_TRUE(mark_at(deg)) << deg;
    EXPECT_FALSE(mark_at(90.0));
    // Searches the whole right-hand strip for the lubber box's colour, so a mark slightly off the
    // sampled point is found too.
    EXPECT_EQ(o.box_of(o.at(86, 3), 182, 60, 211, 160).x1, -1) << "nothing white at 3 o'clock";
    /* Aircraft symbol at the window's centre. */
    EXPECT_FALSE(o.black(105, 109) || o.is(105, 109, FACE));
}

TEST_F(HsiBitmaps, BearingPointerHeadAndTailAboutItsPivot)
{
    ModuleBitmap p = bitmap(0x1300);
    EXPECT_TRUE(p.only({BLACK, CYAN}));
    EXPECT_EQ(p.box_of(CYAN, 0, 18, 12, 128).x1, -1) << "nothing between head and tail";
    // The two regions meet the empty rows 18 to 128 exactly, so the checks below fix where the
    // head ends and the tail begins.
    ModuleBitmap::Box head = p.box_of(CYAN, 0, 0, 12, 17), tail = p.box_of(CYAN, 0, 129, 12, 145);
    EXPECT_EQ(head.y0, 0);
    EXPECT_EQ(head.y1, 17);
    EXPECT_EQ(tail.y0, 129);
    EXPECT_EQ(tail.y1, 145);
    EXPECT_TRUE(p.is(6, 0, CYAN)) << "tip on the pivot's column";
    EXPECT_TRUE(p.mirror_about_column(6));
}

TEST_F(HsiBitmaps, HeadingBugTwoBoxesAboutItsPivotColumn)
{
    ModuleBitmap b = bitmap(0x1400);
    EXPECT_TRUE(b.only({BLACK, MAGENTA}));
    EXPECT_TRUE(b.mirror_about_column(7));
    ModuleBitmap::Box box = b.box_of(MAGENTA);
    // Magenta reaches all four sides, so no blank margin shifts the drawing against column 7.
    EXPECT_TRUE(box.x0 == 0 && box.x1 == 14 && box.y0 == 0 && box.y1 == 7);
}

TEST_F(HsiBitmaps, CoursePointerDotsAtEighteenAndThirtyFour)
{
    ModuleBitmap c = bitmap(0x1500);
    // The ink is sampled, not fixed, so its exact shade is free; the next check then allows no
    // second shade.
    Rgb white = c.at(37, 0);
    EXPECT_TRUE(c.only({BLACK, white}));
    EXPECT_TRUE(c.mirror_about_column(37));
    // Columns 37 - 34, 37 - 18, 37 + 18 and 37 + 34.
    for (int x : {3, 19, 55, 71}) {
        EXPECT_TRUE(c.is(x, 66, white)) << x;
        // For the outer dots this reaches past the bitmap, to -3 and 77, and box_of clips it to 0
        // and 74.
        ModuleBitmap::Box dot = c.box_of(white, x - 6, 56, x + 6, 76);
        // Comparing the sum with twice the centre avoids rounding and leaves the dot's size free.
        // An empty box fails too, its sum being far too large.
        EXPECT_EQ(dot.x0 + dot.x1, 2 * x) << "dot centred on column " << x;
        EXPECT_EQ(dot.y0 + dot.y1, 2 * 66) << "dot centred on row 66, column " << x;
    }
    EXPECT_EQ(c.box_of(white, 24, 32, 50, 101).x1, -1) << "empty middle";
    EXPECT_EQ(c.box_of(white, 0, 0, 74, 31).y0, 0);
    EXPECT_EQ(c.box_of(white, 0, 0, 74, 31).y1, 31);
    EXPECT_EQ(c.box_of(white, 0, 102, 74, 131).y0, 102);
    EXPECT_EQ(c.box_of(white, 0, 102, 74, 131).y1, 131);
}

TEST_F(HsiBitmaps, ToFromTriangleFilledAndPointingDown)
{
    ModuleBitmap t = bitmap(0x1600);
    Rgb white = t.at(8, 0);
    // Guards the checks below, which would mean little if the sampled colour were the background.
    EXPECT_FALSE(white == BLACK);
    EXPECT_TRUE(t.mirror_about_column(8));
    for (int x = 0; x < 17; x++)
        EXPECT_TRUE(t.is(x, 0, white)) << "full top row at " << x;
    EXPECT_TRUE(t.is(8, 8, white) && t.black(7, 8) && t.black(9, 8)) << "tip at the bottom";
}

TEST_F(HsiBitmaps, DeviationBarsOutlinedAtTheirColumns)
{
    // Both bars are 9 by 67 pixels, the second one column left and one row down from the first.
    struct Row {
        int id, x0, y0, x1, y1;
        bool magenta;
    } rows[] = {
        /*   id    x0  y0  x1   y1  magenta */
        {0x1800, 71, 41, 79, 107, false},
        {0x1900, 70, 42, 78, 108, true },
    };
    for (const Row &r : rows) {
        ModuleBitmap b = bitmap(r.id);
        // Sampled at the expected corner, so a bar that has moved fails on its colour as well as
        // on its box.
        Rgb ink = b.at(r.x0, r.y0);
        EXPECT_TRUE(r.magenta ? ink == MAGENTA : ink.r > 200 && ink.g > 200 && ink.b > 200) << std::hex << r.id;
        EXPECT_TRUE(b.only({BLACK, ink}));
        ModuleBitmap::Box box = b.box_of(ink);
        EXPECT_EQ(box.x0, r.x0);
        EXPECT_EQ(box.y0, r.y0);
        EXPECT_EQ(box.x1, r.x1);
        EXPECT_EQ(box.y1, r.y1);
        // Gives (75, 74) for the first bar and (74, 75) for the second. A black centre with ink at
        // the middle of all four sides shows an outline.
        int cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        EXPECT_TRUE(b.black(cx, cy)) << "outlined, not filled";
        EXPECT_TRUE(b.is(r.x0, cy, ink) && b.is(r.x1, cy, ink) && b.is(cx, r.y0, ink) && b.is(cx, r.y1, ink));
    }
}

TEST_F(HsiBitmaps, GlideslopePointerAndScale)
{
    ModuleBitmap p = bitmap(0x2000);
    EXPECT_TRUE(p.only({BLACK, MAGENTA}));
    EXPECT_TRUE(p.is(15, 6, MAGENTA)) << "tip on the centre row, pointing right";
    EXPECT_TRUE(p.black(15, 5) && p.black(15, 7));
    // Rows 0 to 5 pair with 12 to 7; row 6 is the axis and needs no partner.
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(p.at(x, y), p.at(x, 12 - y)) << "mirror about row 6 at " << x << "," << y;
    EXPECT_TRUE(p.black(5, 6)) << "outlined";

    ModuleBitmap s = bitmap(0x2100);
    EXPECT_EQ(s.box_of(BLACK).x1, -1) << "no see-through pixel on the scale";
    Rgb white = s.at(8, 4);
    EXPECT_FALSE(white == FACE);
    // The rows lie evenly about 40.5, the middle of 82 rows: 4 + 77 and 22 + 59 are both 81, as is
    // 37 + 44 for the bar below.
    for (int row : {4, 22, 59, 77}) {
        ModuleBitmap::Box dot = s.box_of(white, 0, row - 6, 16, row + 6);
        EXPECT_EQ(dot.y0 + dot.y1, 2 * row) << "dot centred on row " << row;
        EXPECT_EQ(dot.x0 + dot.x1, 16) << "dot centred on column 8";
    }
    // Rows 30 to 51 lie clear of the regions searched for the dots at 22 and 59, which end at 28
    // and start at 53.
    ModuleBitmap::Box bar = s.box_of(white, 0, 30, 16, 51);
    EXPECT_EQ(bar.y0, 37);
    EXPECT_EQ(bar.y1, 44);
}

TEST_F(HsiBitmaps, WindArrowHeadAtTheBottom)
{
    ModuleBitmap a = bitmap(0x2200);
    // The sample is taken at the pivot itself, so the check below also proves that the shaft
    // passes through it.
    Rgb white = a.at(2, 15);
    EXPECT_FALSE(white == BLACK) << "pivot on the shaft";
    EXPECT_TRUE(a.mirror_about_column(2));
    EXPECT_TRUE(a.is(2, 27, white)) << "tip in the last row";
    EXPECT_TRUE(a.is(0, 21, white) && a.is(4, 21, white)) << "head widest at row 21";
    // With the outer columns empty down to row 20, the widest part of the head cannot start before
    // row 21.
    for (int y = 0; y < 21; y++)
        EXPECT_TRUE(a.black(0, y) && a.black(4, y)) << "shaft only above the head, row " << y;
}

} // namespace
