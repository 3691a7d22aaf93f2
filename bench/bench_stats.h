/* bench_stats.h: the summary of one measurement's repetitions. */
#ifndef BENCH_STATS_H
#define BENCH_STATS_H

#include <algorithm>
#include <vector>

/* Reduces a set of repeated timings to their spread; an empty set leaves every field zero. */
struct Summary {
    int repetitions = 0;
    double median = 0, q1 = 0, q3 = 0, min = 0, max = 0;
};

/* Quartiles by linear interpolation between the sorted samples. */
inline Summary summarize(std::vector<double> samples)
{
    Summary s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        /* Samples 10, 20, 30, 40 with q 0.25 give pos 0.75, so the result is 10 + 10 * 0.75 =
           17.5. */
        double pos = q * (double)(samples.size() - 1);
        size_t lo = (size_t)pos;
        /* Clamped for a single sample, which then serves as its own neighbour. */
        size_t hi = std::min(lo + 1, samples.size() - 1);
        return samples[lo] + (samples[hi] - samples[lo]) * (pos - (double)lo);
    };
    s.repetitions = (int)samples.size();
    s.median = at(0.5);
    s.q1 = at(0.25);
    s.q3 = at(0.75);
    s.min = samples.front();
    s.max = samples.back();
    return s;
}

#endif
