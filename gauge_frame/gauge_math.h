/* gauge_math.h: defined numerics for gauge code on the x87.
**
** The host may leave the x87 precision control at 53 or 64 bits.  The
** frame's update routine, inside which the host calls every value and
** string callback, runs under a double scope (53-bit precision, round to
** nearest, all exceptions masked); code that runs outside it (mouse
** handlers, install) opens a FpuDoubleScope.  Gauge code is built with
** -ffloat-store so that every named double is stored, which also brings
** the exponent into double range: the results are then those of IEEE
** double arithmetic, but for products in the subnormal range.  A file
** whose proof shows where a result can leave a double's range is built
** without -ffloat-store and rounds those results alone (stored_double,
** double_product).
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
** as Windows programs do, a flag left set can raise nothing). */
inline uint16_t fpu_double_word(uint16_t host_word)
{
    return (uint16_t)((host_word & ~0x0F00u) | 0x0200u | 0x003Fu);
}

/* True while the update routine's scope is open (gauge_frame.cpp): a
** FpuDoubleScope opened inside it then has nothing to read, set or
** restore. */
extern bool gauge_fpu_settled;

/* The scope's two halves, kept out of line (gauge_frame.cpp):
** fpu_scope_enter returns 0x10000 | the host's word, which
** fpu_scope_leave takes back. */
uint32_t fpu_scope_enter(void);
void fpu_scope_leave(uint32_t entered);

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

/* The update routine's scope.  At the Windows default 0x27F the host's
** word is already the scope's, and the scope costs one fnstcw and a test
** per update; the callbacks it runs test nothing.  Otherwise the word is
** set for the whole update, so the services the gauge calls meanwhile
** run under it too, and the host's word, with no flag of the gauge's
** pending, is back before the routine returns.
**
** A module whose update callbacks do no floating-point arithmetic that the
** precision control or an unmasked exception could change (they copy,
** count and compare as integers, or compare doubles that are never NaN or
** subnormal) defines GAUGE_UPDATE_WITHOUT_SCOPE for all its sources (its
** CMakeLists.txt): its update routine then reads no word, and a callback
** that does compute opens its own FpuDoubleScope. */
#ifdef GAUGE_UPDATE_WITHOUT_SCOPE
static inline __attribute__((always_inline)) uint32_t fpu_update_begin(void)
{
    return 0;
}
static inline __attribute__((always_inline)) void fpu_update_end(uint32_t) {}
#else
static inline __attribute__((always_inline)) uint32_t fpu_update_begin(void)
{
    uint16_t host_word;
    __asm__ volatile("fnstcw %0" : "=m"(host_word));
    gauge_fpu_settled = true;
    if (__builtin_expect(fpu_double_word(host_word) == host_word, true))
        return 0;
    return fpu_scope_enter();
}
static inline __attribute__((always_inline)) void fpu_update_end(uint32_t entered)
{
    gauge_fpu_settled = false;
    if (__builtin_expect(entered != 0, false))
        fpu_scope_leave(entered);
}
#endif

/* x as a double in memory and back.  At 53-bit precision an x87 result
** has a double's mantissa but a wider exponent: a sum beyond DBL_MAX stays
** finite.  The store takes it to infinity as IEEE arithmetic would have,
** for code built without -ffloat-store, at the results whose proof needs
** it (a sum or difference of two doubles is otherwise the IEEE one: its
** exact value is a multiple of the least subnormal, so one in the
** subnormal range is exact). */
static inline __attribute__((always_inline)) double stored_double(double x)
{
    __asm__("" : "+m"(x));
    return x;
}

/* The biased exponent field of the double at x, read from memory as an
** integer (no x87 instruction, and no store of a register to read). */
static inline __attribute__((always_inline)) uint32_t double_exponent_bits(const double &x)
{
    uint32_t high;
    __builtin_memcpy(&high, (const char *)&x + 4, sizeof high);
    return (high >> 20) & 0x7FFu;
}

/* x * k as IEEE double arithmetic gives it, k a constant, at 53-bit
** precision.  A plain x87 product of normal range is the IEEE one, and the
** exponent fields show most of those without an x87 instruction: with x
** and k normal, ex + ek >= 1024 puts the product at or above DBL_MIN and
** ex + ek <= 3067 below 2^1023.  The rest is decided out of line by two
** comparisons of the product.  One beyond DBL_MAX stays finite in the
** register, and one in the subnormal range is rounded to 53 bits and
** again when it is stored, which misses the IEEE result by a unit for
** about one product in eight near DBL_MIN (-ffloat-store does no better).
** Those (and 0, infinities and NaN) are formed again scaled down by
** 2^-15360: the product then falls among the x87's own subnormals, which
** under 53-bit precision round at the scaled place of the double's
** subnormal grid; scaling back up is exact, and the store takes what lies
** beyond DBL_MAX to infinity.  x is read in place (a module variable), so
** its exponent comes from memory. */
__attribute__((noinline, cold)) inline double double_product_near_the_ends(double x, double k)
{
    double product = x * k;
    double size = __builtin_fabs(product);
    if (size >= 0x1p-1022 && size <= 0x1.fffffffffffffp1023)
        return product;
    long double scaled = (k * 0x1p-15360L) * x;
    return stored_double((double)(scaled * 0x1p15360L));
}
static inline __attribute__((always_inline)) double double_product(const double &x, const double &k)
{
    const uint32_t ek = double_exponent_bits(k);
    const uint32_t lowest = ek >= 1023 ? 1 : 1024 - ek;
    const uint32_t highest = ek <= 1021 ? 2046 : 3067 - ek;
    const bool k_normal = ek - 1 < 2046;
    if (__builtin_expect(k_normal && double_exponent_bits(x) - lowest <= highest - lowest, true))
        return x * k;
    return double_product_near_the_ends(x, k);
}

#else
/* The benchmark's baseline build (bench/CMakeLists.txt): the same sources
** as plain code, without the guard (no control word read, switched or
** restored, no store or scaling for exactness); not exact at 64-bit
** precision, nor at 53 bits where a result leaves a double's range. */
static inline __attribute__((always_inline)) uint32_t fpu_update_begin(void)
{
    return 0;
}
static inline __attribute__((always_inline)) void fpu_update_end(uint32_t) {}
class FpuDoubleScope {
public:
    FpuDoubleScope() {}
    FpuDoubleScope(const FpuDoubleScope &) = delete;
    FpuDoubleScope &operator=(const FpuDoubleScope &) = delete;
};
static inline __attribute__((always_inline)) double stored_double(double x)
{
    return x;
}
static inline __attribute__((always_inline)) double double_product(const double &x, const double &k)
{
    return x * k;
}
#endif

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
