/* bitmap_draw.cpp: copies, keyed copies and bilinear sampled drawing. */
#include "render/bitmap_draw.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h> /* SSE2: the library is built with -msse2 */

/* ---------------------------------------------------------------------
** Rectangles and plain copies
*/
PixelRect rect_intersection(PixelRect a, PixelRect b)
{
    return PixelRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

PixelRect bitmap_rect(const RenderImage &img, int w, int h, int x, int y)
{
    return PixelRect{std::max(x, 0), std::max(y, 0), (int)std::min((long long)x + w, (long long)img.width),
                     (int)std::min((long long)y + h, (long long)img.height)};
}

/* Copies the rows of bmp's pixels that fall inside img and `only`, at
** (x, y), through put_row(out, in, n): the clipping and row walk the plain
** and keyed copies share. */
template <typename PutRow>
static void copy_clipped(RenderImage &img, const HostBitmap &bmp, int x, int y, PixelRect only, PutRow put_row)
{
    const PixelRect r = rect_intersection(bitmap_rect(img, bmp.width, bmp.height, x, y), only);
    if (rect_empty(r))
        return;
    for (int iy = r.y0; iy < r.y1; iy++) {
        uint32_t *out = img.pixels.data() + (size_t)iy * (size_t)img.width + (size_t)r.x0;
        const uint32_t *in = bmp.pixels.data() + (size_t)(iy - y) * (size_t)bmp.width + (size_t)(r.x0 - x);
        put_row(out, in, r.x1 - r.x0);
    }
}

/* The alpha bits of a bitmap's pixels are dropped. */
void blit_opaque(RenderImage &img, const HostBitmap &bmp, int x, int y, PixelRect only)
{
    copy_clipped(img, bmp, x, y, only, [](uint32_t *out, const uint32_t *in, int n) {
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        int i = 0;
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128((__m128i *)(out + i),
                             _mm_and_si128(_mm_loadu_si128((const __m128i *)(in + i)), colour));
        for (; i < n; i++)
            out[i] = in[i] & 0x00FFFFFFu;
    });
}

/* Black (0) is the key colour: those pixels leave img as it was.  Four at
** a time: out = p | (out & (p == 0)). */
void blit_keyed(RenderImage &img, const HostBitmap &bmp, int x, int y, PixelRect only)
{
    copy_clipped(img, bmp, x, y, only, [](uint32_t *out, const uint32_t *in, int n) {
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        const __m128i zero = _mm_setzero_si128();
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128i p = _mm_and_si128(_mm_loadu_si128((const __m128i *)(in + i)), colour);
            const __m128i keep = _mm_and_si128(_mm_cmpeq_epi32(p, zero), _mm_loadu_si128((const __m128i *)(out + i)));
            _mm_storeu_si128((__m128i *)(out + i), _mm_or_si128(p, keep));
        }
        for (; i < n; i++)
            if (const uint32_t p = in[i] & 0x00FFFFFFu)
                out[i] = p;
    });
}

/* ---------------------------------------------------------------------
** Sampled drawing
*/

/* Texels per image pixel along the map's finer direction. */
static double map_scale(const SampleMap &m)
{
    return std::min(std::hypot(m.ax, m.ay), std::hypot(m.bx, m.by));
}

int levels_for_map(const SampleMap &map)
{
    double s = map_scale(map);
    int levels = 1;
    /* Level k serves scales from 2^k up: below two texels per pixel
    ** bilinear filtering still sees every texel. */
    while (s >= 2.0 && levels < 16) {
        s /= 2.0;
        levels++;
    }
    return levels;
}

/* Bilinear blend of the premultiplied texels t0[0], t0[1] (upper) and
** t1[0], t1[1] (lower); fx, fy in 0..255 are the weights of the right and
** lower texels in 256ths.  Each channel is a 16-bit lane: a texel times
** its weight stays within 255 x 256, so no lane overflows. */
static inline uint32_t bilinear(const uint32_t *t0, const uint32_t *t1, uint32_t fx, uint32_t fy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)t0), zero);
    const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)t1), zero);
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(upper, _mm_set1_epi16((short)(256 - fy))),
                              _mm_mullo_epi16(lower, _mm_set1_epi16((short)fy)));
    v = _mm_srli_epi16(_mm_add_epi16(v, round), 8); /* left texel in lanes 0..3, right in 4..7 */
    __m128i h = _mm_mullo_epi16(v, _mm_set_epi16((short)fx, (short)fx, (short)fx, (short)fx, (short)(256 - fx),
                                                 (short)(256 - fx), (short)(256 - fx), (short)(256 - fx)));
    h = _mm_add_epi16(h, _mm_srli_si128(h, 8));
    h = _mm_srli_epi16(_mm_add_epi16(h, round), 8);
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(h, zero));
}

/* Premultiplied colour c over the opaque pixel d. */
static inline uint32_t blend_over(uint32_t c, uint32_t d)
{
    const uint32_t a = c >> 24;
    if (a == 255)
        return c & 0x00FFFFFFu;
    const uint32_t keep = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t v = ((c >> shift) & 0xFFu) + (((d >> shift) & 0xFFu) * keep + 127) / 255;
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

/* The image pixels that the bitmap pixels x0..x1, y0..y1 can reach
** through map, widened by a pixel for the filter's reach. */
static bool reach_of(const SampleMap &m, int x0, int y0, int x1, int y1, PixelRect *r)
{
    const double det = m.ax * m.by - m.bx * m.ay;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    /* Inverse map: image point of a bitmap point. */
    const double ia = m.by / det, ib = -m.bx / det, ic = -m.ay / det, id = m.ax / det;
    const double cx[4] = {x0 - 0.5, x1 + 0.5, x0 - 0.5, x1 + 0.5};
    const double cy[4] = {y0 - 0.5, y0 - 0.5, y1 + 0.5, y1 + 0.5};
    double lox = INFINITY, loy = INFINITY, hix = -INFINITY, hiy = -INFINITY;
    for (int i = 0; i < 4; i++) {
        double u = cx[i] - m.cx, v = cy[i] - m.cy;
        double x = ia * u + ib * v, y = ic * u + id * v;
        lox = std::min(lox, x);
        hix = std::max(hix, x);
        loy = std::min(loy, y);
        hiy = std::max(hiy, y);
    }
    if (!std::isfinite(lox + hix + loy + hiy))
        return false;
    /* Clamped before conversion so that far-off maps stay in int range. */
    const double limit = 1 << 28;
    r->x0 = (int)std::clamp(std::floor(lox) - 1, -limit, limit);
    r->y0 = (int)std::clamp(std::floor(loy) - 1, -limit, limit);
    r->x1 = (int)std::clamp(std::ceil(hix) + 2, -limit, limit);
    r->y1 = (int)std::clamp(std::ceil(hiy) + 2, -limit, limit);
    return true;
}

/* 16.16 fixed point; sample points stay within a pixel or two of the
** bitmap's content, so bitmaps up to 16384 pixels a side fit. */
static inline int32_t to_fixed(double v)
{
    return (int32_t)std::lround(v * 65536.0);
}

/* Narrows [*from, *to) to the x at which b + a x lies strictly between lo
** and hi, widened by a pixel on each side. */
static void narrow_span(double a, double b, double lo, double hi, int *from, int *to)
{
    if (std::fabs(a) < 1e-9) {
        if (!(b > lo && b < hi))
            *to = *from;
        return;
    }
    double u = (lo - b) / a, v = (hi - b) / a;
    if (u > v)
        std::swap(u, v);
    if (u > *from)
        *from = (int)std::min(std::floor(u), (double)*to);
    if (v + 1 < *to)
        *to = (int)std::max(std::ceil(v) + 1, (double)*from);
}

/* The image rectangle draw_sampled walks: the bitmap's reach through map,
** within clip, the image and the mask.  False when it draws nothing. */
static bool sampled_area(const RenderImage &img, const Texture &tex, const SampleMap &map, PixelRect clip,
                         const Texture *mask, int mask_x, int mask_y, PixelRect *out)
{
    if (tex.levels.empty() || (mask && mask->levels.empty()))
        return false;
    const double coeffs[6] = {map.ax, map.bx, map.cx, map.ay, map.by, map.cy};
    for (double c : coeffs)
        if (!std::isfinite(c))
            return false;
    PixelRect r;
    if (tex.x1 < tex.x0 || !reach_of(map, tex.x0, tex.y0, tex.x1, tex.y1, &r))
        return false;
    r.x0 = std::max({r.x0, clip.x0, 0});
    r.y0 = std::max({r.y0, clip.y0, 0});
    r.x1 = std::min({r.x1, clip.x1, img.width});
    r.y1 = std::min({r.y1, clip.y1, img.height});
    if (mask) {
        r.x0 = std::max(r.x0, mask_x);
        r.y0 = std::max(r.y0, mask_y);
        r.x1 = (int)std::min((long long)r.x1, (long long)mask_x + mask->levels[0].width);
        r.y1 = (int)std::min((long long)r.y1, (long long)mask_y + mask->levels[0].height);
    }
    *out = r;
    return !rect_empty(r);
}

PixelRect sampled_rect(const RenderImage &img, const Texture &tex, const SampleMap &map, PixelRect clip,
                       const Texture *mask, int mask_x, int mask_y)
{
    PixelRect r;
    return sampled_area(img, tex, map, clip, mask, mask_x, mask_y, &r) ? r : PixelRect{0, 0, 0, 0};
}

void draw_sampled(RenderImage &img, const Texture &tex, const SampleMap &map0, PixelRect clip, const Texture *mask,
                  int mask_x, int mask_y, bool smooth, const PixelRect *only)
{
    PixelRect r;
    if (!sampled_area(img, tex, map0, clip, mask, mask_x, mask_y, &r))
        return;
    const PixelRect todo = only ? rect_intersection(r, *only) : r;
    if (rect_empty(todo))
        return;

    /* Level k's texel centres lie at level-0 points 2^k (i + 0.5) - 0.5.
    ** Unsmoothed drawing takes the nearest texel of the bitmap itself. */
    const int level = smooth ? std::min(levels_for_map(map0), (int)tex.levels.size()) - 1 : 0;
    const TextureLevel &lv = tex.levels[(size_t)level];
    const double k = std::ldexp(1.0, -level);
    const double off = 0.5 * k - 0.5;
    const SampleMap m{map0.ax * k, map0.bx * k, map0.cx * k + off, map0.ay * k, map0.by * k, map0.cy * k + off};

    /* Sample points from which the 2 x 2 texels can reach the content. */
    const double lo_x = (tex.x0 >> level) - 1.0, hi_x = (tex.x1 >> level) + 1.0;
    const double lo_y = (tex.y0 >> level) - 1.0, hi_y = (tex.y1 >> level) + 1.0;
    const int32_t step_x = to_fixed(m.ax), step_y = to_fixed(m.ay);
    const uint32_t span_w = (uint32_t)lv.width + 1, span_h = (uint32_t)lv.height + 1;
    for (int y = todo.y0; y < todo.y1; y++) {
        /* Only the part of the row that can show anything is walked; the
        ** walk starts where a drawing of the whole area starts, so that
        ** every pixel gets the same sample point. */
        int from = r.x0, to = r.x1;
        const double row_x = m.bx * y + m.cx, row_y = m.by * y + m.cy;
        narrow_span(m.ax, row_x, lo_x, hi_x, &from, &to);
        narrow_span(m.ay, row_y, lo_y, hi_y, &from, &to);
        const uint32_t *mask_row = nullptr;
        if (mask) {
            const size_t my = (size_t)(y - mask_y);
            from = std::max(from, mask_x + mask->row_first[my]);
            to = std::min(to, mask_x + mask->row_last[my] + 1);
            mask_row = mask->levels[0].row((int)my);
        }
        if (from >= to)
            continue;
        int32_t tx = to_fixed(m.ax * from + row_x);
        int32_t ty = to_fixed(m.ay * from + row_y);
        if (from < todo.x0) {
            /* The same wrap-around sums as stepping pixel by pixel. */
            const uint32_t skip = (uint32_t)(todo.x0 - from);
            tx = (int32_t)((uint32_t)tx + skip * (uint32_t)step_x);
            ty = (int32_t)((uint32_t)ty + skip * (uint32_t)step_y);
            from = todo.x0;
        }
        to = std::min(to, todo.x1);
        uint32_t *out = img.pixels.data() + (size_t)y * (size_t)img.width;
        for (int x = from; x < to; x++, tx += step_x, ty += step_y) {
            /* ix, iy from -1 to width - 1 and height - 1 keep all four
            ** texels inside the padded level. */
            const int ix = tx >> 16, iy = ty >> 16;
            if ((uint32_t)(ix + 1) >= span_w || (uint32_t)(iy + 1) >= span_h)
                continue;
            if (mask_row && !mask_row[x - mask_x])
                continue;
            if (!smooth) {
                /* The texel whose centre is nearest: tx + 1/2 truncated. */
                const int nx = (tx + 0x8000) >> 16, ny = (ty + 0x8000) >> 16;
                const uint32_t t = lv.row(std::min(ny, lv.height))[std::min(nx, lv.width)];
                if (t >> 24)
                    out[x] = t & 0x00FFFFFFu;
                continue;
            }
            const uint32_t *t0 = lv.row(iy) + ix;
            const uint32_t *t1 = t0 + lv.stride;
            if (!(t0[0] | t0[1] | t1[0] | t1[1]))
                continue; /* all four transparent: the common case around a needle */
            const uint32_t fx = ((uint32_t)tx >> 8) & 0xFFu, fy = ((uint32_t)ty >> 8) & 0xFFu;
            const uint32_t c = bilinear(t0, t1, fx, fy);
            if (c >> 24)
                out[x] = blend_over(c, out[x]);
        }
    }
}
