/* bitmap_draw.cpp: copies, keyed copies and bilinear sampled drawing. */
#include "render/bitmap_draw.h"
#include "render/sample_blend.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h> /* SSE2: the library is built with -msse2 */
#include <immintrin.h> /* AVX2, only in functions built for it and chosen at run time */

/* Functions built for AVX2, or for AVX-512 (its byte and word forms and
** the byte permutes), called only where the processor has them. */
#define WIDE   __attribute__((target("avx2")))
#define WIDEST __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))

static bool wide_available()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

static bool sampler_wide = wide_available();

static bool widest_available()
{
    return wide_available() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
}

static bool sampler_widest = widest_available();

bool sampler_widest_available(void)
{
    static const bool available = widest_available();
    return available;
}

void set_sampler_widest(bool widest)
{
    sampler_widest = widest && sampler_widest_available();
}

bool sampler_wide_available(void)
{
    static const bool available = wide_available();
    return available;
}

void set_sampler_wide(bool wide)
{
    sampler_wide = wide && sampler_wide_available();
}

bool sampler_is_wide(void)
{
    return sampler_wide;
}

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

/* A row of n pixels copied with the alpha bits dropped, and a keyed row:
** black (0) is the key colour, whose pixels leave out as it was, that is
** out = p | (out & (p == 0)).  Four pixels at a time, or eight with AVX2. */
static void opaque_row(uint32_t *out, const uint32_t *in, int n)
{
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128((__m128i *)(out + i), _mm_and_si128(_mm_loadu_si128((const __m128i *)(in + i)), colour));
    for (; i < n; i++)
        out[i] = in[i] & 0x00FFFFFFu;
}

static void keyed_row(uint32_t *out, const uint32_t *in, int n)
{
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
}

WIDE static void opaque_row_wide(uint32_t *out, const uint32_t *in, int n)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256((__m256i *)(out + i),
                            _mm256_and_si256(_mm256_loadu_si256((const __m256i *)(in + i)), colour));
    opaque_row(out + i, in + i, n - i);
}

WIDE static void keyed_row_wide(uint32_t *out, const uint32_t *in, int n)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_and_si256(_mm256_loadu_si256((const __m256i *)(in + i)), colour);
        const __m256i d = _mm256_loadu_si256((const __m256i *)(out + i));
        _mm256_storeu_si256((__m256i *)(out + i),
                            _mm256_blendv_epi8(p, d, _mm256_cmpeq_epi32(p, _mm256_setzero_si256())));
    }
    keyed_row(out + i, in + i, n - i);
}

/* The alpha bits of a bitmap's pixels are dropped. */
void blit_opaque(RenderImage &img, const HostBitmap &bmp, int x, int y, PixelRect only)
{
    copy_clipped(img, bmp, x, y, only, sampler_wide ? opaque_row_wide : opaque_row);
}

void blit_keyed(RenderImage &img, const HostBitmap &bmp, int x, int y, PixelRect only)
{
    copy_clipped(img, bmp, x, y, only, sampler_wide ? keyed_row_wide : keyed_row);
}

/* ---------------------------------------------------------------------
** Copies through a bitmap's runs
*/
bool keyed_runs(const HostBitmap &bmp, KeyedRuns *out)
{
    out->row_begin.clear();
    out->runs.clear();
    const size_t most = (size_t)bmp.width * (size_t)bmp.height / 8 + (size_t)bmp.height;
    out->row_begin.reserve((size_t)bmp.height + 1);
    for (int y = 0; y < bmp.height; y++) {
        out->row_begin.push_back((uint32_t)out->runs.size());
        const uint32_t *row = bmp.pixels.data() + (size_t)y * (size_t)bmp.width;
        for (int x = 0; x < bmp.width;) {
            if (!(row[x] & 0x00FFFFFFu)) {
                x++;
                continue;
            }
            const int x0 = x;
            while (x < bmp.width && (row[x] & 0x00FFFFFFu))
                x++;
            if (out->runs.size() == most) {
                out->row_begin.clear();
                out->runs.clear();
                return false;
            }
            out->runs.push_back(KeyedRuns::Run{x0, x});
        }
    }
    out->row_begin.push_back((uint32_t)out->runs.size());
    return true;
}

/* The runs of bitmap row `row` placed at x, cut to x0..x1 of the image,
** each handed to put(from, to) in image columns; the bitmap meets the
** image, so that x + a run's ends stay in range. */
template <typename Put> static void each_run(const KeyedRuns &runs, int row, int x, int x0, int x1, Put put)
{
    const KeyedRuns::Run *run = runs.runs.data() + runs.row_begin[(size_t)row];
    const KeyedRuns::Run *end = runs.runs.data() + runs.row_begin[(size_t)row + 1];
    for (; run < end; run++) {
        const int from = std::max(run->x0 + x, x0), to = std::min(run->x1 + x, x1);
        if (from < to)
            put(from, to);
        else if (run->x0 + x >= x1)
            return;
    }
}

void blit_keyed_runs(RenderImage &img, const HostBitmap &bmp, const KeyedRuns &runs, int x, int y, PixelRect only)
{
    const PixelRect r = rect_intersection(bitmap_rect(img, bmp.width, bmp.height, x, y), only);
    if (rect_empty(r))
        return;
    const auto copy_row = sampler_wide ? opaque_row_wide : opaque_row;
    for (int iy = r.y0; iy < r.y1; iy++) {
        uint32_t *out = img.pixels.data() + (size_t)iy * (size_t)img.width;
        const uint32_t *in = bmp.pixels.data() + (size_t)(iy - y) * (size_t)bmp.width;
        each_run(runs, iy - y, x, r.x0, r.x1, [&](int from, int to) {
            /* Short runs (a window's rim) in line: a call costs more. */
            if (to - from < 8)
                for (int i = from; i < to; i++)
                    out[i] = in[i - x] & 0x00FFFFFFu;
            else
                copy_row(out + from, in + (from - x), to - from);
        });
    }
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

/* The bilinear blend of the premultiplied texels t0[0], t0[1] (upper)
** and t0[stride], t0[stride + 1] (lower), fx and fy in 0..255 the weights
** of the right and lower texels in 256ths, laid over the opaque pixel d.
** Each channel is a 16-bit lane.  Each blend a (256 - f) + b f + 128 is
** computed as (a << 8) + (b - a) f + 128, which wraps in between but ends
** within 16 bits, so the lanes hold the exact sums.  Over d: per channel
** min(c + (d (255 - alpha) + 127) / 255, 255), the division exact as
** (x 0x8081) >> 23 for every x below 65536, the minimum by saturation.  A
** blend of transparent texels is colour 0 with alpha 0 (premultiplied
** colour never exceeds alpha), which leaves d as it is. */
static inline uint32_t sample_over(const uint32_t *t0, size_t stride, uint32_t fx, uint32_t fy, uint32_t d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i w = _mm_cvtsi32_si128((int)(fx | fy << 16));
    const __m128i wx = _mm_shuffle_epi32(_mm_shufflelo_epi16(w, 0x00), 0x00);
    const __m128i wy = _mm_shuffle_epi32(_mm_shufflelo_epi16(w, 0x55), 0x00);
    const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)t0), zero);
    const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(t0 + stride)), zero);
    /* Left texel in lanes 0..3, right in 4..7. */
    __m128i v = _mm_add_epi16(_mm_slli_epi16(upper, 8), _mm_mullo_epi16(_mm_sub_epi16(lower, upper), wy));
    v = _mm_srli_epi16(_mm_add_epi16(v, round), 8);
    __m128i c = _mm_add_epi16(_mm_slli_epi16(v, 8), _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_si128(v, 8), v), wx));
    c = _mm_srli_epi16(_mm_add_epi16(c, round), 8); /* lanes 0..3: the colour and alpha */
    if (_mm_extract_epi16(c, 3) == 255)             /* opaque: the common case inside a bitmap */
        return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(c, zero)) & 0x00FFFFFFu;
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(c, 0xFF));
    __m128i under = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)d), zero), keep);
    under = _mm_add_epi16(under, _mm_set1_epi16(127));
    under = _mm_srli_epi16(_mm_mulhi_epu16(under, _mm_set1_epi16((short)0x8081)), 7);
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(c, under), zero)) & 0x00FFFFFFu;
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
    /* lround's result (halves away from zero) without its library call:
    ** x less its truncation is exact below 2^31. */
    const double x = v * 65536.0;
    if (!(std::fabs(x) < 2147483647.0))
        return (int32_t)std::lround(x);
    const int32_t i = (int32_t)x;
    const double rest = x - (double)i;
    /* Without branches: which way a row's first point rounds is as good
    ** as random, and a missed guess costs more than both tests. */
    return i + (int32_t)(rest >= 0.5) - (int32_t)(rest <= -0.5);
}

/* The row's span [*from, *to) narrowed to the x at which b + a x lies
** strictly between lo and hi, widened by a pixel on each side, in two
** parts.  span_from gives its first pixel exactly (each pixel's sample
** point is stepped from it), with one division; span_to an end at or a
** pixel or two past the exact one (the pixels past that see nothing),
** from a's reciprocal, and empties the span where a is nought and b lies
** outside.  A row whose exact span is empty may keep a pixel or two,
** which see nothing either. */
static inline void span_from(double a, double b, double lo, double hi, int *from, int to)
{
    if (std::fabs(a) < 1e-9)
        return;
    /* As "past from: the floor, at most to", without a branch (which
    ** bound the row's first pixel comes from changes from row to row);
    ** from only grows where it was past to, an empty row either way. */
    const double u = ((a > 0 ? lo : hi) - b) / a;
    *from = (int)std::max((double)*from, std::min(std::floor(u), (double)to));
}

static inline void span_to(double a, double inv_a, double b, double lo, double hi, int from, int *to)
{
    if (std::fabs(a) < 1e-9) {
        if (!(b > lo && b < hi))
            *to = from;
        return;
    }
    /* As "before to: the ceiling and two, at least from", likewise. */
    const double v = ((a > 0 ? hi : lo) - b) * inv_a;
    *to = (int)std::min((double)*to, std::max(std::ceil(v) + 2, (double)from));
}

/* The premultiplied-blend step (a << 8) + (b - a) w + 128, >> 8, of
** sample_over, in every lane. */
static inline __m128i lerp_lanes(__m128i a, __m128i b, __m128i w)
{
    const __m128i v = _mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(128)), 8);
}

/* The weights of four pixels (32-bit lanes, 0..255) as 16-bit lanes, each
** pixel's four times: pixels 0 and 1 in *lo, 2 and 3 in *hi. */
static inline void spread_weights(__m128i w, __m128i *lo, __m128i *hi)
{
    const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(w, w), _mm_packs_epi32(w, w));
    *lo = _mm_unpacklo_epi32(pairs, pairs);
    *hi = _mm_unpackhi_epi32(pairs, pairs);
}

/* sample_over for the four pixels out[0..3] whose sample points are
** (x[k], y[k]), that is (tx + k sx, ty + k sy), all with their texels
** inside the level; a pixel whose mask texel (mask[k], when mask is
** given) is black is left alone.  The same sums as sample_over, lane for
** lane. */
static inline void sample_four_over(const TextureLevel &lv, __m128i x, __m128i y, uint32_t *out, const uint32_t *mask,
                                    uint32_t tx, uint32_t ty, uint32_t sx, uint32_t sy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i byte = _mm_set1_epi32(0xFF);
    /* Texel indices (iy + 1) stride + ix + 1 in scalar code, which works
    ** beside the vector blend; from the lanes they would wait on moves
    ** out of the SSE registers. */
    auto index_of = [&](uint32_t k) {
        return (((int32_t)(ty + k * sy) >> 16) + 1) * lv.stride + ((int32_t)(tx + k * sx) >> 16) + 1;
    };
    const int32_t index[4] = {index_of(0), index_of(1), index_of(2), index_of(3)};
    const uint32_t *t = lv.texels.data();
    const size_t stride = (size_t)lv.stride;
    auto pair = [&](int k, int j, size_t below) {
        __m128 v = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i *)(t + index[k] + below)));
        return _mm_castps_si128(_mm_loadh_pi(v, (const __m64 *)(t + index[j] + below)));
    };
    const __m128i up01 = pair(0, 1, 0), up23 = pair(2, 3, 0), down01 = pair(0, 1, stride), down23 = pair(2, 3, stride);
    /* Each pixel's left and right texels, above and below. */
    const __m128i ul = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(up01), _mm_castsi128_ps(up23), 0x88));
    const __m128i ur = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(up01), _mm_castsi128_ps(up23), 0xDD));
    const __m128i dl = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(down01), _mm_castsi128_ps(down23), 0x88));
    const __m128i dr = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(down01), _mm_castsi128_ps(down23), 0xDD));
    __m128i wx_lo, wx_hi, wy_lo, wy_hi;
    spread_weights(_mm_and_si128(_mm_srli_epi32(x, 8), byte), &wx_lo, &wx_hi);
    spread_weights(_mm_and_si128(_mm_srli_epi32(y, 8), byte), &wy_lo, &wy_hi);
    const __m128i d = _mm_loadu_si128((const __m128i *)out);
    /* The upper texels' (a << 8) + 128 comes as bytes (a, 128) unpacked. */
    const __m128i half = _mm_set1_epi8((char)0x80);
    auto lerp_bytes = [&](__m128i a16, __m128i a_half, __m128i b16, __m128i w) {
        const __m128i v = _mm_add_epi16(a_half, _mm_mullo_epi16(_mm_sub_epi16(b16, a16), w));
        return _mm_srli_epi16(v, 8);
    };
    const __m128i c_lo = lerp_lanes(
        lerp_bytes(_mm_unpacklo_epi8(ul, zero), _mm_unpacklo_epi8(half, ul), _mm_unpacklo_epi8(dl, zero), wy_lo),
        lerp_bytes(_mm_unpacklo_epi8(ur, zero), _mm_unpacklo_epi8(half, ur), _mm_unpacklo_epi8(dr, zero), wy_lo),
        wx_lo);
    const __m128i c_hi = lerp_lanes(
        lerp_bytes(_mm_unpackhi_epi8(ul, zero), _mm_unpackhi_epi8(half, ul), _mm_unpackhi_epi8(dl, zero), wy_hi),
        lerp_bytes(_mm_unpackhi_epi8(ur, zero), _mm_unpackhi_epi8(half, ur), _mm_unpackhi_epi8(dr, zero), wy_hi),
        wx_hi);
    __m128i result = _mm_packus_epi16(c_lo, c_hi);
    const __m128i opaque = _mm_set1_epi32((int)0xFF000000u);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(result, opaque), opaque)) != 0xFFFF)
        result = _mm_packus_epi16(over_lanes(c_lo, _mm_unpacklo_epi8(d, zero)),
                                  over_lanes(c_hi, _mm_unpackhi_epi8(d, zero)));
    result = _mm_and_si128(result, _mm_set1_epi32(0x00FFFFFF));
    if (mask) {
        const __m128i hidden = _mm_cmpeq_epi32(_mm_loadu_si128((const __m128i *)mask), zero);
        result = _mm_or_si128(_mm_and_si128(hidden, d), _mm_andnot_si128(hidden, result));
    }
    _mm_storeu_si128((__m128i *)out, result);
}

/* The eight-pixel forms of lerp_bytes and lerp_lanes: (a << 8) + 128 +
** (b - a) w, >> 8, a and b the low or high bytes of each 128-bit half
** unpacked, the upper (a << 8) + 128 as the bytes (a, 128). */
WIDE static inline __m256i lerp_low_bytes(__m256i a, __m256i b, __m256i w)
{
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi8((char)0x80);
    const __m256i d = _mm256_sub_epi16(_mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(a, zero));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(half, a), _mm256_mullo_epi16(d, w)), 8);
}

WIDE static inline __m256i lerp_high_bytes(__m256i a, __m256i b, __m256i w)
{
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi8((char)0x80);
    const __m256i d = _mm256_sub_epi16(_mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(a, zero));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(half, a), _mm256_mullo_epi16(d, w)), 8);
}

WIDE static inline __m256i lerp_lanes8(__m256i a, __m256i b, __m256i w)
{
    const __m256i v = _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), w));
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(128)), 8);
}

/* over_lanes for four pixels' channels. */
WIDE static inline __m256i over_lanes8(__m256i c, __m256i d)
{
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xFF), 0xFF);
    __m256i under = _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha));
    under = _mm256_add_epi16(under, _mm256_set1_epi16(127));
    under = _mm256_srli_epi16(_mm256_mulhi_epu16(under, _mm256_set1_epi16((short)0x8081)), 7);
    return _mm256_add_epi16(c, under);
}

/* over_lanes for eight pixels' channels. */
WIDEST static inline __m512i over_lanes16(__m512i c, __m512i d)
{
    const __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(c, 0xFF), 0xFF);
    __m512i under = _mm512_mullo_epi16(d, _mm512_sub_epi16(_mm512_set1_epi16(255), alpha));
    under = _mm512_add_epi16(under, _mm512_set1_epi16(127));
    under = _mm512_srli_epi16(_mm512_mulhi_epu16(under, _mm512_set1_epi16((short)0x8081)), 7);
    return _mm512_add_epi16(c, under);
}

/* The order in which sample_eight_over holds its pixels' sample points
** and weights: each 128-bit half's unpacked low and high bytes then take
** pixels 0 1 4 5 and 2 3 6 7 of the pairs gathered. */
static const int32_t eight_order[8] = {0, 1, 4, 5, 2, 3, 6, 7};

/* sample_four_over for the eight pixels out[0..7] whose sample points
** are (tx, ty) plus the lanes of step_x and step_y (k sx and k sy, k in
** eight_order): each pixel's left and right texels, above and below, as
** two pairs gathered, each weight taken as byte 1 of its 16.16 lane; the
** same sums lane for lane. */
template <bool part>
WIDE static inline void sample_steps_over(const TextureLevel &lv, uint32_t tx, uint32_t ty, __m256i step_x,
                                          __m256i step_y, uint32_t *out, const uint32_t *mask, __m256i shown)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x = _mm256_add_epi32(_mm256_set1_epi32((int)tx), step_x);
    const __m256i y = _mm256_add_epi32(_mm256_set1_epi32((int)ty), step_y);
    const int stride = lv.stride;
    const long long *t = (const long long *)(lv.texels.data() + stride + 1); /* texel (0, 0) */
    /* Indices in pixel order 0..7 (qwords 0 2 1 3 of eight_order). */
    const __m256i index = _mm256_permute4x64_epi64(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(y, 16), _mm256_set1_epi32(stride)),
                         _mm256_srai_epi32(x, 16)),
        0xD8);
    const __m128i first = _mm256_castsi256_si128(index), last = _mm256_extracti128_si256(index, 1);
    const long long *below = (const long long *)((const uint32_t *)t + stride);
    const __m256i up0 = _mm256_i32gather_epi64(t, first, 4), up1 = _mm256_i32gather_epi64(t, last, 4);
    const __m256i down0 = _mm256_i32gather_epi64(below, first, 4), down1 = _mm256_i32gather_epi64(below, last, 4);
    /* Pixel k of a 128-bit half (eight_order) has its weight in byte 1
    ** of lane k: eight times, for its pair of texels, in 16-bit lanes. */
    const __m256i wy0 = _mm256_shuffle_epi8(y, _mm256_set1_epi16(-255)); /* 0xFF01 */
    const __m256i wy1 = _mm256_shuffle_epi8(y, _mm256_set1_epi16(-251));
    const __m256i wy2 = _mm256_shuffle_epi8(y, _mm256_set1_epi16(-247));
    const __m256i wy3 = _mm256_shuffle_epi8(y, _mm256_set1_epi16(-243));
    /* Each pixel's left and right texels blended down: 16-bit lanes,
    ** left in the low 64 bits of a half, right in the high. */
    const __m256i v0 = lerp_low_bytes(up0, down0, wy0), v1 = lerp_high_bytes(up0, down0, wy1);
    const __m256i v2 = lerp_low_bytes(up1, down1, wy2), v3 = lerp_high_bytes(up1, down1, wy3);
    const __m256i pick01 = _mm256_setr_epi8(1, -1, 1, -1, 1, -1, 1, -1, 5, -1, 5, -1, 5, -1, 5, -1, 1, -1, 1, -1, 1, -1,
                                            1, -1, 5, -1, 5, -1, 5, -1, 5, -1);
    const __m256i pick23 = _mm256_or_si256(pick01, _mm256_set1_epi16(8)); /* bytes 9 and 13, the -1 kept */
    const __m256i c_a =
        lerp_lanes8(_mm256_unpacklo_epi64(v0, v1), _mm256_unpackhi_epi64(v0, v1), _mm256_shuffle_epi8(x, pick01));
    const __m256i c_b =
        lerp_lanes8(_mm256_unpacklo_epi64(v2, v3), _mm256_unpackhi_epi64(v2, v3), _mm256_shuffle_epi8(x, pick23));
    /* Packed: pixels 0 1 4 5 | 2 3 6 7, as eight_order. */
    __m256i result = _mm256_packus_epi16(c_a, c_b);
    const __m256i opaque = _mm256_set1_epi32((int)0xFF000000u);
    const __m256i d = part ? _mm256_maskload_epi32((const int *)out, shown) : _mm256_loadu_si256((const __m256i *)out);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(result, opaque), opaque)) != -1) {
        const __m256i under = _mm256_permute4x64_epi64(d, 0xD8);
        result = _mm256_packus_epi16(over_lanes8(c_a, _mm256_unpacklo_epi8(under, zero)),
                                     over_lanes8(c_b, _mm256_unpackhi_epi8(under, zero)));
    }
    result = _mm256_and_si256(_mm256_permute4x64_epi64(result, 0xD8), _mm256_set1_epi32(0x00FFFFFF));
    if (mask) {
        const __m256i seen =
            part ? _mm256_maskload_epi32((const int *)mask, shown) : _mm256_loadu_si256((const __m256i *)mask);
        result = _mm256_blendv_epi8(result, d, _mm256_cmpeq_epi32(seen, zero));
    }
    if (part)
        _mm256_maskstore_epi32((int *)out, shown, result);
    else
        _mm256_storeu_si256((__m256i *)out, result);
}

/* sample_eight_over for the first n pixels out[0..n-1], n from 1 to 7,
** their sample points all inside the level: the others take the last
** one's point and are neither read nor written. */
WIDE static inline void sample_part_over(const TextureLevel &lv, uint32_t tx, uint32_t ty, uint32_t sx, uint32_t sy,
                                         int n, uint32_t *out, const uint32_t *mask)
{
    const __m256i k = _mm256_min_epi32(_mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7), _mm256_set1_epi32(n - 1));
    const __m256i shown = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    sample_steps_over<true>(lv, tx, ty, _mm256_mullo_epi32(k, _mm256_set1_epi32((int)sx)),
                            _mm256_mullo_epi32(k, _mm256_set1_epi32((int)sy)), out, mask, shown);
}

WIDE static inline void sample_eight_over(const TextureLevel &lv, uint32_t tx, uint32_t ty, const int32_t *step_x,
                                          const int32_t *step_y, uint32_t *out, const uint32_t *mask)
{
    sample_steps_over<false>(lv, tx, ty, _mm256_loadu_si256((const __m256i *)step_x),
                             _mm256_loadu_si256((const __m256i *)step_y), out, mask, _mm256_setzero_si256());
}

/* Byte picks for vpermb: in each 16-bit lane of 128-bit lane j, byte 1
** of 32-bit lane pixel_of(j, word) of the sample points (a 16.16 point's
** weight) and a zero byte of their upper half. */
struct BytePicks {
    alignas(64) uint8_t b[64];
};

template <typename PixelOf> static constexpr BytePicks weight_picks(PixelOf pixel_of)
{
    BytePicks t{};
    for (int p = 0; p < 64; p++)
        t.b[p] = (uint8_t)(p % 2 ? 63 : 4 * pixel_of(p / 16, (p % 16) / 2) + 1);
    return t;
}

/* The vertical blends take pixel 2j (low qword of 128-bit lane j) or
** 2j + 1 (high), the horizontal one pixels 2j and 2j + 1, four words each. */
static constexpr BytePicks picks_even = weight_picks([](int j, int) { return 2 * j; });
static constexpr BytePicks picks_odd = weight_picks([](int j, int) { return 2 * j + 1; });
static constexpr BytePicks picks_pairs = weight_picks([](int j, int w) { return 2 * j + w / 4; });

/* lerp_bytes in 512-bit lanes. */
WIDEST static inline __m512i lerp_down(__m512i a16, __m512i a_half, __m512i b16, __m512i w)
{
    return _mm512_srli_epi16(_mm512_add_epi16(a_half, _mm512_mullo_epi16(_mm512_sub_epi16(b16, a16), w)), 8);
}

WIDEST static inline __m512i weights16(__m256i points, const BytePicks &picks)
{
    return _mm512_maskz_permutexvar_epi8(~0ull, _mm512_load_si512(picks.b),
                                         _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(), points, 0));
}

/* sample_steps_over with 512-bit lanes, the pixels in their own order
** (step_x and step_y k sx and k sy for k = 0..7): each pixel's pair of
** upper and of lower texels gathered as one 64-bit lane, all eight in one
** gather; the same sums lane for lane.  shown: the pixels written. */
template <bool part>
WIDEST static inline void sample_steps_over16(const TextureLevel &lv, uint32_t tx, uint32_t ty, __m256i step_x,
                                              __m256i step_y, uint32_t *out, const uint32_t *mask, __mmask8 shown)
{
    const __m512i zero = _mm512_setzero_si512(), half = _mm512_set1_epi8((char)0x80);
    const __m256i x = _mm256_add_epi32(_mm256_set1_epi32((int)tx), step_x);
    const __m256i y = _mm256_add_epi32(_mm256_set1_epi32((int)ty), step_y);
    const int stride = lv.stride;
    const uint32_t *t = lv.texels.data() + stride + 1; /* texel (0, 0) */
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(y, 16), _mm256_set1_epi32(stride)),
                                           _mm256_srai_epi32(x, 16));
    const __m512i up = _mm512_mask_i32gather_epi64(zero, 0xFF, index, (const void *)t, 4);
    const __m512i down = _mm512_mask_i32gather_epi64(zero, 0xFF, index, (const void *)(t + stride), 4);
    /* Pixel 2j's left and right texels blended down, and pixel 2j + 1's. */
    const __m512i v_even = lerp_down(_mm512_unpacklo_epi8(up, zero), _mm512_unpacklo_epi8(half, up),
                                     _mm512_unpacklo_epi8(down, zero), weights16(y, picks_even));
    const __m512i v_odd = lerp_down(_mm512_unpackhi_epi8(up, zero), _mm512_unpackhi_epi8(half, up),
                                    _mm512_unpackhi_epi8(down, zero), weights16(y, picks_odd));
    const __m512i left = _mm512_maskz_unpacklo_epi64(0xFF, v_even, v_odd),
                  right = _mm512_maskz_unpackhi_epi64(0xFF, v_even, v_odd);
    const __m512i blend = _mm512_add_epi16(
        _mm512_slli_epi16(left, 8), _mm512_mullo_epi16(_mm512_sub_epi16(right, left), weights16(x, picks_pairs)));
    const __m512i c = _mm512_srli_epi16(_mm512_add_epi16(blend, _mm512_set1_epi16(128)), 8);
    __m256i result = _mm512_maskz_cvtepi16_epi8(~0u, c); /* pixels 0..7 */
    const __m256i opaque = _mm256_set1_epi32((int)0xFF000000u);
    const __m256i d = part ? _mm256_maskz_loadu_epi32(shown, out) : _mm256_loadu_si256((const __m256i *)out);
    if (_mm256_cmpeq_epi32_mask(_mm256_and_si256(result, opaque), opaque) != 0xFF) {
        /* as packus: the sums are below 511 */
        result = _mm512_maskz_cvtusepi16_epi8(~0u, over_lanes16(c, _mm512_cvtepu8_epi16(d)));
    }
    result = _mm256_and_si256(result, _mm256_set1_epi32(0x00FFFFFF));
    if (mask) {
        const __m256i seen = part ? _mm256_maskz_loadu_epi32(shown, mask) : _mm256_loadu_si256((const __m256i *)mask);
        result = _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(seen, _mm256_setzero_si256()), result, d);
    }
    if (part)
        _mm256_mask_storeu_epi32(out, shown, result);
    else
        _mm256_storeu_si256((__m256i *)out, result);
}

WIDEST static inline void sample_part_over16(const TextureLevel &lv, uint32_t tx, uint32_t ty, uint32_t sx, uint32_t sy,
                                             int n, uint32_t *out, const uint32_t *mask)
{
    const __m256i k = _mm256_min_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(n - 1));
    sample_steps_over16<true>(lv, tx, ty, _mm256_mullo_epi32(k, _mm256_set1_epi32((int)sx)),
                              _mm256_mullo_epi32(k, _mm256_set1_epi32((int)sy)), out, mask, (__mmask8)((1u << n) - 1));
}

WIDEST static inline void sample_eight_over16(const TextureLevel &lv, uint32_t tx, uint32_t ty, const int32_t *step_x,
                                              const int32_t *step_y, uint32_t *out, const uint32_t *mask)
{
    sample_steps_over16<false>(lv, tx, ty, _mm256_loadu_si256((const __m256i *)step_x),
                               _mm256_loadu_si256((const __m256i *)step_y), out, mask, 0xFF);
}

/* n pixels out[0..n-1] set to colour, those whose mask texel (when mask
** is given) is black left alone. */
static inline void fill_run_narrow(uint32_t *out, const uint32_t *mask, int n, uint32_t colour)
{
    const __m128i c = _mm_set1_epi32((int)colour), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i v = c;
        if (mask) {
            const __m128i hidden = _mm_cmpeq_epi32(_mm_loadu_si128((const __m128i *)(mask + i)), zero);
            v = _mm_or_si128(_mm_and_si128(hidden, _mm_loadu_si128((const __m128i *)(out + i))),
                             _mm_andnot_si128(hidden, c));
        }
        _mm_storeu_si128((__m128i *)(out + i), v);
    }
    for (; i < n; i++)
        if (!mask || mask[i])
            out[i] = colour;
}

WIDE static inline void fill_run_wide(uint32_t *out, const uint32_t *mask, int n, uint32_t colour)
{
    const __m256i c = _mm256_set1_epi32((int)colour);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i v = c;
        if (mask) {
            const __m256i hidden =
                _mm256_cmpeq_epi32(_mm256_loadu_si256((const __m256i *)(mask + i)), _mm256_setzero_si256());
            v = _mm256_blendv_epi8(c, _mm256_loadu_si256((const __m256i *)(out + i)), hidden);
        }
        _mm256_storeu_si256((__m256i *)(out + i), v);
    }
    fill_run_narrow(out + i, mask ? mask + i : nullptr, n - i, colour);
}

template <bool wide> static inline void fill_run(uint32_t *out, const uint32_t *mask, int n, uint32_t colour)
{
    if constexpr (wide)
        fill_run_wide(out, mask, n, colour);
    else
        fill_run_narrow(out, mask, n, colour);
}

/* A prepared drawing with what one region of it needs: the image, the
** level and the rows and columns to walk. */
struct SampledDrawing : SampledSetup {
    RenderImage &img;
    const TextureLevel &lv;
    PixelRect todo;
};

/* Draws the pixels from..to of a row (from at the sample point tx, ty),
** bilinear or nearest.  A pixel whose 2 x 2 texels are all the level's
** fill (near_other from 2 up) is left alone where the fill is
** transparent, and given the fill where it is opaque and drawing is
** unsmoothed, with the next pixels that the sample's move cannot take off
** the fill (smooth drawing skips so only from skip_least up, the rest it
** samples).  Smooth drawing over an opaque fill instead tests each step
** of four or eight pixels by the entry at its middle point (a chain of
** such skips waits on each entry, slower than sampling short runs) and
** writes the fill where the whole step sees only it; it takes a row's
** last one to seven pixels as one eight-pixel step. */
template <bool smooth, bool wide, bool widest>
static inline void walk(const SampledDrawing &s, uint32_t *out, const uint32_t *mask, int32_t tx, int32_t ty, int from,
                        int to)
{
    const TextureLevel &lv = s.lv;
    const uint32_t span_w = (uint32_t)lv.width + 1, span_h = (uint32_t)lv.height + 1;
    const size_t stride = (size_t)lv.stride;
    const uint32_t *texels = lv.texels.data();
    const uint8_t *near_other = lv.near_other.data();
    const uint32_t fill = lv.fill & 0x00FFFFFFu;
    const bool steps_fill = smooth && lv.fill != 0; /* else chains of skips */
    const uint32_t skip_least = smooth ? s.skip_least : 2;
    /* The entry at a point, (x, y) its texel. */
    auto near_at = [&](uint32_t x, uint32_t y) {
        return (uint32_t)near_other[(size_t)(((int32_t)y >> 16) + 1) * stride + (size_t)(((int32_t)x >> 16) + 1)];
    };
    /* Smooth drawing takes four pixels at a time where all their texels
    ** lie inside the level: ix from -1 to width - 1, iy from -1 to
    ** height - 1, tested as signed comparisons of 32-bit lanes. */
    auto lanes = [](int32_t t, int32_t step) {
        const uint32_t u = (uint32_t)t, st = (uint32_t)step;
        return _mm_setr_epi32((int)u, (int)(u + st), (int)(u + 2 * st), (int)(u + 3 * st));
    };
    const __m128i step4x = _mm_set1_epi32((int)(4 * (uint32_t)s.step_x));
    const __m128i step4y = _mm_set1_epi32((int)(4 * (uint32_t)s.step_y));
    __m128i vx = _mm_setzero_si128(), vy = _mm_setzero_si128();
    bool lanes_set = false;
    for (int x = from; x < to;) {
        /* ix, iy from -1 to width - 1 and height - 1 keep all four
        ** texels inside the padded level. */
        const int ix = tx >> 16, iy = ty >> 16;
        uint32_t advance = 1;
        if ((uint32_t)(ix + 1) < span_w && (uint32_t)(iy + 1) < span_h) {
            const size_t at = (size_t)(iy + 1) * stride + (size_t)(ix + 1);
            const uint32_t d = near_other[at];
            bool four = false, eight = false, part = false;
            if (d >= skip_least && !steps_fill) {
                /* The 2 x 2 texels here and at the next pixels are the
                ** level's fill while the sample has moved at most d - 2
                ** texels along x and y: nothing to draw, or the fill. */
                advance += ((d - 2) * s.skip_scale) >> 16;
                advance = std::min(advance, (uint32_t)(to - x));
                if (fill)
                    fill_run<wide>(out + x, mask ? mask + x : nullptr, (int)advance, fill);
            } else if (wide && s.eight_fits) {
                /* A row's last one to seven pixels as one part step. */
                const uint32_t last = (uint32_t)std::min(to - x, 8) - 1;
                const int jx = (int32_t)((uint32_t)tx + last * (uint32_t)s.step_x) >> 16;
                const int jy = (int32_t)((uint32_t)ty + last * (uint32_t)s.step_y) >> 16;
                eight = (uint32_t)(jx + 1) < span_w && (uint32_t)(jy + 1) < span_h;
                if constexpr (wide) {
                    if (eight && last < 7) {
                        if constexpr (widest)
                            sample_part_over16(lv, (uint32_t)tx, (uint32_t)ty, (uint32_t)s.step_x, (uint32_t)s.step_y,
                                               (int)last + 1, out + x, mask ? mask + x : nullptr);
                        else
                            sample_part_over(lv, (uint32_t)tx, (uint32_t)ty, (uint32_t)s.step_x, (uint32_t)s.step_y,
                                             (int)last + 1, out + x, mask ? mask + x : nullptr);
                        advance = last + 1;
                        eight = false;
                        part = true;
                    }
                }
            }
            if (!eight && !part && (d < skip_least || steps_fill) && s.four_fits && x + 4 <= to) {
                const int jx = (int32_t)((uint32_t)tx + s.step3_x) >> 16;
                const int jy = (int32_t)((uint32_t)ty + s.step3_y) >> 16;
                four = (uint32_t)(jx + 1) < span_w && (uint32_t)(jy + 1) < span_h;
                if (four && !lanes_set) {
                    vx = lanes(tx, s.step_x);
                    vy = lanes(ty, s.step_y);
                    lanes_set = true;
                }
            }
            if constexpr (wide) {
                if (eight) {
                    /* Eight at a time, the first step and then as this
                    ** loop would take them without its other tests: the
                    ** next eight's first point lies between this one's
                    ** last and its own last, so both inside put it inside
                    ** too. */
                    uint32_t ux = (uint32_t)tx, uy = (uint32_t)ty;
                    int at8 = x;
                    for (;;) {
                        if (steps_fill && near_at(ux + s.step4_x, uy + s.step4_y) >= s.fill_eight)
                            fill_run<wide>(out + at8, mask ? mask + at8 : nullptr, 8, fill);
                        else if constexpr (widest)
                            sample_eight_over16(lv, ux, uy, s.pixel_x, s.pixel_y, out + at8,
                                                mask ? mask + at8 : nullptr);
                        else
                            sample_eight_over(lv, ux, uy, s.eight_x, s.eight_y, out + at8, mask ? mask + at8 : nullptr);
                        if (at8 + 16 > to)
                            break;
                        const uint32_t nx = ux + s.step8_x, ny = uy + s.step8_y;
                        const int jx = (int32_t)(nx + s.step7_x) >> 16, jy = (int32_t)(ny + s.step7_y) >> 16;
                        if (!((uint32_t)(jx + 1) < span_w && (uint32_t)(jy + 1) < span_h) ||
                            (!steps_fill && near_at(nx, ny) >= skip_least))
                            break;
                        ux = nx;
                        uy = ny;
                        at8 += 8;
                    }
                    advance = (uint32_t)(at8 - x) + 8;
                }
            }
            if (four) {
                if (steps_fill && near_at((uint32_t)tx + 2 * (uint32_t)s.step_x,
                                          (uint32_t)ty + 2 * (uint32_t)s.step_y) >= s.fill_four)
                    fill_run<wide>(out + x, mask ? mask + x : nullptr, 4, fill);
                else
                    sample_four_over(lv, vx, vy, out + x, mask ? mask + x : nullptr, (uint32_t)tx, (uint32_t)ty,
                                     (uint32_t)s.step_x, (uint32_t)s.step_y);
                advance = 4;
            } else if (!eight && !part && (d < skip_least || steps_fill) && (!mask || mask[x])) {
                if (d >= 2) {
                    if (fill)
                        out[x] = fill; /* an opaque fill's, one pixel */
                } else if (smooth) {
                    out[x] = sample_over(texels + at, stride, ((uint32_t)tx >> 8) & 0xFFu, ((uint32_t)ty >> 8) & 0xFFu,
                                         out[x]);
                } else {
                    /* The texel whose centre is nearest: tx + 1/2 truncated. */
                    const int nx = (tx + 0x8000) >> 16, ny = (ty + 0x8000) >> 16;
                    const uint32_t t = lv.row(std::min(ny, lv.height))[std::min(nx, lv.width)];
                    if (t >> 24)
                        out[x] = t & 0x00FFFFFFu;
                }
            }
        }
        x += (int)advance;
        tx = (int32_t)((uint32_t)tx + advance * (uint32_t)s.step_x);
        ty = (int32_t)((uint32_t)ty + advance * (uint32_t)s.step_y);
        if (advance == 4 && lanes_set) {
            vx = _mm_add_epi32(vx, step4x);
            vy = _mm_add_epi32(vy, step4y);
        } else {
            lanes_set = false;
        }
    }
}

/* A span bound with a's reciprocal, widened by two pixels on each side
** (a product's rounding and the 16.16 stepping's drift stay well inside
** that), without floor and ceil's library calls: from is never negative,
** so a lower bound past it truncates to its floor, and an upper bound
** above from - 3 truncates to at most a pixel under its ceiling. */
static inline void box_span(double a, double inv_a, double b, double lo, double hi, int *from, int *to)
{
    if (std::fabs(a) < 1e-9) {
        if (!(b > lo && b < hi))
            *to = *from;
        return;
    }
    double u = (lo - b) * inv_a, v = (hi - b) * inv_a;
    if (u > v)
        std::swap(u, v);
    if (!(u < *to + 2.0) || !(v > *from - 3.0)) { /* NaN too */
        *to = *from;
        return;
    }
    if (u > *from + 2)
        *from = (int)u - 2; /* floor(u) - 2 */
    if (v + 3 < *to)
        *to = (int)v + 3; /* ceil(v) + 2 at least, exclusive */
}

struct PixelRun {
    int from, to;
};

/* A content box of the level as a drawing meets it: the sample points
** that can see its texels (ix from x0 - 1 to x1, iy likewise) and the
** image rows it can reach. */
struct BoxReach {
    double lo_x, hi_x, lo_y, hi_y;
    int y0, y1;
};

/* The level's content boxes that reach the rows y0..y1 of the drawing;
** their number. */
static int box_reach(const SampledDrawing &s, BoxReach *out)
{
    int n = 0;
    for (const TextureLevel::Box &b : s.lv.boxes) {
        PixelRect r;
        /* reach_of's corners half a texel out, and its widening, take in
        ** the texels' reach past the box. */
        if (!reach_of(s.m, b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1, &r) || r.y1 <= s.todo.y0 || r.y0 >= s.todo.y1)
            continue;
        out[n++] = BoxReach{b.x0 - 1.0, b.x1 + 1.0, b.y0 - 1.0, b.y1 + 1.0, r.y0, r.y1};
    }
    return n;
}

/* The pixels from..to of row y whose sample points (row_x, row_y at
** pixel 0) can see the texels of one of the boxes, as runs in order, none
** overlapping; their number. */
static int content_runs(const SampledDrawing &s, const BoxReach *boxes, int n_boxes, int y, double row_x, double row_y,
                        int from, int to, PixelRun *runs)
{
    int n = 0;
    for (int k = 0; k < n_boxes; k++) {
        const BoxReach &b = boxes[k];
        if (y < b.y0 || y >= b.y1)
            continue;
        int f = from, t = to;
        box_span(s.m.ax, s.inv_ax, row_x, b.lo_x, b.hi_x, &f, &t);
        box_span(s.m.ay, s.inv_ay, row_y, b.lo_y, b.hi_y, &f, &t);
        if (f >= t)
            continue;
        int i = n++;
        for (; i > 0 && runs[i - 1].from > f; i--)
            runs[i] = runs[i - 1];
        runs[i] = PixelRun{f, t};
    }
    int kept = 0;
    for (int i = 0; i < n; i++) {
        if (kept && runs[i].from <= runs[kept - 1].to)
            runs[kept - 1].to = std::max(runs[kept - 1].to, runs[i].to);
        else
            runs[kept++] = runs[i];
    }
    return kept;
}

/* Every row of the drawing: only the part of the row that can show
** anything is walked; the walk starts where a drawing of the whole area
** starts, so that every pixel gets the same sample point. */
template <bool smooth, bool wide, bool widest = false> static inline void draw_rows(const SampledDrawing &s)
{
    const SampleMap &m = s.m;
    BoxReach boxes[TextureLevel::max_content_boxes];
    const int n_boxes = box_reach(s, boxes);
    for (int y = s.todo.y0; y < s.todo.y1; y++) {
        int from = s.area.x0, to = s.area.x1;
        const uint32_t *mask_row = nullptr; /* pixel x at mask_row[x] */
        if (s.mask) {
            const size_t my = (size_t)(y - s.mask_y);
            from = std::max(from, s.mask_x + s.mask->row_first[my]);
            to = std::min(to, s.mask_x + s.mask->row_last[my] + 1);
            mask_row = s.mask->levels[0].row((int)my) - s.mask_x;
        }
        const double row_x = m.bx * y + m.cx, row_y = m.by * y + m.cy;
        span_to(m.ax, s.inv_ax, row_x, s.lo_x, s.hi_x, from, &to);
        span_to(m.ay, s.inv_ay, row_y, s.lo_y, s.hi_y, from, &to);
        if (from >= to)
            continue;
        /* With content boxes, only the pixels whose sample can meet one, in
        ** order; a row that meets none needs no more. */
        PixelRun runs[TextureLevel::max_content_boxes];
        int n = 1;
        if (!s.lv.boxes.empty() && !(n = content_runs(s, boxes, n_boxes, y, row_x, row_y, from, to, runs)))
            continue;
        span_from(m.ax, row_x, s.lo_x, s.hi_x, &from, to);
        span_from(m.ay, row_y, s.lo_y, s.hi_y, &from, to);
        if (from >= to)
            continue;
        int32_t tx = to_fixed(m.ax * from + row_x);
        int32_t ty = to_fixed(m.ay * from + row_y);
        if (from < s.todo.x0) {
            /* The same wrap-around sums as stepping pixel by pixel. */
            const uint32_t skip = (uint32_t)(s.todo.x0 - from);
            tx = (int32_t)((uint32_t)tx + skip * (uint32_t)s.step_x);
            ty = (int32_t)((uint32_t)ty + skip * (uint32_t)s.step_y);
            from = s.todo.x0;
        }
        to = std::min(to, s.todo.x1);
        uint32_t *out = s.img.pixels.data() + (size_t)y * (size_t)s.img.width;
        if (s.lv.boxes.empty())
            runs[0] = PixelRun{from, to};
        /* Each run within the span, its first sample point stepped to as
        ** the walk would. */
        for (int i = 0; i < n; i++) {
            const int run_from = std::max(runs[i].from, from), run_to = std::min(runs[i].to, to);
            const uint32_t skip = (uint32_t)(run_from - from);
            if (run_from < run_to)
                walk<smooth, wide, widest>(s, out, mask_row, (int32_t)((uint32_t)tx + skip * (uint32_t)s.step_x),
                                           (int32_t)((uint32_t)ty + skip * (uint32_t)s.step_y), run_from, run_to);
        }
    }
}

/* The smooth rows with eight pixels at a time, for processors with AVX2;
** flattened so that the eight-pixel step is inlined under this target. */
WIDE __attribute__((flatten)) static void draw_rows_wide(const SampledDrawing &s)
{
    draw_rows<true, true>(s);
}

/* The same with AVX-512's eight-pixel step. */
WIDEST __attribute__((flatten)) static void draw_rows_widest(const SampledDrawing &s)
{
    draw_rows<true, true, true>(s);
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

bool prepare_sampled(const RenderImage &img, const Texture &tex, const SampleMap &map0, PixelRect clip,
                     const Texture *mask, int mask_x, int mask_y, bool smooth, SampledSetup *out)
{
    SampledSetup &s = *out;
    s = SampledSetup{};
    PixelRect r;
    if (!sampled_area(img, tex, map0, clip, mask, mask_x, mask_y, &r))
        return false;
    /* Level k's texel centres lie at level-0 points 2^k (i + 0.5) - 0.5.
    ** Unsmoothed drawing takes the nearest texel of the bitmap itself. */
    const int level = smooth ? std::min(levels_for_map(map0), (int)tex.levels.size()) - 1 : 0;
    const double k = std::ldexp(1.0, -level);
    const double off = 0.5 * k - 0.5;
    s.tex = &tex;
    s.mask = mask;
    s.mask_x = mask_x;
    s.mask_y = mask_y;
    s.level = level;
    s.smooth = smooth;
    s.m = SampleMap{map0.ax * k, map0.bx * k, map0.cx * k + off, map0.ay * k, map0.by * k, map0.cy * k + off};
    s.area = r;
    /* Sample points from which the 2 x 2 texels can reach the content. */
    s.lo_x = (tex.x0 >> level) - 1.0;
    s.hi_x = (tex.x1 >> level) + 1.0;
    s.lo_y = (tex.y0 >> level) - 1.0;
    s.hi_y = (tex.y1 >> level) + 1.0;
    s.step_x = to_fixed(s.m.ax);
    s.step_y = to_fixed(s.m.ay);
    s.inv_ax = 1.0 / s.m.ax;
    s.inv_ay = 1.0 / s.m.ay;
    const uint32_t sx = (uint32_t)s.step_x, sy = (uint32_t)s.step_y;
    s.step3_x = 3 * sx;
    s.step3_y = 3 * sy;
    s.step4_x = 4 * sx;
    s.step4_y = 4 * sy;
    s.step7_x = 7 * sx;
    s.step7_y = 7 * sy;
    s.step8_x = 8 * sx;
    s.step8_y = 8 * sy;
    /* Pixels a sample moving one texel spans, 16.16: from below, so that
    ** a skip never goes too far (no step counts as the least), and held
    ** under 2^24 so that a skip of up to 253 texels stays in 32 bits. */
    const uint32_t step_most = (uint32_t)std::max(std::abs((int64_t)s.step_x), std::abs((int64_t)s.step_y));
    s.skip_scale = (uint32_t)std::min(((uint64_t)1 << 32) / std::max(step_most, 1u), ((uint64_t)1 << 24) - 1);
    /* Four pixels whose first and last sample points are inside have all
    ** four inside: the points lie on a line and, with a level under 16384
    ** texels a side and steps under 2^28, the last is reached without
    ** wrapping; eight likewise with steps under 2^27. */
    const TextureLevel &lv = tex.levels[(size_t)level];
    const int64_t step_abs = std::max(std::abs((int64_t)s.step_x), std::abs((int64_t)s.step_y));
    s.four_fits = smooth && lv.width < 16384 && lv.height < 16384 && step_abs < (1 << 28);
    s.eight_fits = s.four_fits && step_abs < (1 << 27);
    /* A step of four or eight pixels sees only the fill when the entry at
    ** its middle point (pixel 2 or 4) lets the sample move two or four
    ** pixels either way: the least such entries.  Smooth drawing skips
    ** over transparency only where that passes four pixels or more (a
    ** shorter skip, waiting on its entry, costs more than a step that
    ** samples them: transparent texels leave a pixel as it was). */
    auto least_entry = [&](uint32_t pixels) {
        const uint32_t texels = ((pixels << 16) + s.skip_scale - 1) / std::max(s.skip_scale, 1u);
        return std::min(texels + 2, 256u);
    };
    s.skip_least = least_entry(3);
    s.fill_four = least_entry(2);
    s.fill_eight = least_entry(4);
    for (int j = 0; j < 8; j++) {
        s.eight_x[j] = (int32_t)((uint32_t)eight_order[j] * sx);
        s.eight_y[j] = (int32_t)((uint32_t)eight_order[j] * sy);
        s.pixel_x[j] = (int32_t)((uint32_t)j * sx);
        s.pixel_y[j] = (int32_t)((uint32_t)j * sy);
    }
    return true;
}

void draw_prepared(RenderImage &img, const SampledSetup &setup, PixelRect only)
{
    if (!setup.tex)
        return;
    const PixelRect todo = rect_intersection(setup.area, only);
    if (rect_empty(todo))
        return;
    const SampledDrawing s{setup, img, setup.tex->levels[(size_t)setup.level], todo};
    if (!s.smooth)
        draw_rows<false, false>(s);
    else if (sampler_wide && sampler_widest)
        draw_rows_widest(s);
    else if (sampler_wide)
        draw_rows_wide(s);
    else
        draw_rows<true, false>(s);
}

void draw_sampled(RenderImage &img, const Texture &tex, const SampleMap &map, PixelRect clip, const Texture *mask,
                  int mask_x, int mask_y, bool smooth, const PixelRect *only)
{
    SampledSetup s;
    if (prepare_sampled(img, tex, map, clip, mask, mask_x, mask_y, smooth, &s))
        draw_prepared(img, s, only ? *only : s.area);
}
