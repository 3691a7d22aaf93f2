/* html_text.cpp: base64 and HTML escapes. */
#include "base/html_text.h"

#include <cstdint>

// Encodes bytes as base64 and escapes text for HTML, each in one pass over its input into a new
// string.
std::string base64_of(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t k = 0; k < bytes.size(); k += 3) {
        // Three bytes make 24 bits, cut into four 6-bit digits; missing bytes count as zero. The
        // single byte 0x4D gives 0x4D0000, digits 19 and 16, so "TQ==".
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
    // Each input character is looked at once, so the & of a reference just written is not escaped
    // again.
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
