/* bitmap_file.cpp: the bounded .bmp decoder of bitmap_file.h.
**
** Offsets and sizes from the file are held in 64 bits and compared with
** the file's length before any byte they name is read; the decoder never
** trusts what the file says about its own size (bfSize, biSizeImage).
*/
#include "loader/bitmap_file.h"

#include "base/host_error.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Turns the bytes of a whole .bmp file into top-row-first 0x00RRGGBB pixels, or throws HostError
// with the reason. One pass over the headers fills a BmpLayout with sizes, masks, colour table and
// pixel offset, and refuses what the later code cannot handle. The output is then allocated, and
// either the run-length decoder or the plain row decoder fills it from that layout. Both decoders
// lean on the layout's checks: they test only the pixel data against the file's end and repeat
// none of the header checks.
#define FILE_HEADER_SIZE 14
#define CORE_HEADER_SIZE 12
#define INFO_HEADER_SIZE 40

/* Compression methods of an info header. */
enum { BMP_RGB = 0, BMP_RLE8 = 1, BMP_RLE4 = 2, BMP_BITFIELDS = 3, BMP_JPEG = 4, BMP_PNG = 5, BMP_ALPHABITFIELDS = 6 };

// Little-endian, put together byte by byte so that p may be unaligned. The casts come before the
// shifts because a plain byte promotes to int, where shifting 0x80 or more by 24 would reach the
// sign bit. The caller must have checked that four bytes are there.
static uint32_t read32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint16_t read16(const uint8_t *p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

static std::string num(uint64_t v)
{
    return std::to_string(v);
}

static std::string hex32(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

/* ---------------------------------------------------------------------
** What a file that is not a bitmap is
*/

/* signature   what it is */
static const struct {
    // The length is kept beside the text because some signatures contain a zero byte, where strlen
    // would stop early.
    const char *magic;
    size_t length;
    const char *what;
} other_forms[] = {
    {"\x89PNG",      4, "a PNG image"           },
    {"GIF8",         4, "a GIF image"           },
    {"\xFF\xD8\xFF", 3, "a JPEG image"          },
    {"II*\0",        4, "a TIFF image"          },
    {"MM\0*",        4, "a TIFF image"          },
    {"DDS ",         4, "a DirectDraw surface"  },
    {"PK\x03\x04",   4, "a zip archive"         },
    {"MZ",           2, "a program or library"  },
    {"BA",           2, "an OS/2 bitmap array"  },
    {"CI",           2, "an OS/2 colour icon"   },
    {"CP",           2, "an OS/2 colour pointer"},
    {"IC",           2, "an OS/2 icon"          },
    {"PT",           2, "an OS/2 pointer"       },
};

// Called once the "BM" test has failed, only to word the refusal. An empty file is answered before
// data is looked at.
static std::string not_a_bitmap(const uint8_t *data, size_t size)
{
    if (size == 0)
        return "an empty file, not a bitmap";
    // The length test comes first, so a file shorter than a signature is not read past its end.
    for (const auto &form : other_forms)
        if (size >= form.length && std::equal(form.magic, form.magic + form.length, (const char *)data))
            return std::string(form.what) + ", not a bitmap (.bmp)";
    return "not a bitmap (.bmp): it does not start with \"BM\"";
}

/* ---------------------------------------------------------------------
** The header
*/
struct BmpLayout {
    // 64 bits wide so that a height of -2147483648 can be negated without overflow.
    int64_t width = 0, height = 0; /* height > 0: rows bottom-up */
    unsigned bits = 0;
    uint32_t compression = BMP_RGB;
    uint32_t masks[3] = {0, 0, 0}; /* red, green, blue, for bit fields */
    uint64_t table_at = 0;         /* colour table */
    // Once read_layout returns, this is the number of entries that really fit before the pixels,
    // which may be fewer than the header claims.
    uint64_t table_entries = 0;
    unsigned entry_size = 4; /* 3 in a core header's table */
    uint64_t pixels_at = 0;
};

// Null means there is no special refusal for the method, not that it is supported; read_layout
// checks the rest itself.
static const char *compression_name(uint32_t c)
{
    switch (c) {
    case BMP_JPEG:
        return "JPEG data inside a bitmap (a printer's form)";
    case BMP_PNG:
        return "PNG data inside a bitmap (a printer's form)";
    default:
        return nullptr;
    }
}

/* A mask of one run of set bits, as bit fields must be. */
static bool contiguous(uint32_t mask)
{
    // A zero mask must be turned away here: the loop below would never find a set bit, nor would
    // the one in channel.
    if (mask == 0)
        return false;
    while (!(mask & 1))
        mask >>= 1;
    // With the low zeros gone, a single run is one less than a power of two, so adding 1 clears
    // every bit of it: 0x1F & 0x20 is 0. A gap leaves something behind: 0x1B & 0x1C is 0x18.
    return (mask & (mask + 1)) == 0;
}

static void read_masks(BmpLayout &b, const uint8_t *data, size_t size, uint64_t at)
{
    if (at + 12 > size)
        throw HostError("bitmap ends inside its bit-field masks");
    for (int k = 0; k < 3; k++) {
        b.masks[k] = read32(data + at + 4 * (uint64_t)k);
        if (!contiguous(b.masks[k]))
            throw HostError("bitmap bit-field mask " + hex32(b.masks[k]) + " is not one run of bits");
    }
}

// Checks run from the outside in: signature, header length, field values, then the offsets derived
// from them. Each read relies on the checks before it, so moving one up can read past the end of a
// short file.
static BmpLayout read_layout(const uint8_t *data, size_t size, int max_side)
{
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        throw HostError(not_a_bitmap(data, size));
    // 18 bytes cover the pixel offset at byte 10 and the header's own length at byte 14, the two
    // values read next.
    if (size < FILE_HEADER_SIZE + 4)
        throw HostError("bitmap is " + num(size) + " bytes, shorter than its headers");
    BmpLayout b;
    uint64_t offbits = read32(data + 10);
    uint64_t header = read32(data + FILE_HEADER_SIZE);
    const uint8_t *h = data + FILE_HEADER_SIZE;
    if (header != CORE_HEADER_SIZE && header != INFO_HEADER_SIZE && header != 52 && header != 56 && header != 108 &&
        header != 124)
        throw HostError("bitmap header of " + num(header) +
                        " bytes is not a form Windows reads (12, 40, 52, 56, "
                        "108 or 124)");
    if (FILE_HEADER_SIZE + header > size)
        throw HostError("bitmap is " + num(size) + " bytes, shorter than its " + num(header) + "-byte header");
    unsigned planes;
    if (header == CORE_HEADER_SIZE) {
        // Core header sizes are unsigned 16-bit numbers, so such a bitmap is never top-down. It
        // carries no compression or colour count either, and the BmpLayout defaults stand.
        b.width = read16(h + 4);
        b.height = read16(h + 6);
        planes = read16(h + 8);
        b.bits = read16(h + 10);
        b.entry_size = 3;
    } else {
        // The casts to a signed type matter: a negative height marks rows stored top-down.
        b.width = (int32_t)read32(h + 4);
        b.height = (int32_t)read32(h + 8);
        planes = read16(h + 12);
        b.bits = read16(h + 14);
        b.compression = read32(h + 16);
        b.table_entries = read32(h + 32);
    }
    if (planes != 1)
        throw HostError("bitmap has " + num(planes) + " colour planes, not 1");
    // JPEG and PNG are numbered below BMP_ALPHABITFIELDS, so the range check that follows would
    // let them through to be decoded as plain rows.
    if (const char *what = compression_name(b.compression))
        throw HostError(std::string("bitmap holds ") + what + ", which a window cannot show");
    if (b.compression > BMP_ALPHABITFIELDS)
        throw HostError("bitmap compression method " + num(b.compression) + " is not one Windows reads");
    bool bits_ok = b.bits == 1 || b.bits == 4 || b.bits == 8 || b.bits == 16 || b.bits == 24 || b.bits == 32;
    if (!bits_ok)
        throw HostError("bitmap has " + num(b.bits) + " bits per pixel (1, 4, 8, 16, 24 or 32 are read)");
    bool fields = b.compression == BMP_BITFIELDS || b.compression == BMP_ALPHABITFIELDS;
    if ((b.compression == BMP_RLE8 && b.bits != 8) || (b.compression == BMP_RLE4 && b.bits != 4) ||
        (fields && b.bits != 16 && b.bits != 32))
        throw HostError("bitmap compression method " + num(b.compression) + " does not go with " + num(b.bits) +
                        " bits per pixel");
    // decode_rle places stored rows from the bottom up without looking at the sign of the height.
    if (b.height < 0 && (b.compression == BMP_RLE8 || b.compression == BMP_RLE4))
        throw HostError("bitmap is run-length encoded and top-down, which Windows does not read");
    int64_t rows = b.height < 0 ? -b.height : b.height;
    if (b.width <= 0 || rows <= 0)
        throw HostError("bitmap size " + std::to_string(b.width) + " x " + std::to_string(b.height) + " has no pixels");
    // This bound also lets the sizes be narrowed to int later and keeps the stride and row
    // products small.
    if (b.width > max_side || rows > max_side)
        throw HostError("bitmap is " + num((uint64_t)b.width) + " x " + num((uint64_t)rows) +
                        " pixels, over the bound of " + std::to_string(max_side) + " pixels a side");

    uint64_t after_header = FILE_HEADER_SIZE + header;
    // For a 40-byte header the masks start at byte 54 and push the colour table to 66, or to 70
    // when a fourth mask follows. Larger headers have the masks at the same byte 54, but inside
    // themselves, so the table's start does not move.
    if (fields) {
        /* An info header is followed by the masks; larger headers hold them. */
        read_masks(b, data, size, header == INFO_HEADER_SIZE ? after_header : FILE_HEADER_SIZE + 40);
        if (header == INFO_HEADER_SIZE)
            after_header += b.compression == BMP_ALPHABITFIELDS ? 16 : 12;
    } else if (b.bits == 16) {
        // Without bit fields, 16-bit pixels are 5-5-5: red in bits 10 to 14, green in 5 to 9, blue
        // in 0 to 4.
        b.masks[0] = 0x7C00, b.masks[1] = 0x03E0, b.masks[2] = 0x001F;
    } else if (b.bits == 32) {
        b.masks[0] = 0xFF0000, b.masks[1] = 0x00FF00, b.masks[2] = 0x0000FF;
    }
    b.table_at = after_header;
    if (b.bits <= 8) {
        uint64_t full = (uint64_t)1 << b.bits;
        // A count of zero stands for the full table of the depth, such as 16 colours at 4 bits.
        if (b.table_entries == 0)
            b.table_entries = full;
        if (b.table_entries > full)
            throw HostError("bitmap colour table claims " + num(b.table_entries) + " colours, more than " + num(full) +
                            " for " + num(b.bits) + " bits per pixel");
    } else if (b.table_entries > 256) {
        /* An optional palette beside direct colours: only its room matters. */
        throw HostError("bitmap colour table claims " + num(b.table_entries) + " colours (at most 256)");
    }
    // Must precede the subtraction below, which is unsigned and would wrap to a huge number.
    if (offbits < after_header)
        throw HostError("bitmap pixel data offset " + num(offbits) + " lies outside the file's " + num(size) +
                        " bytes after the headers");
    /* A table shorter than the depth's (core headers give no count) ends
    ** where the pixels start. */
    b.table_entries = std::min(b.table_entries, (offbits - after_header) / b.entry_size);
    if (b.table_at + b.table_entries * b.entry_size > size)
        throw HostError("bitmap ends inside its colour table of " + num(b.table_entries) + " colours");
    if (offbits > size)
        throw HostError("bitmap pixel data offset " + num(offbits) + " lies outside the file's " + num(size) +
                        " bytes after the headers");
    b.pixels_at = offbits;
    return b;
}

/* ---------------------------------------------------------------------
** Pixels
*/
static uint32_t table_colour(const BmpLayout &b, const uint8_t *data, uint32_t index)
{
    // The index comes from pixel data and can exceed a short table; this test keeps the read below
    // inside the table that read_layout checked.
    if (index >= b.table_entries)
        return 0; /* beyond the table: black */
    const uint8_t *bgr = data + b.table_at + (uint64_t)index * b.entry_size;
    return (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | (uint32_t)bgr[0];
}

/* A field of a direct-colour pixel scaled to 8 bits. */
static uint32_t channel(uint32_t pixel, uint32_t mask)
{
    unsigned shift = 0;
    // Ends because the mask has a set bit: read_masks refuses zero, and the default masks are not
    // zero.
    while (!(mask & 1u << shift))
        shift++;
    uint32_t top = mask >> shift, v = (pixel & mask) >> shift;
    // Adding half of top rounds to the nearest value. In a 5-bit field 31 gives 255, and 16 gives
    // (4080 + 15) / 31 = 132. The product needs 64 bits because a mask may be up to 32 bits wide.
    return (uint32_t)(((uint64_t)v * 255 + top / 2) / top);
}

static void decode_rows(const BmpLayout &b, const uint8_t *data, size_t size, HostBitmap &out)
{
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes for 9 bytes of colour.
    uint64_t stride = ((uint64_t)b.width * b.bits + 31) / 32 * 4;
    uint64_t rows = (uint64_t)out.height;
    if (b.pixels_at + stride * rows > size)
        throw HostError("bitmap data is shorter than its " + num((uint64_t)b.width) + " x " + num(rows) + " pixels (" +
                        num(size - b.pixels_at) + " bytes of " + num(stride * rows) + ")");
    for (uint64_t y = 0; y < rows; y++) {
        // Output is top row first, so with 3 bottom-up rows output row 0 comes from stored row 2.
        uint64_t stored = b.height < 0 ? y : rows - 1 - y;
        const uint8_t *row = data + b.pixels_at + stride * stored;
        uint32_t *line = &out.pixels[y * (uint64_t)out.width];
        for (int64_t x = 0; x < b.width; x++) {
            uint32_t c;
            if (b.bits <= 8) {
                // The leftmost pixel sits in a byte's high bits. At 4 bits, pixel 2 starts at bit
                // 8 and is shifted by 4, the high half of byte 1; pixel 3 starts at bit 12 and is
                // shifted by 0, the low half.
                uint64_t bit = (uint64_t)x * b.bits;
                unsigned shift = 8 - b.bits - (unsigned)(bit % 8);
                c = table_colour(b, data, (row[bit / 8] >> shift) & ((1u << b.bits) - 1));
            } else if (b.bits == 24) {
                const uint8_t *p = row + 3 * x;
                c = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
            } else {
                uint32_t v = b.bits == 16 ? read16(row + 2 * x) : read32(row + 4 * x);
                c = channel(v, b.masks[0]) << 16 | channel(v, b.masks[1]) << 8 | channel(v, b.masks[2]);
            }
            line[x] = c;
        }
    }
}

/* RLE8 and RLE4: runs and escapes, every byte read checked against the
** file's end; pixels written only inside the picture. */
static void decode_rle(const BmpLayout &b, const uint8_t *data, size_t size, HostBitmap &out)
{
    const bool four = b.compression == BMP_RLE4;
    uint64_t at = b.pixels_at;
    int64_t x = 0, y = 0; /* y counts stored rows, bottom row first */
    // Steps x even when nothing is written, so pixels past the right edge are dropped and do not
    // wrap into the next row.
    auto put = [&](uint32_t index) {
        if (x < out.width && y < out.height)
            out.pixels[(uint64_t)(out.height - 1 - y) * (uint64_t)out.width + (uint64_t)x] =
                table_colour(b, data, index);
        x++;
    };
    auto truncated = [&]() { return HostError("bitmap's run-length data ends inside a run, at byte " + num(size)); };
    // The fill comes first because the stream may skip pixels, end lines early or stop before the
    // top row.
    for (uint32_t c0 = table_colour(b, data, 0); uint32_t & p : out.pixels)
        p = c0;
    // Each pass consumes at least two bytes, so the loop ends even when the stream never reaches
    // the last row.
    while (y < out.height) {
        if (at + 2 > size) {
            if (at == size)
                return; /* no end-of-bitmap mark: what is there is the picture */
            throw truncated();
        }
        uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // A run in RLE4 alternates the two halves of its byte: count 3 with value 0x12 gives
            // 1, 2, 1. Stopping at the right edge loses nothing, as the pair has already been
            // consumed.
            for (unsigned k = 0; k < count && x < out.width; k++)
                put(four ? (k % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) { /* end of line */
            // Only this escape or a move changes the row; a full row does not advance y by itself.
            x = 0;
            y++;
        } else if (value == 1) { /* end of bitmap */
            return;
        } else if (value == 2) { /* move right and up */
            if (at + 2 > size)
                throw truncated();
            // Both distances are unsigned, so the position never moves back. It may land outside
            // the picture: put then ignores a large x, and a large y ends the loop.
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else { /* `value` pixels written as they are, padded to a word */
            uint64_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > size)
                throw truncated();
            for (unsigned k = 0; k < value; k++)
                put(four ? (k % 2 ? data[at + k / 2] & 0x0F : data[at + k / 2] >> 4) : data[at + k]);
            // Five RLE4 pixels take 3 bytes and one of padding, so the stream moves on by 4.
            at += bytes + (bytes & 1);
        }
    }
}

// The layout is read before anything is allocated, so a refused header costs no memory, and the
// narrowing to int relies on its bound on each side.
HostBitmap decode_bitmap_file(const uint8_t *data, size_t size, int max_side)
{
    BmpLayout b = read_layout(data, size, max_side);
    HostBitmap out;
    out.width = (int)b.width;
    out.height = (int)(b.height < 0 ? -b.height : b.height);
    out.pixels.assign((size_t)out.width * (size_t)out.height, 0);
    if (b.compression == BMP_RLE8 || b.compression == BMP_RLE4)
        decode_rle(b, data, size, out);
    else
        decode_rows(b, data, size, out);
    return out;
}

uint64_t bitmap_file_size_bound(int max_side)
{
    /* Direct colours at 32 bits are the largest rows (a run-length stream
    ** of single pixels is 16 bits a pixel); then headers, table, trailing
    ** colour profile room. */
    uint64_t side = (uint64_t)max_side;
    // Computed in 64 bits so that the square cannot overflow an int: a side of 8192 gives
    // 269,549,568 bytes.
    return side * side * 4 + side * 8 + (1u << 20);
}
