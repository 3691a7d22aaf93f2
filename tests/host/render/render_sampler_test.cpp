/* render_sampler_test.cpp: the sampler's AVX2 path (eight pixels at a
** time) and its SSE2 fallback give the very same pixels, for maps, levels,
** windows, clips and redrawn regions of every kind; so do the copies,
** a walk led by the levels' content boxes and one without them, and a
** walk that skips or fills where a level holds only its fill and one
** that samples every pixel. */
#include "render/bitmap_draw.h"
#include "render/texture_cache.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

/* The bitmaps a sampler meets: noise with transparent holes (every
** blend), an opaque disc (the compass card), thin lines on black (the
** needles, mostly skipped) and a single texel. */
enum class Look { noise, disc, lines, dot };

HostBitmap look_bitmap(Look look, int w, int h, std::mt19937 &rng)
{
    return make_bitmap(w, h, 0, [&](int x, int y, uint32_t) -> uint32_t {
        switch (look) {
        case Look::noise:
            return rng() % 4 ? rng() & 0xFFFFFFu : 0u;
        case Look::disc:
            return std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0) <= std::min(w, h) / 2.0
                       ? rgb(20 + (x * 7) % 200, 40 + (y * 5) % 200, 90)
                       : 0u;
        case Look::lines:
            return x % 9 == 4 || y % 13 == 6 ? rgb(250, 250, 250) : 0u;
        case Look::dot:
            return rgb(200, 30, 90);
        }
        return 0u;
    });
}

/* An image of w x h random opaque pixels, to draw over. */
RenderImage noise_image(int w, int h, std::mt19937 &rng)
{
    RenderImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize((size_t)w * (size_t)h);
    for (uint32_t &p : img.pixels)
        p = rng() & 0xFFFFFFu;
    return img;
}

struct SamplerCase {
    const char *what;
    Look look;
    int w, h;
    double angle, scale; /* texels per image pixel */
    bool window, smooth;
};

/* Both paths on the same image, drawing and redrawing the part `only`. */
void expect_same_pixels(const HostBitmap &bmp, const SampleMap &map, const HostBitmap *window, int wx, int wy,
                        bool smooth, const PixelRect *only, const RenderImage &ground)
{
    TextureCache cache, windows;
    const Texture &tex = cache.get(bmp, levels_for_map(map));
    const Texture *mask = window ? &windows.get(*window, 1) : nullptr;
    RenderImage wide = ground, narrow = ground;
    set_sampler_wide(true);
    draw_sampled(wide, tex, map, image_rect(wide), mask, wx, wy, smooth, only);
    set_sampler_wide(false);
    draw_sampled(narrow, tex, map, image_rect(narrow), mask, wx, wy, smooth, only);
    set_sampler_wide(true);
    EXPECT_TRUE(wide.pixels == narrow.pixels);
}

SampleMap turned(double angle, double scale, double cx, double cy)
{
    const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    return SampleMap{c, s, cx, -s, c, cy};
}

/* tex and reference (the same texture with a table of its levels changed)
** drawn through map over a random image, window and region, smooth or
** nearest, both ways: the same pixels. */
void expect_as_reference(const Texture &tex, const Texture &reference, const SampleMap &map, std::mt19937 &rng)
{
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const RenderImage ground = noise_image(any(1, 240), any(1, 240), rng);
    const PixelRect only{any(-10, 100), any(-10, 100), any(20, 250), any(20, 250)};
    const bool smooth = any(0, 3) != 0, part = any(0, 1);
    const HostBitmap window = look_bitmap(Look::disc, any(1, 200), any(1, 200), rng);
    TextureCache windows;
    const Texture *mask = any(0, 1) ? &windows.get(window, 1) : nullptr;
    const int wx = any(-20, 60), wy = any(-20, 60);
    for (bool wide : {true, false}) {
        set_sampler_wide(wide);
        RenderImage with = ground, without = ground;
        draw_sampled(with, tex, map, image_rect(with), mask, wx, wy, smooth, part ? &only : nullptr);
        draw_sampled(without, reference, map, image_rect(without), mask, wx, wy, smooth, part ? &only : nullptr);
        EXPECT_TRUE(with.pixels == without.pixels) << (wide ? "wide" : "fallback");
    }
    set_sampler_wide(true);
}

} // namespace

TEST(RenderSampler, WideAndFallbackPathsDrawTheSamePixels)
{
    if (!sampler_wide_available())
        GTEST_SKIP() << "this processor has no AVX2: only the SSE2 path runs";
    // clang-format off
    const SamplerCase cases[] = {
        /* what                              look         w    h    angle  scale window smooth */
        {"card at half size, round window",  Look::disc,  299, 299, 0.7,   2.0,  true,  true },
        {"card near a quarter turn",         Look::disc,  299, 299, std::numbers::pi / 2, 2.0, true, true},
        {"needle, mostly skipped",           Look::lines, 75,  132, 2.3,   1.0,  false, true },
        {"noise enlarged",                   Look::noise, 40,  30,  0.2,   0.3,  false, true },
        {"noise reduced three levels",       Look::noise, 200, 180, 4.0,   9.0,  true,  true },
        {"one texel",                        Look::dot,   1,   1,   1.0,   0.05, false, true },
        {"rows shorter than eight pixels",   Look::noise, 7,   5,   0.4,   1.0,  false, true },
        {"nearest texel",                    Look::noise, 60,  60,  1.1,   0.8,  true,  false},
    };
    // clang-format on
    std::mt19937 rng(19);
    const RenderImage ground = noise_image(238, 239, rng);
    const HostBitmap window = make_bitmap(150, 150, 0, [](int x, int y, uint32_t) {
        return std::hypot(x - 74.5, y - 74.5) <= 75 && (x + y) % 17 ? rgb(1, 1, 1) : 0u;
    });
    const PixelRect part{60, 70, 131, 150};
    for (const SamplerCase &c : cases) {
        SCOPED_TRACE(c.what);
        const HostBitmap bmp = look_bitmap(c.look, c.w, c.h, rng);
        const SampleMap map = turned(c.angle, c.scale, c.w / 2.0 - 118 * c.scale, c.h / 2.0 - 127 * c.scale);
        expect_same_pixels(bmp, map, c.window ? &window : nullptr, 44, 53, c.smooth, nullptr, ground);
        expect_same_pixels(bmp, map, c.window ? &window : nullptr, 44, 53, c.smooth, &part, ground);
    }
}

/* Random maps, placements, windows and regions, past every edge of the
** level and the image. */
TEST(RenderSampler, WideAndFallbackPathsAgreeOnRandomMaps)
{
    if (!sampler_wide_available())
        GTEST_SKIP() << "this processor has no AVX2: only the SSE2 path runs";
    std::mt19937 rng(2024);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int n = 0; n < 400; n++) {
        SCOPED_TRACE("map " + std::to_string(n));
        const HostBitmap bmp = look_bitmap((Look)any(0, 3), any(1, 90), any(1, 90), rng);
        const SampleMap map =
            turned(real(0, 2 * std::numbers::pi), std::exp(real(-2.0, 2.5)), real(-60, 60), real(-60, 60));
        const int w = any(1, 200), h = any(1, 200);
        const RenderImage ground = noise_image(w, h, rng);
        const HostBitmap window = look_bitmap((Look)any(0, 3), any(1, 160), any(1, 160), rng);
        const PixelRect only{any(-10, 100), any(-10, 100), any(20, 220), any(20, 220)};
        expect_same_pixels(bmp, map, any(0, 1) ? &window : nullptr, any(-20, 80), any(-20, 80), any(0, 3) != 0,
                           any(0, 1) ? &only : nullptr, ground);
    }
}

/* Plain and keyed copies, both ways, at random places in and past the
** image, rows of every length against the eight- and four-pixel steps. */
TEST(RenderSampler, WideAndFallbackCopiesAgree)
{
    if (!sampler_wide_available())
        GTEST_SKIP() << "this processor has no AVX2: only the SSE2 path runs";
    std::mt19937 rng(98);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE("copy " + std::to_string(n));
        /* Black, coloured and alpha-only pixels (a key test that looked at
        ** the alpha bits would keep those). */
        const HostBitmap bmp = make_bitmap(any(1, 40), any(1, 40), 0, [&](int, int, uint32_t) -> uint32_t {
            const uint32_t kinds[3] = {0u, rng() | 1u, rng() & 0xFF000000u};
            return kinds[rng() % 3];
        });
        const int w = any(1, 60), h = any(1, 60);
        const RenderImage ground = noise_image(w, h, rng);
        const int x = any(-30, 50), y = any(-30, 50);
        const PixelRect only{any(-5, 30), any(-5, 30), any(10, 70), any(10, 70)};
        using Copy = void (*)(RenderImage &, const HostBitmap &, int, int, PixelRect);
        for (bool keyed : {false, true}) {
            const Copy copy = keyed ? static_cast<Copy>(blit_keyed) : static_cast<Copy>(blit_opaque);
            RenderImage wide = ground, narrow = ground;
            set_sampler_wide(true);
            copy(wide, bmp, x, y, only);
            set_sampler_wide(false);
            copy(narrow, bmp, x, y, only);
            set_sampler_wide(true);
            EXPECT_TRUE(wide.pixels == narrow.pixels) << (keyed ? "keyed" : "plain");
        }
    }
}

/* A keyed copy through a bitmap's runs is the keyed copy, on both paths,
** for blobs and stripes at random places in and past the image; noise
** (more runs than pixels repay) gets no table. */
TEST(RenderSampler, CopyThroughRunsIsTheKeyedCopy)
{
    std::mt19937 rng(31);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    KeyedRuns runs;
    int copied = 0;
    EXPECT_FALSE(
        keyed_runs(make_bitmap(40, 40, 0, [](int x, int y, uint32_t) { return (x + y) % 2 ? 0u : 1u; }), &runs));
    EXPECT_TRUE(runs.runs.empty());
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE("copy " + std::to_string(n));
        /* Runs of every length, from one pixel up, a row of black and a
        ** row full; alpha-only pixels count as black. */
        const int period = any(4, 30), ink = any(1, period - 1);
        const HostBitmap bmp = make_bitmap(any(1, 70), any(1, 40), 0, [&](int x, int y, uint32_t) -> uint32_t {
            if (y == 1)
                return 0xFF000000u;
            return y == 2 || (x + 3 * y) % period < ink ? (rng() | 1u) : 0u;
        });
        if (!keyed_runs(bmp, &runs))
            continue; /* a narrow bitmap of short stripes */
        copied++;
        const int w = any(1, 60), h = any(1, 60);
        const RenderImage ground = noise_image(w, h, rng);
        const int x = any(-40, 50), y = any(-30, 50);
        const PixelRect only{any(-5, 30), any(-5, 30), any(10, 70), any(10, 70)};
        for (bool wide : {true, false}) {
            set_sampler_wide(wide);
            RenderImage keyed = ground, through = ground;
            blit_keyed(keyed, bmp, x, y, only);
            blit_keyed_runs(through, bmp, runs, x, y, only);
            EXPECT_TRUE(keyed.pixels == through.pixels) << (wide ? "wide" : "narrow");
        }
        set_sampler_wide(true);
    }
    EXPECT_GT(copied, 200);
}

/* Sparse content (a few small blobs on black, as a course pointer's head,
** tail and dots) turned at random angles and scales: the walk that goes
** only where a content box can be seen gives the pixels of the walk
** through every pixel of the reach, and the walk that skips transparency
** those of sampling every pixel, on both paths. */
TEST(RenderSampler, ContentBoxesLeaveEveryPixelAsTheFullWalk)
{
    std::mt19937 rng(57);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    int boxed = 0;
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE("sparse map " + std::to_string(n));
        const int w = any(2, 120), h = any(2, 160);
        struct Blob {
            int x, y, r;
        };
        std::vector<Blob> blobs((size_t)any(1, 6));
        for (Blob &b : blobs)
            b = Blob{any(0, w - 1), any(0, h - 1), any(0, 4)};
        const HostBitmap bmp = make_bitmap(w, h, 0, [&](int x, int y, uint32_t) -> uint32_t {
            for (const Blob &b : blobs)
                if (std::abs(x - b.x) <= b.r && std::abs(y - b.y) <= b.r)
                    return rng() % 5 ? (rng() | 0x010101u) : 0u; /* with holes */
            return 0u;
        });
        const double scale = std::exp(real(-1.5, 2.0));
        const SampleMap map = turned(real(0, 2 * std::numbers::pi), scale, w / 2.0 - real(40, 200) * scale,
                                     h / 2.0 - real(40, 200) * scale);
        TextureCache cache;
        const Texture &tex = cache.get(bmp, levels_for_map(map));
        Texture unboxed = tex, sampled = tex; /* nothing skipped in the second */
        for (TextureLevel &lv : unboxed.levels)
            lv.boxes.clear();
        for (TextureLevel &lv : sampled.levels)
            std::fill(lv.near_other.begin(), lv.near_other.end(), (uint8_t)0);
        boxed += !tex.levels.back().boxes.empty();
        expect_as_reference(tex, unboxed, map, rng);
        expect_as_reference(tex, sampled, map, rng);
    }
    EXPECT_GT(boxed, 100); /* the boxes were there to be followed */
}

/* Opaque cards of one colour with marks, holes, a transparent rim and a
** level edge (the compass card and its kind), turned, scaled and placed
** at random: writing the fill where a pixel's texels hold only it gives
** the pixels of sampling every one, on both paths, smooth and nearest. */
TEST(RenderSampler, FillRunsLeaveEveryPixelAsSampling)
{
    std::mt19937 rng(731);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    int filled = 0;
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE("card " + std::to_string(n));
        const int w = any(2, 160), h = any(2, 160);
        const uint32_t face = rgb((unsigned)any(1, 255), (unsigned)any(0, 255), (unsigned)any(0, 255));
        const bool round = any(0, 1);
        struct Mark {
            int x, y, r;
            uint32_t colour; /* 0: a hole */
        };
        std::vector<Mark> marks((size_t)any(0, 12));
        for (Mark &m : marks)
            m = Mark{any(0, w - 1), any(0, h - 1), any(0, 3), any(0, 3) ? rng() & 0xFFFFFFu : 0u};
        const HostBitmap bmp = make_bitmap(w, h, face, [&](int x, int y, uint32_t c) -> uint32_t {
            if (round && std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0) > std::min(w, h) / 2.0)
                return 0u;
            for (const Mark &m : marks)
                if (std::abs(x - m.x) <= m.r && std::abs(y - m.y) <= m.r)
                    return m.colour;
            return c;
        });
        const double scale = std::exp(real(-1.5, 2.2));
        const SampleMap map = turned(real(0, 2 * std::numbers::pi), scale, w / 2.0 - real(20, 180) * scale,
                                     h / 2.0 - real(20, 180) * scale);
        TextureCache cache;
        const Texture &tex = cache.get(bmp, levels_for_map(map));
        Texture sampled = tex; /* nothing skipped, nothing filled */
        for (TextureLevel &lv : sampled.levels)
            std::fill(lv.near_other.begin(), lv.near_other.end(), (uint8_t)0);
        for (const TextureLevel &lv : tex.levels)
            filled += lv.fill != 0;
        expect_as_reference(tex, sampled, map, rng);
    }
    EXPECT_GT(filled, 200); /* the levels had a fill to write */
}
