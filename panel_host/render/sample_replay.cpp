/* sample_replay.cpp: kept samples of a sampled drawing, and their replay. */
#include "render/sample_replay.h"

#include "render/sample_blend.h"

#include <algorithm>

static constexpr uint32_t white = 0x00FFFFFFu;

/* Transparent samples between two runs of a row that are fewer than
** this are kept inside one run: a blend of (0, 0) leaves the pixel as it
** is, and a run costs more than a few pixels. */
static constexpr int gap_most = 8;

/* The sample of a pixel drawn over black (b) and over white (w): c = b
** and 255 - a = w - b in every channel; false where the channels
** disagree or a colour exceeds the alpha. */
static bool sample_of(uint32_t b, uint32_t w, uint32_t *sample)
{
    const int keep = (int)(w & 0xFF) - (int)(b & 0xFF);
    const int alpha = 255 - keep;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = (int)(b >> shift & 0xFF);
        if ((int)(w >> shift & 0xFF) - c != keep || c > alpha)
            return false;
    }
    if (keep < 0)
        return false;
    *sample = (uint32_t)alpha << 24 | b;
    return true;
}

bool SampleReplay::keep(const RenderImage &img, const SampledSetup &s, size_t most_bytes)
{
    clear();
    const PixelRect a = s.area;
    if (!s.tex || rect_empty(a))
        return false;
    const size_t w = (size_t)(a.x1 - a.x0), h = (size_t)(a.y1 - a.y0);
    if (w * h * sizeof(uint32_t) > most_bytes)
        return false;
    /* Drawn over black, those pixels put aside, then over white. */
    RenderImage scratch{img.width, img.height, std::vector<uint32_t>(img.pixels.size(), 0u)};
    draw_prepared(scratch, s, a);
    std::vector<uint32_t> over_black(w * h);
    for (size_t y = 0; y < h; y++) {
        uint32_t *row = scratch.pixels.data() + ((size_t)a.y0 + y) * (size_t)img.width + (size_t)a.x0;
        std::copy(row, row + w, over_black.begin() + (ptrdiff_t)(y * w));
        std::fill(row, row + w, white);
    }
    draw_prepared(scratch, s, a);

    area_ = a;
    row_begin_.reserve(h + 1);
    for (size_t y = 0; y < h; y++) {
        row_begin_.push_back((uint32_t)runs_.size());
        const uint32_t *b = over_black.data() + y * w;
        const uint32_t *wh = scratch.pixels.data() + ((size_t)a.y0 + y) * (size_t)img.width + (size_t)a.x0;
        const size_t row_runs = runs_.size();
        for (size_t x = 0; x < w; x++) {
            uint32_t sample;
            if (!sample_of(b[x], wh[x], &sample)) {
                clear();
                return false;
            }
            if (!sample)
                continue;
            const int ix = a.x0 + (int)x;
            if (runs_.size() > row_runs && ix - runs_.back().x1 < gap_most) {
                samples_.resize(samples_.size() + (size_t)(ix - runs_.back().x1), 0u);
            } else {
                runs_.push_back(Run{ix, ix, (uint32_t)samples_.size()});
            }
            samples_.push_back(sample);
            runs_.back().x1 = ix + 1;
        }
        if (bytes() > most_bytes) {
            clear();
            return false;
        }
    }
    row_begin_.push_back((uint32_t)runs_.size());
    runs_.shrink_to_fit();
    samples_.shrink_to_fit();
    return true;
}

size_t SampleReplay::bytes() const
{
    return row_begin_.capacity() * sizeof(uint32_t) + runs_.capacity() * sizeof(Run) +
           samples_.capacity() * sizeof(uint32_t);
}

/* n samples over out[0 .. n), four at a time: an opaque four copied,
** others blended by over_lanes, the sampler's own blend. */
static void blend_row(uint32_t *out, const uint32_t *samples, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i opaque = _mm_set1_epi32((int)0xFF000000u);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i c = _mm_loadu_si128((const __m128i *)(samples + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(c, opaque), opaque)) != 0xFFFF) {
            const __m128i d = _mm_loadu_si128((const __m128i *)(out + i));
            c = _mm_packus_epi16(over_lanes(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)),
                                 over_lanes(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
        }
        _mm_storeu_si128((__m128i *)(out + i), _mm_and_si128(c, colour));
    }
    for (; i < n; i++) {
        const uint32_t c = samples[i];
        if (c >> 24 == 0xFF) {
            out[i] = c & 0x00FFFFFFu;
        } else if (c) {
            const __m128i lanes = over_lanes(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)c), zero),
                                             _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)out[i]), zero));
            out[i] = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(lanes, zero)) & 0x00FFFFFFu;
        }
    }
}

void SampleReplay::replay(RenderImage &img, PixelRect only) const
{
    const PixelRect r = rect_intersection(area_, only);
    if (!kept() || rect_empty(r))
        return;
    for (int y = r.y0; y < r.y1; y++) {
        uint32_t *out = img.pixels.data() + (size_t)y * (size_t)img.width;
        const size_t row = (size_t)(y - area_.y0);
        for (uint32_t k = row_begin_[row]; k < row_begin_[row + 1]; k++) {
            const Run &run = runs_[k];
            if (run.x0 >= r.x1)
                break;
            const int from = std::max(run.x0, r.x0), to = std::min(run.x1, r.x1);
            if (from < to)
                blend_row(out + from, samples_.data() + run.at + (from - run.x0), to - from);
        }
    }
}
