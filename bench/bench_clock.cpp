/* bench_clock.cpp: QueryPerformanceCounter, the time stamp counter and
** their calibration. */
#include "bench_clock.h"

#include <algorithm>
#include <vector>

#include <windows.h>

static BenchClock clock_facts;

int64_t qpc_now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

double qpc_elapsed_ns(int64_t start, int64_t end)
{
    double ns = (double)(end - start) * 1e9 / clock_facts.qpc_per_second - clock_facts.qpc_pair_ns;
    return ns > 0 ? ns : 0;
}

double tsc_ns(double ticks)
{
    return ticks * 1e9 / clock_facts.tsc_per_second;
}

const BenchClock &bench_clock()
{
    return clock_facts;
}

const BenchClock &bench_clock_calibrate(int calibration_ms)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    clock_facts.qpc_per_second = (double)f.QuadPart;

    /* Counter rate: both clocks read at the ends of a busy stretch; the
    ** median of five stretches keeps a preempted one out. */
    std::vector<double> rates;
    int64_t span = (int64_t)(clock_facts.qpc_per_second * calibration_ms / 5000.0);
    for (int k = 0; k < 5; k++) {
        int64_t q0 = qpc_now();
        uint64_t t0 = tsc_now();
        int64_t q1;
        do
            q1 = qpc_now();
        while (q1 - q0 < span);
        uint64_t t1 = tsc_now();
        rates.push_back((double)(t1 - t0) * clock_facts.qpc_per_second / (double)(q1 - q0));
    }
    std::sort(rates.begin(), rates.end());
    clock_facts.tsc_per_second = rates[rates.size() / 2];

    /* A QPC pair, as every QPC-timed result reads it: the mean over many
    ** pairs, since one pair is shorter than a tick. */
    const int pairs = 20000;
    int64_t sum = 0;
    for (int k = 0; k < pairs; k++) {
        int64_t a = qpc_now();
        int64_t b = qpc_now();
        sum += b - a;
    }
    clock_facts.qpc_pair_ns = (double)sum / pairs * 1e9 / clock_facts.qpc_per_second;

    const int reads = 1000000;
    volatile uint64_t sink = 0;
    uint64_t t0 = tsc_now();
    for (int k = 0; k < reads; k++)
        sink = sink + tsc_now();
    uint64_t t1 = tsc_now();
    clock_facts.tsc_read_ns = tsc_ns((double)(t1 - t0)) / reads;
    return clock_facts;
}
