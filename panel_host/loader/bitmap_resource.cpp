/* bitmap_resource.cpp: finding and decoding 8-bit bitmap resources. */
#include "loader/bitmap_resource.h"
#include "base/host_error.h"
#include "loader/module_loader.h"
#include "loader/module_records.h"

#include <cstring>
#include <string>

// Fetches a bitmap resource from a module by numeric id and decodes it into top-row-first
// 0x00RRGGBB pixels. Modules with a placed image are handed to the image reader; for others the
// system finds the bytes, and the decoder here takes them. That decoder accepts only uncompressed
// 8-bit pictures and checks header, table and rows against the size before allocating. An absent
// resource gives an empty result, while one that is found but cannot be decoded throws HostError.
static uint32_t read32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint16_t read16(const uint8_t *p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

// The data starts at the info header, since a bitmap resource has no 14-byte file header. There is
// thus no stored pixel offset, and the pixels are taken to follow the colour table directly.
HostBitmap decode_dib8(const uint8_t *data, size_t size)
{
    // The fixed fields read below all lie within the first 40 bytes.
    if (size < 40)
        throw HostError("bitmap is " + std::to_string(size) + " bytes, shorter than its header");
    uint32_t header_size = read32(data);
    int32_t width = (int32_t)read32(data + 4);
    int32_t height = (int32_t)read32(data + 8);
    uint16_t bits = read16(data + 14);
    uint32_t compression = read32(data + 16);
    uint32_t colours = read32(data + 32);
    // Longer headers are accepted: their extra fields are skipped, because the table is located by
    // this size.
    if (header_size < 40 || header_size > size)
        throw HostError("bitmap header size " + std::to_string(header_size) + " is not a BITMAPINFOHEADER");
    if (bits != 8)
        throw HostError("bitmap has " + std::to_string(bits) + " bits per pixel, not 8");
    if (compression != 0)
        throw HostError("bitmap is compressed (method " + std::to_string(compression) + ")");
    if (colours == 0)
        colours = 256;
    if (colours > 256)
        throw HostError("bitmap colour table has " + std::to_string(colours) + " entries");
    bool top_down = height < 0;
    // Widened before negating, as -2147483648 has no positive 32-bit counterpart.
    int64_t rows = top_down ? -(int64_t)height : height;
    if (width <= 0 || rows <= 0 || width > 16384 || rows > 16384)
        throw HostError("bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " is not drawable");
    // Rows are padded to four bytes, so a width of 5 takes 8.
    size_t stride = ((size_t)width + 3u) & ~(size_t)3u;
    size_t table_at = header_size;
    // With a 40-byte header and 256 colours of 4 bytes, the pixels start at byte 1064.
    size_t pixels_at = table_at + 4u * colours;
    if (pixels_at + stride * (size_t)rows > size)
        throw HostError("bitmap data is shorter than its " + std::to_string(width) + " x " + std::to_string(rows) +
                        " pixels");

    HostBitmap out;
    out.width = width;
    out.height = (int)rows;
    out.pixels.resize((size_t)width * (size_t)rows);
    for (int64_t y = 0; y < rows; y++) {
        /* Bottom-up rows store the picture's last row first. */
        int64_t stored = top_down ? y : rows - 1 - y;
        const uint8_t *row = data + pixels_at + stride * (size_t)stored;
        for (int32_t x = 0; x < width; x++) {
            uint32_t index = row[x];
            // Unlike decode_bitmap_file, which draws such pixels black, this refuses the whole
            // picture.
            if (index >= colours)
                throw HostError("bitmap pixel (" + std::to_string(x) + "," + std::to_string(y) + ") uses colour " +
                                std::to_string(index) + " beyond its " + std::to_string(colours) + "-entry table");
            const uint8_t *bgr = data + table_at + 4u * index;
            out.pixels[(size_t)y * (size_t)width + (size_t)x] =
                (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | (uint32_t)bgr[0];
        }
    }
    return out;
}

std::optional<HostBitmap> load_bitmap_resource(HMODULE module, int id)
{
    /* A module loaded by LoadedModule: its resource directory is read
    ** through the bounds-checked image, never by the system's
    ** FindResource, which trusts every entry. */
    if (const ModuleImage *placed = LoadedModule::placed_image(module))
        return image_bitmap_resource(*placed, id);
    /* Numeric resource ids are 16-bit; anything else would be read as a
    ** pointer to a resource name. */
    if (id <= 0 || id > 0xFFFF)
        return std::nullopt;
    // Null here means the module has no such bitmap, which is an ordinary answer and not an error.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), (LPCSTR)RT_BITMAP);
    if (!found)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    DWORD size = SizeofResource(module, found);
    const void *data = loaded ? LockResource(loaded) : nullptr;
    // The resource was found, so missing bytes are a failure and are not reported as an absent
    // bitmap.
    if (!data)
        throw HostError("bitmap resource could not be loaded");
    // The bytes belong to the module and are not freed here; the returned bitmap holds its own
    // pixels.
    return decode_dib8((const uint8_t *)data, size);
}
