/* sweep_random.h: the sweeps' pseudo-random numbers.
**
** splitmix64 and plain arithmetic on its output, never the standard
** library's distributions (whose output differs between libraries), so a
** seed gives the same run wherever it is built.
*/
#ifndef SWEEP_RANDOM_H
#define SWEEP_RANDOM_H

#include <cstddef>
#include <cstdint>

class SweepRandom {
public:
    explicit SweepRandom(uint64_t seed) : state_(seed) {}

    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /* 0 to n - 1 (n at least 1). */
    uint32_t below(uint32_t n) { return (uint32_t)(((next() >> 32) * (uint64_t)n) >> 32); }

    /* True in per_mille of a thousand draws. */
    bool chance(uint32_t per_mille) { return below(1000) < per_mille; }

    /* [0, 1) with 53 random bits. */
    double unit() { return (double)(next() >> 11) * (1.0 / 9007199254740992.0); }

    double uniform(double low, double high) { return low + (high - low) * unit(); }

    template <typename T, size_t N> const T &pick(const T (&table)[N]) { return table[below((uint32_t)N)]; }

private:
    uint64_t state_;
};

#endif
