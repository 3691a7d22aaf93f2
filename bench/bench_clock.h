/* bench_clock.h: the two clocks of the benchmark and what reading them
** costs.
**
** Whole loops (100,000 updates, a frame) are timed with
** QueryPerformanceCounter.  The time stamp counter times the many short
** stretches inside one update (a callback, a service): under Wine a
** QueryPerformanceCounter call costs on the order of 100 ns and its clock
** ticks at 10 MHz, longer than most of those stretches, while reading the
** counter takes a few nanoseconds.  bench_clock_calibrate() measures the
** counter's rate against QueryPerformanceCounter and the cost of a
** QueryPerformanceCounter pair, which every QPC-timed result has
** subtracted.
*/
#ifndef BENCH_CLOCK_H
#define BENCH_CLOCK_H

#include <cstdint>

#include <x86intrin.h>

struct BenchClock {
    double qpc_per_second = 0; /* QueryPerformanceFrequency */
    double tsc_per_second = 0; /* measured against QPC */
    double qpc_pair_ns = 0;    /* the time a back-to-back QPC pair reads */
    double tsc_read_ns = 0;    /* one __rdtsc(), in a loop of many */
};

/* Busy for about calibration_ms; fills and returns the clock facts. */
const BenchClock &bench_clock_calibrate(int calibration_ms);
const BenchClock &bench_clock();

int64_t qpc_now();
inline uint64_t tsc_now()
{
    return __rdtsc();
}

/* A QPC interval in nanoseconds, the cost of the pair subtracted. */
double qpc_elapsed_ns(int64_t start, int64_t end);
double tsc_ns(double ticks);

#endif
