/* check_flight_values.cpp: the hostile sets and the module's constants. */
#include "base/host_text.h"
#include "check/check_flight.h"
#include "loader/module_image.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <windows.h>

/* Constants taken from one module at most; a module with more gets the
** first ones in address order. */
#define MAX_CONSTANTS 48

/* Constants as short as "0.5", "105", "3.5e-2" are taken for the
** thresholds they probably are; other bit patterns in the data (pointers,
** integers, tables) read as doubles of no meaning and are left out. */
static bool looks_like_constant(double x)
{
    // The zeros, the infinities and NaN are fixed entries of hostile_doubles, so taking them here
    // would only use up places.
    if (!std::isfinite(x) || x == 0.0)
        return false;
    double a = std::fabs(x);
    // Two small positive integers side by side read as a double far below 1e-3, so the range drops
    // them before any text conversion.
    if (a < 1e-3 || a > 1e7)
        return false;
    char text[40];
    // A value passes when six significant digits name it exactly: 0.1 prints as "0.1" and reads
    // back the same, while a third prints as "0.333333" and reads back as a different double.
    std::snprintf(text, sizeof text, "%.6g", x);
    return std::strtod(text, nullptr) == x;
}

std::vector<double> check_module_constants(const ModuleImage &image)
{
    std::vector<double> out;
    for (const ImageSection &s : image.sections()) {
        if (!(s.characteristics & IMAGE_SCN_CNT_INITIALIZED_DATA) || (s.characteristics & IMAGE_SCN_CNT_CODE))
            continue;
        uint32_t size = std::min(s.size, s.raw_size);
        /* Records pack doubles at 4 bytes, so every word boundary counts. */
        for (uint32_t at = 0; at + 8 <= size && out.size() < MAX_CONSTANTS; at += 4) {
            double x;
            if (!image.read(image.base() + s.rva + at, x))
                break;
            bool seen = false;
            for (double y : out)
                seen = seen || y == x;
            if (looks_like_constant(x) && !seen)
                out.push_back(x);
        }
    }
    return out;
}

static CheckValue number(double d, std::string label)
{
    CheckValue v;
    v.d = d;
    v.label = std::move(label);
    return v;
}

static CheckValue integer(int32_t i)
{
    CheckValue v;
    v.i = i;
    v.label = std::to_string(i) + " (" + host_hex((uint32_t)i) + ")";
    return v;
}

// null_text tells a null pointer from an empty text, since t is empty for both.
static CheckValue text(std::string t, std::string label, bool null_text = false)
{
    CheckValue v;
    v.text = std::move(t);
    v.null_text = null_text;
    v.label = std::move(label);
    return v;
}

/* x and the doubles one ulp below and above it. */
static void around(std::vector<CheckValue> &out, double x)
{
    // The neighbours fall on either side of a threshold: the double below 360 is
    // 359.99999999999994, which truncates to 359 and fails a test for >= 360.
    double below = std::nextafter(x, -INFINITY), above = std::nextafter(x, INFINITY);
    out.push_back(number(below, host_number(x) + " - 1 ulp (" + host_number(below) + ")"));
    out.push_back(number(above, host_number(x) + " + 1 ulp (" + host_number(above) + ")"));
}

static std::vector<CheckValue> hostile_doubles(const std::vector<double> &constants)
{
    // A quarter of the smallest normal double is denormal, yet far above the smallest denormal.
    const double denormal = DBL_MIN / 4;
    std::vector<CheckValue> out = {
        number(std::numeric_limits<double>::quiet_NaN(), "NaN"),
        number(-std::numeric_limits<double>::quiet_NaN(), "-NaN"),
        number(INFINITY, "+inf"),
        number(-INFINITY, "-inf"),
        number(0.0, "+0"),
        number(-0.0, "-0"),
        number(std::numeric_limits<double>::denorm_min(), "smallest denormal"),
        number(-std::numeric_limits<double>::denorm_min(), "-smallest denormal"),
        number(denormal, "denormal " + host_number(denormal)),
        number(1e300, "1e300"),
        number(-1e300, "-1e300"),
        number(DBL_MAX, "largest double"),
        number(-DBL_MAX, "-largest double"),
        number(2147483647.0, "2147483647 (int32 max)"),
        number(-2147483648.0, "-2147483648 (int32 min)"),
        number(2147483648.0, "2147483648 (int32 max + 1)"),
        number(4294967295.0, "4294967295 (uint32 max)"),
        number(9223372036854775807.0, "2^63"),
        number(-9223372036854775808.0, "-2^63"),
    };
    for (double k : {-2.0, -1.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 10.0, 100.0, 180.0, 360.0})
        around(out, k);
    // Each constant adds three values, itself and its two neighbours, so a full list of 48 adds
    // 144.
    for (double c : constants) {
        out.push_back(number(c, host_number(c) + " (a constant of the module)"));
        around(out, c);
    }
    return out;
}

static std::vector<CheckValue> hostile_integers()
{
    std::vector<CheckValue> out;
    for (uint32_t w : {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x55555555u, 0xAAAAAAAAu, 0xFFu, 0x100u, 0x7FFFu,
                       0x8000u, 0xFFFFu, 0x10000u, 0xFFFF0000u, 0x0000FFFFu})
        out.push_back(integer((int32_t)w));
    // Bits 0, 8, 16 and 31 stand in the list above as 1, 0x100, 0x10000 and 0x80000000. The shift
    // is unsigned and converted afterwards.
    for (int bit = 1; bit < 32; bit++)
        if (bit != 8 && bit != 16 && bit != 31)
            out.push_back(integer((int32_t)(1u << bit)));
    return out;
}

static std::vector<CheckValue> hostile_texts()
{
    // Where char is signed these 128 bytes are negative, which shows up code that indexes a table
    // by a plain char.
    std::string high;
    for (int b = 128; b < 256; b++)
        high += (char)b;
    return {
        text("", "a null text pointer", true),
        text("", "an empty text"),
        text(std::string(3000, 'W'), "3000 characters"),
        text(high, "bytes 0x80 to 0xFF"),
    };
}

std::vector<CheckValue> check_hostile_values(VarKind kind, const std::vector<double> &constants)
{
    switch (kind) {
    case VarKind::Double:
        return hostile_doubles(constants);
    case VarKind::Integer:
        return hostile_integers();
    case VarKind::Text:
        return hostile_texts();
    }
    // Reached only for a kind outside the three enumerators; the caller then gets no values to
    // try.
    return {};
}
