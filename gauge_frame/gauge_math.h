/* gauge_math.h: defined numerics for gauge code on the x87.
**
** The host may leave the x87 precision control at 53 or 64 bits.  Gauge
** callbacks open a FpuDoubleScope so that every operation rounds to a
** double's 53-bit mantissa, and gauge code is built with -ffloat-store so
** that every named double is stored, which also brings the exponent into
** double range: the results are then those of IEEE double arithmetic.
*/
#ifndef GAUGE_MATH_H
#define GAUGE_MATH_H

#include <stdint.h>

/* Precision control 53 bits, round to nearest, all exceptions masked for
** the life of the scope; the host's control word comes back at the end,
** after our own exception flags are cleared so none is left pending. */
class FpuDoubleScope {
public:
    FpuDoubleScope()
    {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        uint16_t cw = (uint16_t)((saved_ & ~0x0F00u) | 0x0200u | 0x003Fu);
        __asm__ volatile("fldcw %0" : : "m"(cw));
    }
    ~FpuDoubleScope()
    {
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved_));
    }
    FpuDoubleScope(const FpuDoubleScope &) = delete;
    FpuDoubleScope &operator=(const FpuDoubleScope &) = delete;

private:
    uint16_t saved_;
};

/* Truncation toward zero to a signed 32-bit integer, defined for every
** double: NaN gives 0, values beyond the range give the nearest limit. */
static inline int32_t trunc_to_int32(double x)
{
    if (x != x)
        return 0;
    if (x >= 2147483648.0)
        return INT32_MAX;
    if (x <= -2147483649.0)
        return INT32_MIN;
    return (int32_t)x;
}

/* Keeps the first max_length characters of src in dst, NUL-terminated;
** dst holds max_length + 1 bytes (max_length is a record constant, >= 0). */
static inline void gauge_store_text(char *dst, int32_t max_length, const char *src)
{
    int32_t n = 0;
    while (n < max_length && src[n] != '\0') {
        dst[n] = src[n];
        n++;
    }
    dst[n] = '\0';
}

#endif
