/* text_draw.h: draws string elements with the platform's text drawing.
**
** Each text is drawn by GDI (a DIB section, CreateFontA, DrawTextA with the
** element's format flags) into a box-sized picture, which is then copied
** into the image; the box clips the text.  The picture of each element is
** kept and reused while its text, box, colours and font stay the same, so
** an unchanged readout costs one copy per plot.
*/
#ifndef TEXT_DRAW_H
#define TEXT_DRAW_H

#include "render/render_scene.h"

#include <memory>

class TextDrawer {
public:
    TextDrawer();
    ~TextDrawer();
    TextDrawer(const TextDrawer &) = delete;
    TextDrawer &operator=(const TextDrawer &) = delete;

    /* Fills el's box with back_color and draws text (at most max_length
    ** characters of it; null draws none) in text_color, font_face,
    ** font_weight and font_charset, placed by format_flags. */
    void draw(RenderImage &img, const StringElement &el, const char *text);

    /* Forgets the kept pictures (fonts and the drawing surface stay). */
    void clear();

    struct Gdi;

private:
    std::unique_ptr<Gdi> gdi_;
};

#endif
