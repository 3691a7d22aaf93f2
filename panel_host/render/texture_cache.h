/* texture_cache.h: per-bitmap data for smooth sampling, built once.
**
** A Texture is a bitmap in premultiplied ARGB with black as alpha 0 (so a
** black texel already holds colour 0 and contributes nothing to a filter),
** padded with one transparent texel on every side so that the bilinear
** loop needs only one bounds test per pixel.  Level k is the bitmap
** reduced 2^k times by 2 x 2 box averages of premultiplied texels; a
** bitmap shown smaller than half size is sampled from such a level so that
** thin lines do not drop out between samples.
*/
#ifndef TEXTURE_CACHE_H
#define TEXTURE_CACHE_H

#include "render/render_scene.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct TextureLevel {
    int width = 0, height = 0;    /* texels, padding not counted */
    int stride = 0;               /* width + 2 */
    std::vector<uint32_t> texels; /* (width + 2) x (height + 2), 0xAARRGGBB premultiplied */
    /* The texel value that fills most of the level: an opaque colour that
    ** holds more than half of its texels (an opaque disc such as a compass
    ** card), else 0, transparent.  A bilinear or nearest sample whose four
    ** texels are all the fill gives the fill itself, exactly. */
    uint32_t fill = 0;
    /* Per texel (x, y), laid out as texels: one more than how far the
    ** nearest texel that is not the fill lies from the 2 x 2 texels x..x+1,
    ** y..y+1 (0 inside them), in texels along x or y whichever is further,
    ** at most 255.  A sampler skips the pixels that see only transparency,
    ** or writes the fill straight where they see only it.  One byte a
    ** texel, as the texels' four. */
    std::vector<uint8_t> near_other;
    /* Where the content lies, row by row: boxes of texels x0..x1, y0..y1
    ** (inclusive), each within at most content_box_rows consecutive rows
    ** that have content, those rows' content split where content_box_gap
    ** or more columns hold none (a needle's scale dots); every texel that
    ** is not transparent lies in one.  At most max_content_boxes; none when
    ** they would be more or would cover more than half of the content's
    ** bounding box (an opaque disc gains nothing from them). */
    struct Box {
        int x0, y0, x1, y1;
    };
    static constexpr int content_box_rows = 16, content_box_gap = 4, max_content_boxes = 32;
    std::vector<Box> boxes;
    /* Texel (x, y) of the level, x and y from -1 to width and height. */
    const uint32_t *row(int y) const { return texels.data() + (size_t)(y + 1) * (size_t)stride + 1; }
    uint32_t *row(int y) { return texels.data() + (size_t)(y + 1) * (size_t)stride + 1; }
};

struct Texture {
    std::vector<TextureLevel> levels; /* levels[0] is the bitmap itself */
    /* The bitmap's non-black pixels lie within x0..x1, y0..y1 (inclusive);
    ** x1 < x0 when it has none.  Drawing covers only what they can reach. */
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    /* Per row of the bitmap, its first and last non-black pixel (first >
    ** last on a row of black): a window mask's visible span. */
    std::vector<int> row_first, row_last;
};

class TextureCache {
public:
    /* The texture of bmp with at least `levels` levels (1 or more), fewer
    ** only where a level is down to one texel.  The entry is rebuilt when
    ** bmp's size or pixel storage has changed; a bitmap rewritten in place
    ** needs clear(). */
    const Texture &get(const HostBitmap &bmp, int levels);
    void clear() { entries_.clear(); }

private:
    struct Entry {
        int width, height;
        const uint32_t *pixels;
        Texture texture;
    };
    std::unordered_map<const HostBitmap *, Entry> entries_;
};

#endif
