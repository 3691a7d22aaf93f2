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

#include <cstdint>
#include <vector>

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

/* Where a bitmap is not black, row by row: row y's runs are
** runs[row_begin[y] .. row_begin[y + 1]), each the pixels x0 <= x < x1, in
** order.  A copy through them copies the runs and reads nothing under
** them. */
struct KeyedRuns {
    struct Run {
        int x0, x1;
    };
    std::vector<uint32_t> row_begin; /* height + 1 entries */
    std::vector<Run> runs;
};

/* bmp's runs into *out; false (and *out empty) when they would be more
** than one for every eight pixels and a row, where a keyed copy pixel by
** pixel costs no more, so that a table never outgrows a quarter of its
** bitmap. */
bool keyed_runs(const HostBitmap &bmp, KeyedRuns *out);

/* blit_keyed over the pixels of runs alone: a table of bmp's size whose
** runs lie on non-black pixels of bmp (keyed_runs of bmp, or of a part of
** it); the pixels blit_keyed gives there, and nothing else touched. */
void blit_keyed_runs(RenderImage &img, const HostBitmap &bmp, const KeyedRuns &runs, int x, int y, PixelRect only);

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

/* draw_sampled's set-up, worked out once so that a drawing can be drawn
** a region at a time: prepare_sampled fills it with draw_sampled's
** arguments (false, and tex null, when it draws nothing) and
** draw_prepared draws the part of it inside `only`, the pixels
** draw_sampled gives there.  The textures must outlive it. */
struct SampledSetup {
    const Texture *tex = nullptr, *mask = nullptr;
    int mask_x = 0, mask_y = 0;
    int level = 0; /* the texture's level sampled */
    bool smooth = true;
    SampleMap m{};                                 /* in the level's texels */
    PixelRect area{0, 0, 0, 0};                    /* the image pixels it may touch */
    double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0; /* sample points from which texels reach the content */
    int32_t step_x = 0, step_y = 0;                /* 16.16 */
    double inv_ax = 0, inv_ay = 0;                 /* 1 / m.ax, 1 / m.ay: the content boxes' and the rows' ends */
    uint32_t step3_x = 0, step3_y = 0, step4_x = 0, step4_y = 0, step7_x = 0, step7_y = 0, step8_x = 0, step8_y = 0;
    uint32_t skip_scale = 0; /* pixels per texel moved, 16.16, from below */
    /* The least entry of near_other at the middle point of a step of four
    ** or eight pixels that tells they all see only the fill. */
    uint32_t fill_four = 256, fill_eight = 256;
    uint32_t skip_least = 2; /* the least entry from which smooth drawing skips over transparency */
    bool four_fits = false, eight_fits = false;
    int32_t eight_x[8] = {}, eight_y[8] = {}; /* k step_x and k step_y, k in the eight-pixel step's order */
};
bool prepare_sampled(const RenderImage &img, const Texture &tex, const SampleMap &map, PixelRect clip,
                     const Texture *mask, int mask_x, int mask_y, bool smooth, SampledSetup *s);
void draw_prepared(RenderImage &img, const SampledSetup &s, PixelRect only);

/* Smooth drawing takes eight pixels at a time with AVX2 where the
** processor has it (chosen at start-up), four with SSE2 elsewhere, and so
** do the copies; both give the very same pixels.  set_sampler_wide(false) forces the SSE2
** path (true asks for AVX2 again, granted only where it exists). */
bool sampler_wide_available(void);
void set_sampler_wide(bool wide);
bool sampler_is_wide(void);

/* The image pixels draw_sampled may touch with these arguments (empty
** when it draws nothing); a superset of those it changes. */
PixelRect sampled_rect(const RenderImage &img, const Texture &tex, const SampleMap &map, PixelRect clip,
                       const Texture *mask, int mask_x, int mask_y);

#endif
