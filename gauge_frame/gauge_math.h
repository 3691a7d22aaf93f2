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
** with no exception of ours left pending for it.  Two x87 stalls are
** avoided where they buy nothing: the control word is loaded only when
** it differs from the host's, and our exception flags are cleared only
** when the host's word unmasks an exception (clearing flags that are set
** costs over a hundred cycles; under a host that masks every exception,
** as Windows programs do, a flag left set can raise nothing).
**
** Most callbacks run inside the frame's own update routine, which reads
** the host's word once: when it is already the scope's word (the Windows
** default 0x27F is), gauge_fpu_settled is true for the rest of the routine
** and the scopes opened meanwhile have nothing to read, set or restore. */
inline uint16_t fpu_double_word(uint16_t host_word)
{
    return (uint16_t)((host_word & ~0x0F00u) | 0x0200u | 0x003Fu);
}

extern bool gauge_fpu_settled; /* gauge_frame.cpp */

/* The scope's two halves when the word is not settled, kept out of line
** (gauge_frame.cpp) so that a settled scope is one test of the flag:
** fpu_scope_enter returns 0x10000 | the host's word, which
** fpu_scope_leave takes back. */
uint32_t fpu_scope_enter(void);
void fpu_scope_leave(uint32_t entered);

#define FPU_DOUBLE_BODY [&]() __attribute__((always_inline))

#ifndef GAUGE_NO_PRECISION_GUARD
class FpuDoubleScope {
public:
    FpuDoubleScope() : entered_(gauge_fpu_settled ? 0 : fpu_scope_enter()) {}
    ~FpuDoubleScope()
    {
        if (entered_)
            fpu_scope_leave(entered_);
    }
    FpuDoubleScope(const FpuDoubleScope &) = delete;
    FpuDoubleScope &operator=(const FpuDoubleScope &) = delete;

private:
    uint32_t entered_; /* 0 while settled */
};
/* body() under a FpuDoubleScope; inside an update routine that found the
** host's word settled, body() alone (the callbacks of every update go
** this way), the scope's path kept out of line so that the settled one
** needs no frame.  Bodies are written FPU_DOUBLE_BODY { ... }, a lambda
** inlined into each path. */
template <typename Body> __attribute__((noinline, flatten)) auto fpu_double_guarded(Body body) -> decltype(body())
{
    FpuDoubleScope fpu;
    return body();
}
template <typename Body> __attribute__((always_inline, flatten)) inline auto fpu_double(Body body) -> decltype(body())
{
    if (!gauge_fpu_settled)
        return fpu_double_guarded(body);
    return body();
}

#else
/* The benchmark's baseline build (bench/CMakeLists.txt): the same sources
** as plain code, without the guard; not exact at 64-bit precision. */
class FpuDoubleScope {
public:
    FpuDoubleScope() {}
    FpuDoubleScope(const FpuDoubleScope &) = delete;
    FpuDoubleScope &operator=(const FpuDoubleScope &) = delete;
};
template <typename Body> __attribute__((always_inline, flatten)) inline auto fpu_double(Body body) -> decltype(body())
{
    return body();
}
#endif

/* x as a double in memory and back.  At 53-bit precision an x87 result
** has a double's mantissa but a wider exponent: a sum beyond DBL_MAX stays
** finite and a product in the subnormal range keeps 53 bits.  The store
** rounds it as IEEE arithmetic would have (to infinity, to the subnormal
** grid), for code built without -ffloat-store, at the results whose
** proof needs it. */
static inline __attribute__((always_inline)) double stored_double(double x)
{
    __asm__("" : "+m"(x));
    return x;
}

/* Truncation toward zero to a signed 32-bit integer, defined for every
** double: NaN gives 0, values beyond the range give the nearest limit.
** Without SSE3 a cast compiles to two control word loads around fistp;
** instead fistp rounds in whatever mode is set, which gives floor(x) or
** ceil(x), and one step toward zero makes that the truncation.  The range
** tests leave only x strictly between INT32_MIN and INT32_MAX, whose
** floor and ceil both fit. */
static inline int32_t trunc_to_int32(double x)
{
    if (x != x)
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    int32_t r;
    __asm__("fistpl %0" : "=m"(r) : "t"(x) : "st");
    double rounded = r;
    if (x > 0.0 && rounded > x)
        r--;
    else if (x < 0.0 && rounded < x)
        r++;
    return r;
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
