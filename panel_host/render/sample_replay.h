/* sample_replay.h: the samples of a sampled drawing, kept so that the
** drawing can be laid again over a changed ground without sampling.
**
** A sampled drawing lays on each pixel of its area a premultiplied
** sample, colour c and alpha a with c <= a in every channel, as
**     out = c + (d (255 - a) + 127) / 255      per channel, d the pixel below
** (sample_over and its four- and eight-pixel forms: an opaque sample
** gives c, which the formula gives too; nearest sampling puts an opaque
** texel or leaves d, the samples (t, 255) and (0, 0); a pixel the drawing
** skips or its window hides is the sample (0, 0)).  Over black that is c
** and over white c + 255 - a, so two drawings onto a scratch image give
** every sample, and the same formula over any other ground gives the
** pixels that a drawing over that ground gives.
*/
#ifndef SAMPLE_REPLAY_H
#define SAMPLE_REPLAY_H

#include "render/bitmap_draw.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SampleReplay {
public:
    /* Keeps the samples of the prepared drawing s, for an image of img's
    ** size.  False, and nothing kept, where s draws nothing, where they
    ** would take more than most_bytes, or where a pixel does not follow
    ** the formula above (then replaying could differ). */
    bool keep(const RenderImage &img, const SampledSetup &s, size_t most_bytes);
    /* The kept samples blended over img inside `only`: the pixels that
    ** draw_prepared gives there, and nothing else touched. */
    void replay(RenderImage &img, PixelRect only) const;
    bool kept() const { return !row_begin_.empty(); }
    size_t bytes() const;
    void clear() { *this = SampleReplay{}; }

private:
    /* Row y's runs are runs_[row_begin_[y - area_.y0] .. the next), in
    ** order: the pixels x0 <= x < x1 of samples that are not (0, 0), with
    ** short gaps of them, their samples from samples_[at] on. */
    struct Run {
        int x0, x1;
        uint32_t at;
    };
    PixelRect area_{0, 0, 0, 0};
    std::vector<uint32_t> row_begin_;
    std::vector<Run> runs_;
    std::vector<uint32_t> samples_; /* 0xAARRGGBB, premultiplied */
};

#endif
