/* panel_fuzz_test.cpp: mutated panel.cfg files and background bitmaps,
** seeded so that a failing case repeats.
**
** Seeds: the panel fixtures' cfg files and bitmaps, and bitmaps of every
** form the reader takes (tests/host/panel/bmp_writer.h).  Mutations:
** truncation, byte flips, header fields set to extremes, lines deleted,
** repeated or cut, tokens that panels get wrong inserted.
**
**   - Each bitmap goes through the background reader in this process: it
**     decodes within the side bound or is refused with a HostError.
**   - Each cfg goes through the reader and a PanelView of all its windows
**     (our two gauges, a background among the mutated bitmaps): no
**     exception escapes, every picture keeps to the bounds.
**   - A few of them go through `panelhost panel --all` as a user runs it,
**     each within a time limit: status 0, 1 or 2, never a host crash, a
**     gauge fault blamed for the host's reading, or a hang.
**
** FUZZ_SEED=N repeats a run; FUZZ_TIER=long makes it a hundred times
** longer.  A failing case is kept under the build folder
** (tests/host/fuzz/panel_fuzz_failed.*) with its seed and number.
*/
#include "bmp_writer.h"
#include "panel_fixture.h"

#include "child_process.h"

#include "base/host_error.h"
#include "loader/bitmap_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include <windows.h>

/* The longest one case may take in this process, and through the command:
** well above the slowest honest case (a panel at its bound of gauge lines,
** each gauge scaled, takes some seconds on a loaded machine), far below a
** hang. */
#define CASE_LIMIT_MS    20000
#define COMMAND_LIMIT_MS 60000

static int tier_factor(void)
{
    const char *tier = std::getenv("FUZZ_TIER");
    return tier && std::string(tier) == "long" ? 100 : 1;
}

static uint32_t run_seed(void)
{
    const char *seed = std::getenv("FUZZ_SEED");
    return seed ? (uint32_t)std::strtoul(seed, nullptr, 0) : 20261219u;
}

/* The tiers write apart, so that a long run and `make test` can overlap. */
static std::string fuzz_dir(void)
{
    return build_dir() + "/tests/host/fuzz" + (tier_factor() > 1 ? "/long" : "");
}

static std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

static void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

/* Keeps a failing case for a rerun, and says where. */
static std::string keep_failed(const char *kind, const std::vector<uint8_t> &bytes, uint32_t seed, int n)
{
    std::string path = fuzz_dir() + "/panel_fuzz_failed." + kind;
    write_bytes(path, bytes);
    return std::string(kind) + " case " + std::to_string(n) + " of FUZZ_SEED=" + std::to_string(seed) + ", kept as " +
           path;
}

/* ---------------------------------------------------------------------
** Seeds
*/
static std::vector<std::vector<uint8_t>> bitmap_seeds(void)
{
    const uint32_t eight[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    BmpPicture p = {9, 5, {}};
    for (int k = 0; k < 45; k++)
        p.pixels.push_back(eight[k % 8]);
    std::vector<std::vector<uint8_t>> seeds;
    const struct {
        uint32_t header;
        unsigned bits;
        uint32_t compression;
        bool top_down;
    } forms[] = {
        {40,  24, 0, false},
        {40,  24, 0, true },
        {40,  32, 0, false},
        {40,  32, 3, false},
        {40,  16, 0, false},
        {40,  16, 3, true },
        {108, 16, 3, false},
        {124, 8,  0, false},
        {12,  8,  0, false},
        {40,  4,  0, false},
        {40,  1,  0, false},
    };
    for (const auto &f : forms) {
        BmpForm form;
        form.header = f.header, form.bits = f.bits, form.compression = f.compression, form.top_down = f.top_down;
        if (f.bits <= 8)
            form.palette.assign(eight, eight + (f.bits == 1 ? 2 : 8));
        if (f.compression == 3)
            form.masks[0] = f.bits == 16 ? 0xF800 : 0xFF0000, form.masks[1] = f.bits == 16 ? 0x07E0 : 0xFF00,
            form.masks[2] = f.bits == 16 ? 0x001F : 0xFF;
        seeds.push_back(bmp_file(form, p));
    }
    BmpForm rle8, rle4;
    rle8.bits = 8, rle8.compression = 1, rle4.bits = 4, rle4.compression = 2;
    rle8.palette = rle4.palette = std::vector<uint32_t>(eight, eight + 8);
    rle8.rle = {9, 1, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 2, 3, 1, 4, 2, 0, 0, 0, 1};
    rle4.rle = {9, 0x12, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 2, 2, 1, 3, 0x77, 0, 1};
    seeds.push_back(bmp_file(rle8, p));
    seeds.push_back(bmp_file(rle4, p));
    for (const char *name : {"window_background.bmp", "published/rle panel.bmp", "published/main panel.bmp"})
        seeds.push_back(file_bytes(std::string(PANEL_CFG_DIR) + "/" + name));
    return seeds;
}

static std::vector<std::string> cfg_seeds(void)
{
    std::vector<std::string> seeds;
    for (const char *name : {"two_windows.cfg", "all_drawn.cfg", "published/subfolders.cfg",
                             "published/broken_lines.cfg", "published/off_window.cfg", "published/backgrounds.cfg"}) {
        std::vector<uint8_t> b = file_bytes(std::string(PANEL_CFG_DIR) + "/" + name);
        seeds.emplace_back(b.begin(), b.end());
    }
    return seeds;
}

/* ---------------------------------------------------------------------
** Mutations
*/
static uint32_t extreme(std::mt19937 &rng)
{
    const uint32_t values[] = {0,          1,          2,          0x7FFF,     0xFFFF, 0x10000, 30000,
                               0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 4097,   64,      (uint32_t)-30000};
    return values[rng() % (sizeof values / sizeof values[0])];
}

static std::vector<uint8_t> mutated_bitmap(std::vector<uint8_t> b, std::mt19937 &rng)
{
    int steps = 1 + (int)(rng() % 3);
    for (int s = 0; s < steps && !b.empty(); s++) {
        switch (rng() % 4) {
        case 0: /* cut short */
            b.resize(rng() % b.size());
            break;
        case 1: /* bytes flipped */
            for (int k = 0, n = 1 + (int)(rng() % 8); k < n; k++)
                b[rng() % b.size()] ^= (uint8_t)(1u << (rng() % 8));
            break;
        default: { /* a header word (file or info header) set to an extreme */
            size_t fields[] = {2, 10, 14, 18, 22, 26, 28, 30, 34, 46, 50, 54, 58, 62};
            size_t at = fields[rng() % (sizeof fields / sizeof fields[0])];
            uint32_t v = extreme(rng);
            for (size_t k = 0; k < 4 && at + k < b.size(); k++)
                b[at + k] = (uint8_t)(v >> (8 * k));
        }
        }
    }
    return b;
}

static std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

static std::string mutated_cfg(const std::string &seed, std::mt19937 &rng)
{
    static const char *const tokens[] = {
        "[",
        "]",
        "[Window01",
        "[Window00]",
        "=",
        ",",
        "!",
        "\\..\\",
        "..",
        "C:",
        "/",
        "gauge00=",
        "gauge99=",
        "file=",
        "size_mm=",
        "\t",
        "  ",
        "99999999999",
        "-100000",
        "100000",
        "0",
        "//",
        ";",
        "\r",
        "\xFF\xFE",
        "nul",
        "con.gau",
        ".gau",
        "Background_color=255,0",
        "qorvand!QOR.vand, 1, 2",
        "velkaro!velkaro, 3000, 3000, 100000",
        "file=window_background.bmp",
        "size_mm=1,1",
        "size_mm=100000,100000",
    };
    std::vector<std::string> lines = split_lines(seed);
    int steps = 1 + (int)(rng() % 4);
    for (int s = 0; s < steps; s++) {
        if (lines.empty())
            lines.push_back("");
        size_t at = rng() % lines.size();
        std::string &line = lines[at];
        switch (rng() % 6) {
        case 0:
            lines.erase(lines.begin() + (long)at);
            break;
        case 1:
            lines.insert(lines.begin() + (long)at, line);
            break;
        case 2:
            line.resize(line.empty() ? 0 : rng() % line.size());
            break;
        case 3:
            if (!line.empty())
                line[rng() % line.size()] = (char)(rng() % 256);
            break;
        default:
            line.insert(line.empty() ? 0 : rng() % line.size(), tokens[rng() % (sizeof tokens / sizeof tokens[0])]);
        }
    }
    std::string text;
    for (const std::string &l : lines)
        text += l + (rng() % 8 ? "\n" : "\r\n");
    /* Now and then a panel far past its bounds: windows with bitmaps,
    ** or gauge lines, by the thousand. */
    if (rng() % 25 == 0)
        for (int k = 0, n = 200 + (int)(rng() % 200); k < n; k++)
            text += "[Window" + std::to_string(k) + "]\nfile=window_background.bmp\ngauge00=qorvand!QOR.vand, 1, 1\n";
    if (rng() % 25 == 0) {
        text += "[Window00]\n";
        for (int k = 0, n = 3000 + (int)(rng() % 2000); k < n; k++)
            text += "gauge" + std::to_string(k) + "=velkaro!velkaro, " + std::to_string(k % 500) + ", 0, 10\n";
    }
    if (rng() % 4 == 0 && !text.empty())
        text.resize(rng() % text.size());
    return text;
}

/* ---------------------------------------------------------------------
** The cases
*/
using Clock = std::chrono::steady_clock;

static long long elapsed_ms(Clock::time_point start)
{
    return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(PanelFuzz, MutatedBitmapsDecodeWithinTheBoundOrAreRefused)
{
    CreateDirectoryA((build_dir() + "/tests/host/fuzz").c_str(), nullptr);
    CreateDirectoryA(fuzz_dir().c_str(), nullptr);
    const uint32_t seed = run_seed();
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> seeds = bitmap_seeds();
    int refused = 0, cases = 10000 * tier_factor();
    for (int n = 0; n < cases; n++) {
        std::vector<uint8_t> b = mutated_bitmap(seeds[rng() % seeds.size()], rng);
        Clock::time_point start = Clock::now();
        try {
            HostBitmap out = decode_bitmap_file(b.data(), b.size(), PANEL_MAX_SIDE);
            ASSERT_TRUE(out.width > 0 && out.height > 0 && out.width <= PANEL_MAX_SIDE &&
                        out.height <= PANEL_MAX_SIDE && out.pixels.size() == (size_t)out.width * (size_t)out.height)
                << keep_failed("bmp", b, seed, n);
        } catch (const HostError &e) {
            refused++;
            ASSERT_GT(std::string(e.what()).size(), 10u) << keep_failed("bmp", b, seed, n);
        } catch (const std::exception &e) {
            FAIL() << e.what() << ": " << keep_failed("bmp", b, seed, n);
        }
        ASSERT_LT(elapsed_ms(start), CASE_LIMIT_MS) << keep_failed("bmp", b, seed, n);
    }
    std::cout << cases << " bitmaps, " << refused << " refused\n";
    /* Both outcomes are exercised: the mutations are neither all fatal nor all harmless. */
    EXPECT_GT(refused, cases / 10);
    EXPECT_LT(refused, cases);
}

/* The cfg's folder holds one mutated background under each name the
** seeds use, so that file= lines meet broken bitmaps too. */
static void write_backgrounds(const std::string &dir, std::mt19937 &rng,
                              const std::vector<std::vector<uint8_t>> &bitmaps)
{
    for (const char *name : {"window_background.bmp", "main panel.bmp", "rle panel.bmp", "photo.bmp", "cut_short.bmp"})
        write_bytes(dir + "/" + name,
                    rng() % 3 ? mutated_bitmap(bitmaps[rng() % bitmaps.size()], rng) : bitmaps[rng() % bitmaps.size()]);
}

TEST(PanelFuzz, MutatedCfgsPreviewWithinTheBounds)
{
    const std::string dir = fuzz_dir() + "/panel_cfgs";
    CreateDirectoryA((build_dir() + "/tests/host/fuzz").c_str(), nullptr);
    CreateDirectoryA(fuzz_dir().c_str(), nullptr);
    CreateDirectoryA(dir.c_str(), nullptr);
    const uint32_t seed = run_seed() + 1;
    std::mt19937 rng(seed);
    std::vector<std::string> seeds = cfg_seeds();
    std::vector<std::vector<uint8_t>> bitmaps = bitmap_seeds();
    PanelOptions options;
    options.gauge_dirs = {build_dir()};
    int cases = 250 * tier_factor(), stopped = 0, placeholders = 0;
    for (int n = 0; n < cases; n++) {
        std::string text = mutated_cfg(seeds[rng() % seeds.size()], rng);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        if (n % 10 == 0)
            write_backgrounds(dir, rng, bitmaps);
        Clock::time_point start = Clock::now();
        try {
            PanelCfg cfg = parse_panel_cfg(text, dir + "/panel.cfg");
            if (!cfg.fatal.empty()) {
                stopped++;
                continue;
            }
            PanelView view(cfg, {}, options);
            view.start();
            view.update();
            for (const PanelWindowView &w : view.windows()) {
                RenderImage img = view.picture(w);
                ASSERT_TRUE(img.width >= 1 && img.height >= 1 && img.width <= PANEL_MAX_SIDE &&
                            img.height <= PANEL_MAX_SIDE)
                    << img.width << " x " << img.height << ": " << keep_failed("cfg", bytes, seed, n);
            }
            placeholders += view.placeholder_count();
            view.kill();
        } catch (const std::exception &e) {
            FAIL() << e.what() << ": " << keep_failed("cfg", bytes, seed, n);
        }
        ASSERT_LT(elapsed_ms(start), CASE_LIMIT_MS) << keep_failed("cfg", bytes, seed, n);
    }
    std::cout << cases << " cfgs, " << stopped << " past a bound, " << placeholders << " placeholders\n";
}

/* As a user runs it: a clean status within the time limit, and never a
** crash of the host or an uncaught exception. */
TEST(PanelFuzz, MutatedPanelsThroughTheCommandEndCleanly)
{
    const std::string dir = fuzz_dir() + "/panel_command";
    CreateDirectoryA((build_dir() + "/tests/host/fuzz").c_str(), nullptr);
    CreateDirectoryA(fuzz_dir().c_str(), nullptr);
    CreateDirectoryA(dir.c_str(), nullptr);
    const uint32_t seed = run_seed() + 2;
    std::mt19937 rng(seed);
    std::vector<std::string> seeds = cfg_seeds();
    std::vector<std::vector<uint8_t>> bitmaps = bitmap_seeds();
    int cases = 25 * tier_factor(), statuses[3] = {0, 0, 0};
    for (int n = 0; n < cases; n++) {
        std::string text = mutated_cfg(seeds[rng() % seeds.size()], rng);
        write_backgrounds(dir, rng, bitmaps);
        std::string cfg = dir + "/panel.cfg";
        std::ofstream(cfg, std::ios::binary) << text;
        std::string line = quoted_command(
            {build_dir() + "/panelhost.exe", "panel", cfg, "--all", "--gauges", build_dir(), "--out", dir});
        ProgramResult r = run_child(line, dir + "/panel.log", COMMAND_LIMIT_MS);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        EXPECT_LE(r.status, 2u) << r.output << "\n" << keep_failed("cfg", bytes, seed, n);
        EXPECT_EQ(r.output.find("terminate called"), std::string::npos) << keep_failed("cfg", bytes, seed, n);
        if (::testing::Test::HasFailure())
            return;
        statuses[r.status]++;
    }
    std::cout << cases << " runs: " << statuses[0] << " done, " << statuses[1] << " with findings, " << statuses[2]
              << " refused\n";
}
