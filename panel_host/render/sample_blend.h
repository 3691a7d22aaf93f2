/* sample_blend.h: a premultiplied sample laid over the pixel below it,
** the blend of the sampler's four-pixel step and of kept samples
** replayed (sample_replay.h), so that both give the very same pixels. */
#ifndef SAMPLE_BLEND_H
#define SAMPLE_BLEND_H

#include <emmintrin.h> /* SSE2: the library is built with -msse2 */

/* c (two pixels' channels, 16-bit lanes) over d, as sample_over. */
static inline __m128i over_lanes(__m128i c, __m128i d)
{
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
    __m128i under = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    under = _mm_add_epi16(under, _mm_set1_epi16(127));
    under = _mm_srli_epi16(_mm_mulhi_epu16(under, _mm_set1_epi16((short)0x8081)), 7);
    return _mm_add_epi16(c, under);
}

#endif
