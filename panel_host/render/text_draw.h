/* text_draw.h: draws string elements with the platform's text drawing.
**
** Each text is drawn by GDI (a DIB section, CreateFontA, DrawTextA with the
** element's format flags) into a box-sized picture, which is then copied
** into the image; the box clips the text.  A new text is put together from
** pictures of its characters where that gives DrawTextA's pixels
** (text_glyphs.h; those pictures are kept for the process, shared by every
** drawer): some 3,000 cycles instead of a drawing's 45,000.
**
** The texts' pictures are kept: for each element, those of its most
** recent distinct texts (at most TEXT_PICTURES_KEPT of them and
** TEXT_BYTES_KEPT bytes of pixels), so that a readout whose text comes
** back (a target stepped up and down, a heading that goes round) costs one
** copy.  Pictures of another box, colour or font are dropped when the
** element's change.
*/
#ifndef TEXT_DRAW_H
#define TEXT_DRAW_H

#include "render/bitmap_draw.h"
#include "render/render_scene.h"

#include <memory>
#include <string>

#define TEXT_PICTURES_KEPT 512        /* per element */
#define TEXT_BYTES_KEPT    (2u << 20) /* per element */

/* Everything that decides a string element's picture. */
struct TextKey {
    std::string text;
    int width = 0, height = 0;
    uint32_t text_color = 0, back_color = 0;
    std::string face;
    int weight = 0, charset = 0;
    uint32_t flags = 0;
    bool operator==(const TextKey &) const = default;
    bool same_style(const TextKey &o) const
    {
        return width == o.width && height == o.height && text_color == o.text_color && back_color == o.back_color &&
               face == o.face && weight == o.weight && charset == o.charset && flags == o.flags;
    }
    /* Empty, keeping the strings' storage. */
    void clear()
    {
        text.clear();
        face.clear();
        width = height = weight = charset = 0;
        text_color = back_color = flags = 0;
    }
};

/* el's key for its text (at most max_length characters of it; null is no
** text): its box, colours, face, weight, charset and format flags. */
void text_key(const StringElement &el, const char *text, TextKey *key);

class TextDrawer {
public:
    TextDrawer();
    ~TextDrawer();
    TextDrawer(const TextDrawer &) = delete;
    TextDrawer &operator=(const TextDrawer &) = delete;

    /* Fills the box of key's size at (x, y) with back_color and draws the
    ** text in text_color, placed by the format flags; only the image
    ** pixels inside `only` are written.  `owner` (the element) keys the
    ** kept pictures. */
    void draw(RenderImage &img, const void *owner, const TextKey &key, int x, int y, PixelRect only);

    /* Forgets the kept pictures (fonts, the drawing surface and the
    ** characters' pictures, shared by the process, stay). */
    void clear();

    /* Pictures kept for owner (for tests of the bound). */
    size_t kept(const void *owner) const;

    /* Texts drawn so far from their characters' pictures (text_glyphs.h)
    ** rather than by DrawTextA (for tests of that path). */
    size_t composed() const;

    struct Gdi;

private:
    std::unique_ptr<Gdi> gdi_;
};

#endif
