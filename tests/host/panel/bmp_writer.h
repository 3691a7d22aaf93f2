/* bmp_writer.h: .bmp files of every form a background comes in, written
** byte by byte for the bitmap reader's tests and the fuzz test's seeds.
**
**     BmpForm f;                       // 24 bits, info header, bottom-up
**     f.bits = 8; f.palette = {...};   // an index per pixel in f.indices
**     std::vector<uint8_t> file = bmp_file(f, picture);
*/
#ifndef BMP_WRITER_H
#define BMP_WRITER_H

#include <cstdint>
#include <vector>

/* A picture of 0x00RRGGBB, top row first. */
struct BmpPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

struct BmpForm {
    uint32_t header = 40; /* 12 (core), 40, 108, 124 */
    unsigned bits = 24;
    uint32_t compression = 0; /* 0 plain, 1 RLE8, 2 RLE4, 3 bit fields */
    bool top_down = false;
    uint32_t masks[3] = {0, 0, 0}; /* red, green, blue for bit fields */
    std::vector<uint32_t> palette; /* 0x00RRGGBB, for 1 to 8 bits */
    std::vector<uint8_t> rle;      /* the encoded pixels, for RLE forms */
};

inline void bmp_put16(std::vector<uint8_t> &b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

inline void bmp_put32(std::vector<uint8_t> &b, uint32_t v)
{
    bmp_put16(b, v & 0xFFFF);
    bmp_put16(b, v >> 16);
}

/* The palette index of colour c (its first entry). */
inline uint32_t bmp_index(const BmpForm &f, uint32_t c)
{
    for (size_t k = 0; k < f.palette.size(); k++)
        if (f.palette[k] == c)
            return (uint32_t)k;
    return 0;
}

/* A direct-colour pixel packed with masks: 8-bit channels narrowed. */
inline uint32_t bmp_pack(const uint32_t masks[3], uint32_t c)
{
    uint32_t out = 0;
    for (int k = 0; k < 3; k++) {
        uint32_t m = masks[k], v = (c >> (16 - 8 * k)) & 0xFF;
        unsigned shift = 0;
        while (!(m & 1u << shift))
            shift++;
        uint32_t top = m >> shift;
        out |= (v * top + 127) / 255 << shift;
    }
    return out;
}

inline std::vector<uint8_t> bmp_file(const BmpForm &f, const BmpPicture &p)
{
    std::vector<uint8_t> info;
    bool core = f.header == 12;
    bmp_put32(info, f.header);
    if (core) {
        bmp_put16(info, (uint32_t)p.width);
        bmp_put16(info, (uint32_t)p.height);
        bmp_put16(info, 1);
        bmp_put16(info, f.bits);
    } else {
        bmp_put32(info, (uint32_t)p.width);
        bmp_put32(info, f.top_down ? (uint32_t)-p.height : (uint32_t)p.height);
        bmp_put16(info, 1);
        bmp_put16(info, f.bits);
        bmp_put32(info, f.compression);
        bmp_put32(info, 0); /* image size */
        bmp_put32(info, 2835);
        bmp_put32(info, 2835);
        bmp_put32(info, (uint32_t)f.palette.size());
        bmp_put32(info, 0);
        if (f.header > 40) {
            for (uint32_t m : f.masks)
                bmp_put32(info, m);
            while (info.size() < f.header)
                info.push_back(0);
        } else if (f.compression == 3) {
            for (uint32_t m : f.masks)
                bmp_put32(info, m);
        }
    }
    for (uint32_t c : f.palette) {
        info.push_back((uint8_t)c);
        info.push_back((uint8_t)(c >> 8));
        info.push_back((uint8_t)(c >> 16));
        if (!core)
            info.push_back(0);
    }
    std::vector<uint8_t> pixels = f.rle;
    if (f.compression != 1 && f.compression != 2) {
        size_t stride = ((size_t)p.width * f.bits + 31) / 32 * 4;
        for (int row = 0; row < p.height; row++) {
            int y = f.top_down ? row : p.height - 1 - row;
            std::vector<uint8_t> line(stride, 0);
            for (int x = 0; x < p.width; x++) {
                uint32_t c = p.pixels[(size_t)y * (size_t)p.width + (size_t)x];
                if (f.bits <= 8) {
                    size_t bit = (size_t)x * f.bits;
                    line[bit / 8] |= (uint8_t)(bmp_index(f, c) << (8 - f.bits - bit % 8));
                } else if (f.bits == 24) {
                    line[3 * (size_t)x] = (uint8_t)c;
                    line[3 * (size_t)x + 1] = (uint8_t)(c >> 8);
                    line[3 * (size_t)x + 2] = (uint8_t)(c >> 16);
                } else {
                    static const uint32_t m555[3] = {0x7C00, 0x03E0, 0x001F}, m888[3] = {0xFF0000, 0xFF00, 0xFF};
                    const uint32_t *m = f.compression == 3 ? f.masks : f.bits == 16 ? m555 : m888;
                    uint32_t v = bmp_pack(m, c);
                    for (unsigned k = 0; k < f.bits / 8; k++)
                        line[(size_t)x * f.bits / 8 + k] = (uint8_t)(v >> (8 * k));
                }
            }
            pixels.insert(pixels.end(), line.begin(), line.end());
        }
    }
    std::vector<uint8_t> file = {'B', 'M'};
    bmp_put32(file, (uint32_t)(14 + info.size() + pixels.size()));
    bmp_put32(file, 0);
    bmp_put32(file, (uint32_t)(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

#endif
