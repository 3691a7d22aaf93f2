/* image_files.cpp: PNG output, frame strips and enlarged copies. */
#include "render/panel_render.h"

#include "base/host_error.h"
#include "base/output_file.h"

#include <algorithm>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO /* files are written below, where errors can be told */
#include <stb_image_write.h>

// The encoder's callback: context is the byte vector that png_bytes passes in, and each block
// handed over is added at its end, so the file builds up in order.
static void append_bytes(void *context, void *data, int size)
{
    auto *out = static_cast<std::vector<unsigned char> *>(context);
    out->insert(out->end(), (unsigned char *)data, (unsigned char *)data + size);
}

bool png_bytes(const RenderImage &img, std::vector<unsigned char> *png, std::string *error)
{
    // Both sides are tested for being positive first, so the casts to size_t cannot turn a
    // negative size into a huge one. The loop below relies on the exact pixel count to stay inside
    // rgb.
    if (img.width <= 0 || img.height <= 0 || img.pixels.size() != (size_t)img.width * (size_t)img.height) {
        if (error)
            *error = "image is empty or its pixel count does not match its size";
        return false;
    }
    std::vector<unsigned char> rgb((size_t)img.width * (size_t)img.height * 3);
    for (size_t i = 0; i < img.pixels.size(); i++) {
        // 0x00112233 becomes the bytes 11, 22, 33 (hex); the casts drop the higher bits.
        rgb[3 * i] = (unsigned char)(img.pixels[i] >> 16);
        rgb[3 * i + 1] = (unsigned char)(img.pixels[i] >> 8);
        rgb[3 * i + 2] = (unsigned char)img.pixels[i];
    }
    // append_bytes only adds, so old contents would end up ahead of the PNG. An image refused
    // above leaves *png untouched.
    png->clear();
    if (!stbi_write_png_to_func(append_bytes, png, img.width, img.height, 3, rgb.data(), img.width * 3)) {
        if (error)
            *error = "PNG encoding failed";
        return false;
    }
    return true;
}

std::vector<unsigned char> png_file_bytes(const RenderImage &img)
{
    std::vector<unsigned char> png;
    std::string error;
    if (!png_bytes(img, &png, &error))
        throw HostError("cannot encode the picture: " + error);
    return png;
}

bool write_png(const std::string &path, const RenderImage &img, std::string *error)
{
    std::vector<unsigned char> png;
    if (!png_bytes(img, &png, error))
        return false;
    // Turns a HostError into the false and message this function reports by; other exceptions pass
    // through.
    try {
        write_whole_file(path, png); /* complete under its name, or not there */
    } catch (const HostError &e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

RenderImage image_strip(const std::vector<RenderImage> &frames, int gap, uint32_t gap_color)
{
    RenderImage strip;
    gap = std::max(gap, 0);
    for (const RenderImage &f : frames) {
        strip.width += f.width;
        strip.height = std::max(strip.height, f.height);
    }
    // With no frames, size() - 1 would wrap around, being unsigned.
    if (!frames.empty())
        strip.width += gap * (int)(frames.size() - 1);
    // Filling the whole strip first means the gaps and the space below shorter frames need no
    // drawing of their own.
    strip.pixels.assign((size_t)strip.width * (size_t)strip.height, gap_color & 0x00FFFFFFu);
    int x0 = 0;
    for (const RenderImage &f : frames) {
        for (int y = 0; y < f.height; y++)
            std::copy_n(f.pixels.data() + (size_t)y * (size_t)f.width, f.width,
                        strip.pixels.data() + (size_t)y * (size_t)strip.width + (size_t)x0);
        // Frames 10 and 20 wide with gap 4 make a strip of 34, the second starting at 14.
        x0 += f.width + gap;
    }
    return strip;
}

RenderImage image_scaled(const RenderImage &img, int factor)
{
    factor = std::max(factor, 1);
    RenderImage big;
    big.width = img.width * factor;
    big.height = img.height * factor;
    big.pixels.resize((size_t)big.width * (size_t)big.height);
    // Integer division picks the source pixel: at factor 3, columns 3 to 5 all read column 1.
    for (int y = 0; y < big.height; y++)
        for (int x = 0; x < big.width; x++)
            big.pixels[(size_t)y * (size_t)big.width + (size_t)x] =
                img.pixels[(size_t)(y / factor) * (size_t)img.width + (size_t)(x / factor)];
    return big;
}
