/* bitmap_decoder_test.cpp: the decoder of a module's bitmap resources:
** rows in either order, and what it cannot draw refused with why. */
#include "fixture_paths.h"
#include "loader/bitmap_resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

/* ---------------------------------------------------------------------
** Bitmap decoder
*/

/* A packed DIB: header, colour table, rows; 1 x 1 unless said otherwise. */
static std::vector<uint8_t> dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colours,
                                std::vector<uint8_t> rows)
{
    // A colour count of 0 stands for a full 256-entry table in an 8-bit DIB, so the table is built
    // at that size while the header field written below stays 0.
    uint32_t table = colours ? colours : 256;
    // Zero-filled, so header fields not set below read as 0. A 2 x 2 picture with 8 colours and 8
    // row bytes takes 40 + 32 + 8 = 80 bytes.
    std::vector<uint8_t> out(40 + 4 * table + rows.size(), 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    put32(0, 40);
    put32(4, (uint32_t)width);
    // The cast keeps the bits of a negative height, which marks top-down rows: -2 is stored as
    // 0xFFFFFFFE.
    put32(8, (uint32_t)height);
    out[12] = 1;
    std::memcpy(&out[14], &bits, 2);
    put32(16, compression);
    put32(32, colours);
    // Each entry has three different channels, so a decoder that swaps red and blue is caught:
    // index 1 becomes 0x030201.
    for (uint32_t k = 0; k < table; k++)
        put32(40 + 4 * k, (k + 2) << 16 | (k + 1) << 8 | k); /* b = k, g = k + 1, r = k + 2 */
    for (size_t k = 0; k < rows.size(); k++)
        out[40 + 4 * table + k] = rows[k];
    return out;
}

TEST(BitmapDecoder, TopDownAndBottomUpRows)
{
    /* 2 x 2, colours 1 and 2 on the first stored row, 3 and 4 on the second. */
    std::vector<uint8_t> rows = {1, 2, 0, 0, 3, 4, 0, 0};
    // With a positive height the first stored row is the bottom one, so the decoded pixels begin
    // with the second stored row, indices 3 and 4. Each row is two pixels and two bytes of
    // padding, since DIB rows end on a multiple of four.
    HostBitmap up = decode_dib8(dib(2, 2, 8, 0, 8, rows).data(), dib(2, 2, 8, 0, 8, rows).size());
    EXPECT_EQ(up.pixels, (std::vector<uint32_t>{0x050403, 0x060504, 0x030201, 0x040302}));
    std::vector<uint8_t> down_bytes = dib(2, -2, 8, 0, 8, rows);
    HostBitmap down = decode_dib8(down_bytes.data(), down_bytes.size());
    EXPECT_EQ(down.pixels, (std::vector<uint32_t>{0x030201, 0x040302, 0x050403, 0x060504}));
}

struct BadDibRow {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *says;
};

// Each row spoils one thing about an otherwise small picture and expects the reason in the
// message. The 4 x 4 case brings 4 row bytes where 16 are needed, and the last case stops at 20
// bytes, half of the 40-byte header.
TEST(BitmapDecoder, RefusesWhatItCannotDraw)
{
    const BadDibRow rows[] = {
        {"24 bits",                                 dib(1, 1,24, 0, 1, {0, 0, 0, 0}), "24 bits per pixel, not 8"},
        {"RLE8",                                        dib(1,                                1,8,1, 1, {0, 0, 0, 0}), "compressed (method 1)"},
        {"pixel beyond table",dib(1,1,8,                               0, 2, {5, 0, 0, 0}), "uses colour 5 beyond its 2-entry table"},
        {"short rows",                            dib(4,          4,8,0, 2, {0, 0, 0, 0}), "shorter than its 4 x 4 pixels"},
        {"zero width",                                        dib(0,                                                                           1,                                      8,         0, 2, {}), "is not drawable"},
        {"truncated header", std::vector<uint8_t>(20,      0),"shorter than its header"},
    };
    for (const BadDibRow &row : rows) {
        SCOPED_TRACE(row.name);
        std::string message = host_error_of([&] { decode_dib8(row.bytes.data(), row.bytes.size()); });
        // A substring match leaves the rest of the wording free.
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
    }
}
