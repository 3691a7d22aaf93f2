/* bitmap_draw.h: the pixel operations the element drawing is built from.
**
** Coordinates: the integer point (x, y) is the centre of pixel (x, y), in
** the image and in every bitmap alike, so an unturned, unscaled bitmap
** placed at an integer point is copied pixel for pixel.
*/
#ifndef BITMAP_DRAW_H
#define BITMAP_DRAW_H

#include "render/render_scene.h"
#include "render/texture_cache.h"

/* A rectangle of image pixels, x0 <= x < x1, y0 <= y < y1. */
struct PixelRect {
    int x0, y0, x1, y1;
};

/* Where each image pixel samples a bitmap: the bitmap point
** (ax x + bx y + cx, ay x + by y + cy), in bitmap pixels, for the image
** pixel (x, y). */
struct SampleMap {
    double ax, bx, cx;
    double ay, by, cy;
};

/* The whole image as a rectangle. */
inline PixelRect image_rect(const RenderImage &img)
{
    return PixelRect{0, 0, img.width, img.height};
}

inline bool rect_empty(PixelRect r)
{
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}

PixelRect rect_intersection(PixelRect a, PixelRect b);

/* The image pixels a bitmap of w x h covers with its top-left pixel on
** (x, y), within the image. */
PixelRect bitmap_rect(const RenderImage &img, int w, int h, int x, int y);

/* Copies bmp with its top-left pixel on image pixel (x, y), black
** included; only pixels inside `only` are written. */
void blit_opaque(RenderImage &img, const HostBitmap &bmp, int x, int y, PixelRect only);
inline void blit_opaque(RenderImage &img, const HostBitmap &bmp, int x, int y)
{
    blit_opaque(img, bmp, x, y, image_rect(img));
}

/* The same with black left out (transparent). */
void blit_keyed(RenderImage &img, const HostBitmap &bmp, int x, int y, PixelRect only);
inline void blit_keyed(RenderImage &img, const HostBitmap &bmp, int x, int y)
{
    blit_keyed(img, bmp, x, y, image_rect(img));
}

/* How many levels a texture needs for this map (texture_cache.h). */
int levels_for_map(const SampleMap &map);

/* Draws tex through map, sampled bilinearly from the level that suits the
** map's scale, blended over the image by the filtered alpha.  Only image
** pixels inside clip are touched and, when mask (the texture of a window
** bitmap) is given, only those whose mask pixel (x - mask_x, y - mask_y)
** is not black; pixels outside the mask count as black.  A map with a
** non-finite or degenerate coefficient draws nothing.  With smooth
** false, each pixel takes the bitmap's nearest texel, unfiltered.
**
** clip is part of the drawing (each row's stepping starts at its edge);
** `only`, when given, merely leaves the pixels outside it alone: every
** pixel inside is the one a drawing without it gives, so that a region
** can be redrawn by itself. */
void draw_sampled(RenderImage &img, const Texture &tex, const SampleMap &map, PixelRect clip, const Texture *mask,
                  int mask_x, int mask_y, bool smooth = true, const PixelRect *only = nullptr);

/* Smooth drawing takes eight pixels at a time with AVX2 where the
** processor has it (chosen at start-up), four with SSE2 elsewhere; both
** give the very same pixels.  set_sampler_wide(false) forces the SSE2
** path (true asks for AVX2 again, granted only where it exists). */
bool sampler_wide_available(void);
void set_sampler_wide(bool wide);
bool sampler_is_wide(void);

/* The image pixels draw_sampled may touch with these arguments (empty
** when it draws nothing); a superset of those it changes. */
PixelRect sampled_rect(const RenderImage &img, const Texture &tex, const SampleMap &map, PixelRect clip,
                       const Texture *mask, int mask_x, int mask_y);

#endif
