/* torque_art.cpp: the torque-hold strip's face and its two lamp bars.
** Coordinates are pixels from the top-left, both ends inclusive.
*/
#include "art_pieces.h"

static const Rgb GROUND = {8, 8, 8};
static const Rgb SHADOW = {105, 105, 105};
static const Rgb LIGHT = {178, 178, 178};
static const Rgb LABEL = {235, 235, 235};
static const Rgb LAMP_GREEN = {64, 255, 64};

/* Label letters, 10 rows high; '#' is painted.  The M is 7 wide. */
struct Glyph {
    char letter;
    const char *rows[10];
};

static const Glyph glyphs[] = {
    {'A', {" #### ", "##  ##", "##  ##", "##  ##", "######", "######", "##  ##", "##  ##", "##  ##", "##  ##"}     },
    {'R', {"##### ", "##  ##", "##  ##", "##  ##", "##### ", "####  ", "## ## ", "##  ##", "##  ##", "##  ##"}     },
    {'M',
     {"##   ##", "### ###", "#######", "## # ##", "## # ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##"}},
    {'O', {" #### ", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", " #### "}     },
    {'N', {"##  ##", "### ##", "### ##", "######", "######", "## ###", "## ###", "##  ##", "##  ##", "##  ##"}     },
};

/* Draws text from column x, rows 13 to 22, with 2 pixels between letters. */
static void draw_label(Canvas &c, int x, const char *text)
{
    for (; *text; text++)
        for (const Glyph &g : glyphs)
            if (g.letter == *text) {
                int w = 0;
                for (int row = 0; row < 10; row++) {
                    const char *r = g.rows[row];
                    for (w = 0; r[w]; w++)
                        if (r[w] == '#')
                            c.set(x + w, 13 + row, LABEL);
                }
                x += w + 2;
            }
}

/* A raised push button: light top row and left column (but their last
** pixel), dark right column and bottom row. */
static void draw_button(Canvas &c, int x0, int x1)
{
    const int y0 = 8, y1 = 34;
    c.hline(x0, x1, y1, SHADOW);
    c.vline(x1, y0, y1, SHADOW);
    c.hline(x0, x1 - 1, y0, LIGHT);
    c.vline(x0, y0, y1 - 1, LIGHT);
}

void add_torque_art(std::vector<ArtPiece> &pieces)
{
    Canvas face(141, 43, GROUND);
    face.vline(53, 6, 37, SHADOW); /* readout corner line */
    face.hline(4, 53, 37, SHADOW);
    draw_button(face, 59, 91);
    draw_label(face, 64, "ARM");
    draw_button(face, 97, 129);
    draw_label(face, 107, "ON");

    pieces.push_back({"torque_hold/bitmaps/panel_face.bmp", face, 256});
    pieces.push_back({"torque_hold/bitmaps/lamp_dark.bmp", Canvas(19, 3, GROUND), 256});
    pieces.push_back({"torque_hold/bitmaps/lamp_green.bmp", Canvas(19, 3, LAMP_GREEN), 256});
}
