/* host_text.cpp: number and text formatting for host output. */
#include "base/host_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Turns numbers and strings into the text of messages and traces, and parses whole numbers given
// as text. No function keeps state between calls; numbers are built in fixed stack buffers. The
// parser answers only true or false, and the last function words the refusal, quoting the rejected
// text.
std::string host_hex(unsigned long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", value);
    return text;
}

std::string host_number(double value)
{
    char text[40];
    /* Whole numbers in plain digits: %g would print 40 as "4e+01". */
    if (value > -1e15 && value < 1e15 && value == (double)(long long)value) {
        // -0.0 equals 0 and loses its sign in the cast, so the minus is put in by hand.
        std::snprintf(text, sizeof text, "%s%lld", value == 0.0 && std::signbit(value) ? "-" : "", (long long)value);
        return text;
    }
    // Adds digits until the text reads back equal: 0.1 stops at one, 7372.8 at five. 17 are enough
    // for any finite double; a NaN never compares equal and just runs the loop out.
    for (int digits = 1; digits <= 17; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

std::string host_quoted(const char *text)
{
    if (!text)
        return "null";
    std::string out = "\"";
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        if (*p < 0x20 || *p == 0x7F || *p == '"' || *p == '\\') {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", *p);
            out += esc;
        } else {
            out += (char)*p;
        }
    }
    return out + "\"";
}

bool host_whole_number(const std::string &text, unsigned long long low, unsigned long long high,
                       unsigned long long *number)
{
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    size_t start = hex ? 2 : 0;
    unsigned base = hex ? 16 : 10;
    unsigned long long n = 0;
    if (text.size() == start)
        return false;
    for (size_t k = start; k < text.size(); k++) {
        char c = text[k];
        unsigned digit = c >= '0' && c <= '9'          ? (unsigned)(c - '0')
                         : hex && c >= 'a' && c <= 'f' ? (unsigned)(c - 'a' + 10)
                         : hex && c >= 'A' && c <= 'F' ? (unsigned)(c - 'A' + 10)
                                                       : base;
        // A character that is no digit was given the value base and fails here. The second test
        // refuses n before n * base + digit could wrap past 64 bits.
        if (digit >= base || n > (~0ull - digit) / base)
            return false;
        n = n * base + digit;
    }
    if (n < low || n > high)
        return false;
    *number = n;
    return true;
}

std::string host_whole_number_wanted(const std::string &name, const std::string &text, unsigned long long low,
                                     unsigned long long high)
{
    return name + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
           host_quoted(text.c_str());
}
