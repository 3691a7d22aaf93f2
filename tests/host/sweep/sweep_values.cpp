/* sweep_values.cpp: special doubles and values next to thresholds. */
#include "sweep_values.h"
#include "base/host_text.h"

#include <cfloat>
#include <cmath>
#include <cstring>

double double_of_bits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

static const uint64_t special_bits[] = {
    0x7FF8000000000000ull, /* quiet NaN */
    0xFFF8000000000000ull, /* negative quiet NaN (the x87's default NaN) */
    0x7FF0000000000001ull, /* signalling NaN */
    0x7FFFFFFFFFFFFFFFull, /* NaN, every payload bit set */
    0x7FF0000000000000ull, /* +infinity */
    0xFFF0000000000000ull, /* -infinity */
    0x0000000000000000ull, /* +0 */
    0x8000000000000000ull, /* -0 */
    0x0000000000000001ull, /* smallest denormal */
    0x8000000000000001ull, /* its negative */
    0x000FFFFFFFFFFFFFull, /* largest denormal */
    0x0010000000000000ull, /* DBL_MIN */
    0x7FEFFFFFFFFFFFFFull, /* DBL_MAX */
    0xFFEFFFFFFFFFFFFFull, /* -DBL_MAX */
};

// The last two lie one beyond each end of the 32-bit signed range.
static const double special_magnitudes[] = {1e300, -1e300, 1e308, -1e308, 2147483648.0, -2147483649.0};

double special_double(SweepRandom &random)
{
    // One draw covers both tables laid end to end: with 14 bit patterns and 6 magnitudes n runs
    // from 0 to 19, and n = 14 gives the first magnitude, 1e300.
    uint32_t n = random.below((uint32_t)(std::size(special_bits) + std::size(special_magnitudes)));
    if (n < std::size(special_bits))
        return double_of_bits(special_bits[n]);
    return special_magnitudes[n - std::size(special_bits)];
}

double ulps_from(double x, SweepRandom &random)
{
    // The direction is drawn once, so the steps never undo each other; 0 steps give x itself.
    int steps = (int)random.below(4);
    double toward = random.chance(500) ? INFINITY : -INFINITY;
    for (int k = 0; k < steps; k++)
        x = std::nextafter(x, toward);
    return x;
}

double first_scaled_above(double guess, double factor, double limit)
{
    // Steps down until the product no longer exceeds the limit, then up to the first x whose
    // product does. This needs a positive factor and a guess within 64 steps of the answer, as
    // both loops stop there. With guess, factor and limit all 1, the result is the next double
    // above 1.
    double x = guess;
    for (int k = 0; k < 64 && x * factor > limit; k++)
        x = std::nextafter(x, -INFINITY);
    for (int k = 0; k < 64 && !(x * factor > limit); k++)
        x = std::nextafter(x, INFINITY);
    return x;
}

std::string describe_double(double x)
{
    if (std::isnan(x)) {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return "nan(" + host_hex(bits) + ")";
    }
    if (std::isinf(x))
        return x > 0 ? "inf" : "-inf";
    return host_number(x);
}
