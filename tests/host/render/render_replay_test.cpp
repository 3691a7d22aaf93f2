/* render_replay_test.cpp: kept samples of a sampled drawing, blended over
** another ground, give the pixels of a drawing over that ground: for
** every blend (opaque, partial, transparent), window, level, nearest
** texel and region, kept on one SIMD path and compared with the other;
** and what keeping them refuses. */
#include "render/bitmap_draw.h"
#include "render/sample_replay.h"
#include "render/texture_cache.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

/* Noise with transparent holes: opaque, partial and empty samples alike. */
HostBitmap holed_noise(int w, int h, std::mt19937 &rng)
{
    return make_bitmap(w, h, 0, [&](int, int, uint32_t) { return rng() % 3 ? rng() & 0xFFFFFFu : 0u; });
}

RenderImage noise_ground(int w, int h, std::mt19937 &rng)
{
    RenderImage img{w, h, std::vector<uint32_t>((size_t)w * (size_t)h)};
    for (uint32_t &p : img.pixels)
        p = rng() & 0xFFFFFFu;
    return img;
}

SampleMap turned(double angle, double scale, double cx, double cy)
{
    const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    return SampleMap{c, s, cx, -s, c, cy};
}

struct ReplayCase {
    const char *what;
    int w, h;
    double angle, scale;
    bool window, smooth;
};

/* Keeps the drawing's samples with the AVX2 path where there is one, then
** on both paths compares each replay over new grounds, whole and in a
** part, with drawing there. */
void expect_replay_draws_alike(const HostBitmap &bmp, const SampleMap &map, const HostBitmap *window, bool smooth,
                               PixelRect part, int w, int h, std::mt19937 &rng)
{
    TextureCache cache, windows;
    const Texture &tex = cache.get(bmp, levels_for_map(map));
    const Texture *mask = window ? &windows.get(*window, 1) : nullptr;
    const RenderImage first = noise_ground(w, h, rng);
    SampledSetup s;
    if (!prepare_sampled(first, tex, map, image_rect(first), mask, 30, 20, smooth, &s))
        return; /* draws nothing: nothing to keep */
    set_sampler_wide(true);
    SampleReplay replay;
    ASSERT_TRUE(replay.keep(first, s, (size_t)1 << 24));
    for (bool wide : {true, false}) {
        set_sampler_wide(wide);
        for (const PixelRect only : {image_rect(first), part}) {
            const RenderImage ground = noise_ground(w, h, rng);
            RenderImage drawn = ground, replayed = ground;
            draw_prepared(drawn, s, only);
            replay.replay(replayed, only);
            EXPECT_TRUE(drawn.pixels == replayed.pixels) << (wide ? "wide" : "fallback");
        }
    }
    set_sampler_wide(true);
}

} // namespace

TEST(SampleReplay, ReplayOverAnyGroundIsTheDrawing)
{
    // clang-format off
    const ReplayCase cases[] = {
        /* what                               w    h    angle  scale window smooth */
        {"turned at its own size",            70,  130, 0.6,   1.0,  false, true },
        {"reduced three levels, windowed",    200, 180, 2.0,   9.0,  true,  true },
        {"half size, a quarter turn",         150, 150, std::acos(0.0), 2.0, true, true},
        {"enlarged (partial blends inside)",  30,  20,  0.3,   0.25, false, true },
        {"nearest texel, windowed",           60,  60,  1.1,   0.8,  true,  false},
        {"one texel",                         1,   1,   0.0,   0.05, false, true },
    };
    // clang-format on
    std::mt19937 rng(77);
    const HostBitmap window = make_bitmap(150, 150, 0, [](int x, int y, uint32_t) {
        return std::hypot(x - 74.5, y - 74.5) <= 75 && (x + 2 * y) % 13 ? rgb(1, 1, 1) : 0u;
    });
    for (const ReplayCase &c : cases) {
        SCOPED_TRACE(c.what);
        const HostBitmap bmp = holed_noise(c.w, c.h, rng);
        const SampleMap map = turned(c.angle, c.scale, c.w / 2.0 - 100 * c.scale, c.h / 2.0 - 95 * c.scale);
        expect_replay_draws_alike(bmp, map, c.window ? &window : nullptr, c.smooth, PixelRect{61, 50, 143, 131}, 238,
                                  239, rng);
    }
}

/* Random maps, windows and regions, past the edges of the image. */
TEST(SampleReplay, ReplayIsTheDrawingOnRandomMaps)
{
    std::mt19937 rng(5);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int n = 0; n < 150; n++) {
        SCOPED_TRACE("map " + std::to_string(n));
        const HostBitmap bmp = holed_noise(any(1, 80), any(1, 80), rng);
        const SampleMap map = turned(real(0, 7), std::exp(real(-2.0, 2.5)), real(-60, 60), real(-60, 60));
        const HostBitmap window = holed_noise(any(1, 150), any(1, 150), rng);
        const PixelRect part{any(-10, 80), any(-10, 80), any(20, 200), any(20, 200)};
        expect_replay_draws_alike(bmp, map, any(0, 1) ? &window : nullptr, any(0, 3) != 0, part, any(1, 180),
                                  any(1, 180), rng);
    }
}

/* Keeping refuses a drawing of nothing and samples past its bound, and
** then replays nothing. */
TEST(SampleReplay, KeepsNothingPastItsBound)
{
    std::mt19937 rng(9);
    const HostBitmap bmp = make_bitmap(100, 100, rgb(250, 250, 250));
    TextureCache cache;
    const SampleMap map = turned(0.5, 1.0, -20, -30);
    const Texture &tex = cache.get(bmp, levels_for_map(map));
    const RenderImage ground = noise_ground(200, 200, rng);
    SampledSetup s;
    ASSERT_TRUE(prepare_sampled(ground, tex, map, image_rect(ground), nullptr, 0, 0, true, &s));
    SampleReplay replay;
    ASSERT_TRUE(replay.keep(ground, s, (size_t)1 << 20));
    EXPECT_GT(replay.bytes(), 0u);
    EXPECT_FALSE(replay.keep(ground, s, replay.bytes() / 2));
    EXPECT_FALSE(replay.kept());
    EXPECT_EQ(replay.bytes(), 0u);
    RenderImage after = ground;
    replay.replay(after, image_rect(after));
    EXPECT_TRUE(after.pixels == ground.pixels);
    EXPECT_FALSE(replay.keep(ground, SampledSetup{}, (size_t)1 << 20));
}
