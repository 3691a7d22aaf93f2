/* file_bytes.cpp: PNG bytes, whole files, base64, HTML escapes. */
#include "report/file_bytes.h"
#include "base/host_error.h"
#include "render/panel_render.h"
#include "script/user_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::vector<unsigned char> png_file_bytes(const RenderImage &img)
{
    std::vector<unsigned char> png;
    std::string error;
    if (!png_bytes(img, &png, &error))
        throw HostError("cannot encode the picture: " + error);
    return png;
}

static void write_raw(const std::string &path, const void *data, size_t size)
{
    make_parent_folders(path);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw HostError("cannot write " + shown_path(path) + ": " + std::strerror(errno));
    bool written = std::fwrite(data, 1, size, f) == size;
    bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        throw HostError("cannot write " + shown_path(path) + ": the write failed (is the disk full?)");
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
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t k = 0; k < bytes.size(); k += 3) {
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
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}
