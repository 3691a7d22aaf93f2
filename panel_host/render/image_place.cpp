/* image_place.cpp: one picture drawn into another at a box, as a panel
** window shows its gauges: black is transparent, and a picture shown at
** another size is sampled as turned and scaled bitmaps are. */
#include "render/panel_render.h"

#include "render/bitmap_draw.h"
#include "render/texture_cache.h"

#include <algorithm>

void draw_image_in_box(RenderImage &dst, const RenderImage &src, int x, int y, int width, int height)
{
    if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0)
        return;
    HostBitmap bmp;
    bmp.width = src.width;
    bmp.height = src.height;
    bmp.pixels = src.pixels;
    if (width == src.width && height == src.height) {
        blit_keyed(dst, bmp, x, y);
        return;
    }
    /* Image pixel centre (px + 0.5) lies (px + 0.5 - x) / width of the way
    ** across the box; the bitmap point there is that share of its width,
    ** less half a texel (texel centres sit at integer points). */
    const double sx = (double)src.width / width, sy = (double)src.height / height;
    SampleMap map{sx, 0.0, (0.5 - x) * sx - 0.5, 0.0, sy, (0.5 - y) * sy - 0.5};
    TextureCache cache;
    const Texture &tex = cache.get(bmp, levels_for_map(map));
    PixelRect clip{std::max(x, 0), std::max(y, 0), (int)std::min((long long)x + width, (long long)dst.width),
                   (int)std::min((long long)y + height, (long long)dst.height)};
    draw_sampled(dst, tex, map, clip, nullptr, 0, 0, render_smoothing());
}
