/* text_glyphs.h: a line of text put together from pictures of its
** characters, each drawn once by GDI.
**
** GDI draws a line glyph by glyph, each at the sum of the advances before
** it (no kerning), blending the text colour into what lies below.  On a
** plain back colour, then, a text whose glyphs share no pixel is the
** pictures of its characters, each drawn alone on that colour, placed at
** their advances; the renderer's tests compare the two ways for every text
** the gauges show and many more.  What was not proven alike is left to
** GDI (compose returns false): a face other than the substitutes of
** font_substitution.h (a hinted system face can place its glyphs
** otherwise), a character outside printable ASCII, '&'
** (DrawTextA's prefix mark), a format flag other than the alignments and
** DT_SINGLELINE, a text wider or taller than its box, a box higher than
** GLYPH_MAX_HEIGHT, glyphs that touch a pixel in common.
**
** Pictures are kept per font and colours: at most GLYPH_SETS_KEPT such
** sets and GLYPH_BYTES_KEPT bytes of pixels in all; the least recently
** used set goes first.  One cache is not for two threads at once.
*/
#ifndef TEXT_GLYPHS_H
#define TEXT_GLYPHS_H

#include "render/text_draw.h"

#include <cstdint>
#include <memory>
#include <vector>

#define GLYPH_MAX_HEIGHT 64
#define GLYPH_SETS_KEPT  16
#define GLYPH_BYTES_KEPT (1u << 20)

/* One character drawn alone, its pen at the top left of its cell. */
struct GlyphPicture {
    bool usable = false; /* false: its ink could not be told whole */
    int advance = 0;
    int x0 = 0, y0 = 0, width = 0, height = 0; /* its ink, from the pen */
    std::vector<uint32_t> pixels;              /* width x height, 0x00RRGGBB */
};

/* Where the glyphs come from: GDI, with key's font and colours. */
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    /* The height of key's font's cell (TEXTMETRIC's tmHeight); < 0 on failure. */
    virtual int cell_height(const TextKey &key) = 0;
    /* c drawn alone on key's back colour; false when GDI fails. */
    virtual bool draw_glyph(const TextKey &key, char c, GlyphPicture *out) = 0;
};

/* 0x00BBGGRR (the records' colours) as a picture's 0x00RRGGBB. */
inline uint32_t picture_color(uint32_t bgr)
{
    return ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

class GlyphCache {
public:
    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache &) = delete;
    GlyphCache &operator=(const GlyphCache &) = delete;

    /* key's picture (width x height) in *out, from its characters'
    ** pictures; false, *out undefined, where GDI must draw it. */
    bool compose(const TextKey &key, GlyphSource &source, std::vector<uint32_t> *out);

    void clear();
    size_t bytes() const; /* of the kept pictures' pixels */

    struct Sets;

private:
    std::unique_ptr<Sets> sets_;
};

#endif
