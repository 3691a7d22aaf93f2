/* file_bytes.cpp: PNG bytes, whole files, base64, HTML escapes. */
#include "report/file_bytes.h"
#include "base/host_error.h"
#include "render/panel_render.h"
#include "report/output_bounds.h"
#include "report/output_file.h"

// Turns pictures, bytes and text into the forms the report output needs: PNG data, finished files,
// base64 and escaped HTML. The file writers hand their data to an OutputFile and commit it, while
// the encoders return new values and keep no state. The picture bound is a separate check, which
// png_file_bytes does not make itself.
std::vector<unsigned char> png_file_bytes(const RenderImage &img)
{
    std::vector<unsigned char> png;
    std::string error;
    if (!png_bytes(img, &png, &error))
        throw HostError("cannot encode the picture: " + error);
    return png;
}

void write_whole_file(const std::string &path, const std::string &bytes)
{
    // Until commit() succeeds the data sits under a temporary name; if write() throws, the
    // destructor of out deletes that file and whatever path held before stays.
    OutputFile out(path);
    out.write(bytes);
    out.commit();
}

void write_whole_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
    OutputFile out(path);
    // An empty vector may give a null data(), which is harmless with size 0 because the write loop
    // then never runs.
    out.write(bytes.data(), bytes.size());
    out.commit();
}

std::string base64_of(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three: 5 bytes reserve 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t k = 0; k < bytes.size(); k += 3) {
        // Three bytes are packed into 24 bits, the first one highest, then cut into four 6-bit
        // digits. A lone byte 0x4D gives digits 19 and 16 and two pads: "TQ==".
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
    // A single pass over the input, so the & of a reference just written is not escaped again.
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

void check_picture_bound(long long width, long long height, const std::string &what)
{
    // The sides are tested before the product, which keeps it small. 32768x512 is exactly 16777216
    // pixels and passes; 32768x513 does not.
    if (width <= PICTURE_MAX_SIDE && height <= PICTURE_MAX_SIDE && width * height <= PICTURE_MAX_PIXELS)
        return;
    throw HostError(what + " would be " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels, past the bound of a picture (" + std::to_string(PICTURE_MAX_SIDE) + " pixels a side, " +
                    std::to_string(PICTURE_MAX_PIXELS) + " in all)");
}
