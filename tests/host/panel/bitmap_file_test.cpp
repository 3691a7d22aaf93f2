/* bitmap_file_test.cpp: the background reader on every form a panel's
** .bmp comes in (each the same picture), and the files it refuses, each
** with what it is. */
#include "bmp_writer.h"
#include "panel_fixture.h"

#include "base/host_error.h"
#include "loader/bitmap_file.h"
#include "panel/window_picture.h"

#include <gtest/gtest.h>

#include <fstream>

// These are 0x00RRGGBB as in BmpPicture, with one letter a pixel so that a picture reads as a map.
// They are defined after the last include because macros this short would rewrite the same names
// inside the headers.
#define R 0xFF0000u
#define G 0x00FF00u
#define B 0x0000FFu
#define W 0xFFFFFFu
#define Y 0xFFFF00u
#define C 0x00FFFFu
#define M 0xFF00FFu
#define K 0x000000u

/* Four by three, top row first: every corner and row tells up from down
** and left from right. */
static const BmpPicture picture = {
    4, 3, {R, G, B, W, Y, C, M, K, W, K, R, G}
};
// The position in this list is the pixel's index in the file: K is 0, R 1, G 2, B 3, W 4, Y 5, C 6
// and M 7. The run-length streams below spell these indices out, so a new order here means new
// streams there. Black has to stay at 0, because a pixel skipped by a delta is expected to be
// black.
static const std::vector<uint32_t> eight = {K, R, G, B, W, Y, C, M};

static BmpForm form(uint32_t header, unsigned bits, uint32_t compression = 0)
{
    BmpForm f;
    f.header = header;
    f.bits = bits;
    // With compression 3 the caller sets the masks before calling bmp_file, because bmp_pack
    // searches each mask for its lowest set bit.
    f.compression = compression;
    if (bits <= 8)
        f.palette = eight;
    return f;
}

static std::vector<uint32_t> decoded(const std::vector<uint8_t> &file)
{
    // The bound of 64 a side is ample for these small pictures. A refusal is not caught here, so
    // it ends the test as an exception; refusal() is the one that turns it into text.
    return decode_bitmap_file(file.data(), file.size(), 64).pixels;
}

/* What decoding says, "" when it decodes. */
static std::string refusal(const std::vector<uint8_t> &file, int max_side = 4096)
{
    // Only a HostError counts as a refusal. An exception of another type passes through and fails
    // the test.
    try {
        decode_bitmap_file(file.data(), file.size(), max_side);
        return "";
    } catch (const HostError &e) {
        return e.what();
    }
}

TEST(BitmapFile, EveryFormGivesTheSamePicture)
{
    struct Case {
        const char *name;
        BmpForm form;
    };
    BmpForm top_down = form(40, 24), fields32 = form(40, 32, 3), fields565 = form(40, 16, 3);
    // The v4 header has the masks inside its 108 bytes, whereas the 40-byte header has them behind
    // it, so the two 5-6-5 cases read the same masks from different places. The v5 form has mask
    // fields too, left at zero, which a palette bitmap must not be judged by.
    BmpForm v4_fields = form(108, 16, 3), v5 = form(124, 8), rle8 = form(40, 8, 1), rle4 = form(40, 4, 2);
    top_down.top_down = true;
    fields32.masks[0] = 0xFF0000, fields32.masks[1] = 0xFF00, fields32.masks[2] = 0xFF;
    // Each channel in the picture is either 0 or 255, so packing it into five or six bits loses
    // nothing: 255 becomes 31 or 63 and widens to 255 again. That is why one list of pixels can be
    // expected at every depth.
    fields565.masks[0] = v4_fields.masks[0] = 0xF800;
    fields565.masks[1] = v4_fields.masks[1] = 0x07E0;
    fields565.masks[2] = v4_fields.masks[2] = 0x001F;
    /* Stored rows bottom first: absolute runs, single runs, a delta over
    ** one pixel (left at colour 0, black) and the end marks. */
    rle8.rle = {0, 4, 4, 0, 1, 2, 0, 0, 1, 5, 1, 6, 1, 7, 0, 2, 1, 0, 0, 0, 1, 1, 1, 2, 1, 3, 1, 4, 0, 1};
    rle4.rle = {0, 4, 0x40, 0x12, 0, 0, 0, 4, 0x56, 0x70, 0, 0, 2, 0x12, 2, 0x34, 0, 1};
    // Rows are padded to four bytes: at 4 bits the four pixels take two bytes and two more follow,
    // which the reader has to skip. The core header also differs in its 16-bit sizes and its
    // three-byte palette entries, without the fourth byte of the others.
    const Case cases[] = {
        {"24 bits, bottom-up",          form(40,                           24)},
        {"24 bits, top-down",                             top_down                                           },
        {"32 bits",                             form(40,           32)},
        {"32 bits, bit fields",                          fields32                                                },
        {"16 bits, 5-5-5",form(40,16)},
        {"16 bits, 5-6-5 bit fields",                           fields565                                                                            },
        {"16 bits, masks in a v4 head",   v4_fields},
        {"8 bits, core header", form(12,                       8)},
        {"8 bits, v5 header",         v5                                  },
        {"4 bits",                             form(40,                                            4)},
        {"8 bits, RLE8",                             rle8                    },
        {"4 bits, RLE4",                           rle4                },
    };
    for (const Case &c : cases)
        EXPECT_EQ(decoded(bmp_file(c.form, picture)), picture.pixels)
            << c.name << ": " << refusal(bmp_file(c.form, picture));

    // One bit reaches two colours only, so the palette of eight is replaced. The leftmost pixel is
    // the highest bit: the rows are 1010, 0101 and 1100, stored as 0xA0, 0x50 and 0xC0.
    BmpForm mono = form(40, 1);
    mono.palette = {K, W};
    BmpPicture checks = {
        4, 3, {W, K, W, K, K, W, K, W, W, W, K, K}
    };
    EXPECT_EQ(decoded(bmp_file(mono, checks)), checks.pixels);
    /* A colour count below the depth's: indices past it are black. */
    BmpForm short_table = form(40, 8);
    short_table.palette = {K, R, G};
    EXPECT_EQ(decoded(bmp_file(short_table,
                               {
                                   2, 1, {R, B}
    })),
              std::vector<uint32_t>({R, K}));
}

/* Every header field and row is checked against the file: each file is
** refused with what it is, never read past its end. */
TEST(BitmapFile, FilesThatAreNotDrawableBitmapsSayWhatTheyAre)
{
    // The file is 98 bytes: 14 of file header, 40 of info header, 8 x 4 of palette and 12 of
    // pixels. The offsets used below follow from that: 10 pixel data, 14 header size, 18 width, 22
    // height, 26 planes, 28 bits, 30 compression, 46 colour count. A cut at 30 falls in the
    // header, and one at 70 in the palette, which ends at 86.
    const std::vector<uint8_t> good = bmp_file(form(40, 8), picture);
    /* The good file with the little-endian field at `at` (bytes wide) set to v. */
    auto with = [&](size_t at, size_t bytes, uint32_t v) {
        // Each case changes a copy, so it differs from the good file in one field only.
        std::vector<uint8_t> f = good;
        for (size_t k = 0; k < bytes && at + k < f.size(); k++)
            f.at(at + k) = (uint8_t)(v >> (8 * k));
        return f;
    };
    auto with32 = [&](size_t at, uint32_t v) { return with(at, 4, v); };
    // Planes and bits are two-byte neighbours at 26 and 28; a four-byte write to the planes would
    // clear the bits as well.
    auto with16 = [&](size_t at, uint32_t v) { return with(at, 2, v); };
    BmpForm zero_mask = form(40, 16, 3), rle_top = form(40, 8, 1);
    // 0x0F0F is two runs of four bits with a gap. The other two masks are single runs and none
    // overlap, so the gap is the one thing to refuse.
    zero_mask.masks[0] = 0x0F0F, zero_mask.masks[1] = 0x00F0, zero_mask.masks[2] = 0xF000;
    rle_top.top_down = true;
    // The stream is just the end mark, so the direction of the rows is what gets refused, not the
    // data.
    rle_top.rle = {0, 1};
    BmpForm cut_run = form(40, 8, 1);
    // The absolute run promises four pixels and the file ends after two.
    cut_run.rle = {0, 4, 1, 2};
    // Some files break more than one rule, and the expected text settles which check speaks first.
    // 30000 rows also need more data than the file has, but the bound is named; 3000 is within the
    // bound, so there the short data is.
    struct Case {
        const char *name;
        std::vector<uint8_t> file;
        const char *says;
    };
    // clang-format off
    const Case cases[] = {
        {"empty",               {},                                        "an empty file, not a bitmap"                                 },
        {"a PNG",               {0x89, 'P', 'N', 'G', 13, 10, 26, 10},     "a PNG image, not a bitmap (.bmp)"                            },
        {"a JPEG",              {0xFF, 0xD8, 0xFF, 0xE0},                  "a JPEG image, not a bitmap"                                  },
        {"text",                {'h', 'e', 'l', 'l', 'o'},                 "not a bitmap (.bmp): it does not start with \"BM\""          },
        {"cut at 30 bytes",     std::vector<uint8_t>(good.begin(), good.begin() + 30),
         "bitmap is 30 bytes, shorter than its 40-byte header"                                                                           },
        {"cut in the table",    std::vector<uint8_t>(good.begin(), good.begin() + 70),
         "bitmap ends inside its colour table of 8 colours"                                                                              },
        {"cut in the rows",     std::vector<uint8_t>(good.begin(), good.end() - 1),
         "bitmap data is shorter than its 4 x 3 pixels (11 bytes of 12)"                                                                 },
        {"30000 a side",        with32(22, 30000),                         "bitmap is 4 x 30000 pixels, over the bound of 4096 pixels a side"},
        {"3000 a side, short",  with32(18, 3000),                          "bitmap data is shorter than its 3000 x 3 pixels"             },
        {"no width",            with32(18, 0),                             "bitmap size 0 x 3 has no pixels"                             },
        {"header of 64 bytes",  with32(14, 64),                            "bitmap header of 64 bytes is not a form Windows reads"       },
        {"header past the end", with32(14, 124),                           "shorter than its 124-byte header"                            },
        {"two planes",          with16(26, 2),                             "bitmap has 2 colour planes, not 1"                           },
        {"7 bits",              with16(28, 7),                             "bitmap has 7 bits per pixel (1, 4, 8, 16, 24 or 32 are read)"},
        {"compression ~0",      with32(30, 0xFFFFFFFF),                    "bitmap compression method 4294967295 is not one Windows reads"},
        {"JPEG inside",         with32(30, 4),                             "bitmap holds JPEG data inside a bitmap"                      },
        {"RLE4 at 8 bits",      with32(30, 2),                             "compression method 2 does not go with 8 bits per pixel"      },
        {"colours ~0",          with32(46, 0xFFFFFFFF),                    "bitmap colour table claims 4294967295 colours, more than 256"},
        {"pixels past the end", with32(10, 0x7FFFFFFF),                    "bitmap pixel data offset 2147483647 lies outside the file's" },
        {"pixels in the header", with32(10, 20),                           "bitmap pixel data offset 20 lies outside the file's"         },
        {"a broken mask",       bmp_file(zero_mask, picture),              "bitmap bit-field mask 0x00000F0F is not one run of bits"     },
        {"RLE top-down",        bmp_file(rle_top, picture),                "run-length encoded and top-down"                             },
        {"RLE cut in a run",    bmp_file(cut_run, picture),                "bitmap's run-length data ends inside a run"                  },
    };
    // clang-format on
    for (const Case &c : cases) {
        // A file that decodes gives an empty string here, which contains none of the expected
        // texts and so fails too. A text may be just a part of the message.
        std::string said = refusal(c.file);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
    }
    // The unchanged file decodes, so the refusals above come from the changes made to it.
    EXPECT_EQ(refusal(good), "");
    // The picture is 4 x 3: with a bound of 3 the height still fits, and the width alone is enough
    // to refuse it.
    EXPECT_NE(refusal(good, 3).find("over the bound of 3 pixels a side"), std::string::npos);
}

/* A file that is not there is "not found"; one that is there but is no
** bitmap says what it is instead. */
TEST(BitmapFile, MissingIsNotFoundAndAFolderIsAFolder)
{
    std::string dir = build_dir() + "/tests/host/panel";
    std::string png = dir + "/looks_like.bmp";
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the reader opens it. Binary mode keeps Windows from turning each LF of the signature
    // into CRLF.
    std::ofstream(png, std::ios::binary) << "\x89PNG\r\n\x1a\n";
    struct Case {
        std::string path;
        const char *says;
    };
    // Windows has separate errors for a missing file and a missing folder on the way to it; both
    // have to come out as the same words.
    const Case cases[] = {
        {dir + "/no_such.bmp",     "not found"                       },
        {dir + "/no_folder/x.bmp", "not found"                       },
        {dir,                      "a folder, not a bitmap file"     },
        {png,                      "a PNG image, not a bitmap (.bmp)"},
    };
    for (const Case &c : cases) {
        std::string why;
        // Unlike decode_bitmap_file, this call gives its refusal through the string and returns an
        // image of width 0. The text is compared whole, so it must not have the path in it.
        RenderImage img = decode_background(c.path, 4096, &why);
        EXPECT_EQ(why, c.says) << c.path;
        EXPECT_EQ(img.width, 0);
    }
}
