/* render_script_files.cpp: PNG bytes, whole files, base64, HTML escapes. */
#include "report/render_script_files.h"
#include "base/host_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <windows.h>

/* A private copy of the encoder: every function static, so it meets no
** other copy in the program; the unused ones draw no warning. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// The encoder's output callback. It appends to the vector passed as context, so the bytes come out
// right whether they arrive in one piece or several.
static void append_bytes(void *context, void *data, int size)
{
    auto *out = static_cast<std::vector<unsigned char> *>(context);
    out->insert(out->end(), (unsigned char *)data, (unsigned char *)data + size);
}

std::vector<unsigned char> png_bytes(const RenderImage &img)
{
    // The loop and the encoder both rely on exactly width times height pixels. The casts come
    // before the product so that it is not computed in int.
    if (img.width <= 0 || img.height <= 0 || img.pixels.size() != (size_t)img.width * (size_t)img.height)
        throw HostError("nothing to encode: the picture is empty");
    std::vector<unsigned char> rgb(img.pixels.size() * 3);
    for (size_t i = 0; i < img.pixels.size(); i++) {
        // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is
        // dropped. 0x00D2691E becomes D2, 69, 1E.
        rgb[3 * i] = (unsigned char)(img.pixels[i] >> 16);
        rgb[3 * i + 1] = (unsigned char)(img.pixels[i] >> 8);
        rgb[3 * i + 2] = (unsigned char)img.pixels[i];
    }
    std::vector<unsigned char> png;
    // Three bytes per pixel and rows without padding, hence a stride of width * 3.
    if (!stbi_write_png_to_func(append_bytes, &png, img.width, img.height, 3, rgb.data(), img.width * 3))
        throw HostError("PNG encoding failed");
    return png;
}

/* Creates every missing directory above path; a failure shows when the
** file itself is opened. */
static void make_parent_directories(const std::string &path)
{
    // Starting at 1 keeps a leading slash from giving an empty name. For 'C:\out\run\a.png' the
    // prefixes are 'C:', which is skipped below, 'C:\out' and 'C:\out\run'. The file name has no
    // separator after it, so it is not made a folder.
    for (size_t k = 1; k < path.size(); k++) {
        if (path[k] != '/' && path[k] != '\\')
            continue;
        std::string dir = path.substr(0, k);
        if (dir.size() == 2 && dir[1] == ':')
            continue;
        // The call makes one level at a time, so parents must come first. It also fails for a
        // folder that exists, which is the usual case, so its result is not checked.
        CreateDirectoryA(dir.c_str(), nullptr);
    }
}

static void write_raw(const std::string &path, const void *data, size_t size)
{
    make_parent_directories(path);
    // Binary mode matters: text mode on Windows would put a carriage return before each 0A byte
    // and damage a PNG.
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw HostError("cannot write " + path + ": " + std::strerror(errno));
    bool written = std::fwrite(data, 1, size, f) == size;
    // Closing flushes buffered bytes, so a full disk may show up only here. The file is closed
    // before either result is tested, so a failed write does not leave it open.
    bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        throw HostError("cannot write " + path + ": write failed");
}

void write_whole_file(const std::string &path, const std::string &bytes)
{
    write_raw(path, bytes.data(), bytes.size());
}

void write_whole_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
    write_raw(path, bytes.data(), bytes.size());
}

std::string base64_of(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each group of three bytes, full or not, gives four characters, so 4 bytes need 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t k = 0; k < bytes.size(); k += 3) {
        // Up to three bytes are packed into 24 bits, with absent ones left as zero, and cut into
        // four 6-bit digits. The bytes 4D 61 give 4D6100, digits 19, 22 and 4, and so 'TWE='.
        uint32_t n = (uint32_t)bytes[k] << 16;
        if (k + 1 < bytes.size())
            n |= (uint32_t)bytes[k + 1] << 8;
        if (k + 2 < bytes.size())
            n |= bytes[k + 2];
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += k + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += k + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

std::string html_escaped(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input means the & of an inserted reference is not escaped again. Both
    // quote marks are covered, so the result fits in attributes as well as in text.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}
