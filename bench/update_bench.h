/* update_bench.h: the time of one update routine, split into the gauge's
** own work and the host's.
**
** Each repetition runs `updates` update routines four times over: plain
** (timed whole with QueryPerformanceCounter: the total), with the
** SplitTimer as call_timer (the gauge's share: its routine's code between
** service calls, its callbacks), with the formatter wrappers too (how
** much of the gauge's share is wsprintfA and sprintf), and split again
** with the host's x87 at 64-bit precision (x87_control.h).  The host's
** share is the total less the gauge's.  As a check of the split, a fifth
** run times the update routines whole, without hooks, with BareHost's
** services in place of the host's: the gauge's work plus the least a host
** can do (a loop over the callbacks, empty services).  The same bare run
** of the baseline module (the gauge's sources as plain code, without the
** precision guard: bench/CMakeLists.txt) and of ours, taking turns
** (bench_against_baseline), gives their ratio: what the guard costs.
*/
#ifndef BENCH_UPDATE_BENCH_H
#define BENCH_UPDATE_BENCH_H

#include "bench_options.h"
#include "bench_scenarios.h"
#include "bench_stats.h"

struct UpdateResult {
    const GaugeScenario *scenario = nullptr;
    Summary total_ns;           /* one update routine, all of it */
    Summary gauge_ns;           /* the gauge's own work in it */
    Summary host_ns;            /* the rest */
    Summary formatter_ns;       /* of the gauge's work: wsprintfA and sprintf */
    Summary gauge_x87_64_ns;    /* the gauge's work with the host's x87 at 64 bits */
    Summary bare_host_ns;       /* the whole update routine with BareHost's services */
    Summary ours_bare_ns;       /* the same, measured in turns with: */
    Summary baseline_bare_ns;   /* the same for the baseline module */
    double over_baseline = 0;   /* ours_bare_ns / baseline_bare_ns, medians */
    double stretches = 0;       /* gauge stretches per update (each had the reading cost taken off) */
    double formatter_calls = 0; /* formatter calls per update */
    double stretch_cost_ns = 0;
};

/* The baseline module of a gauge module file, relative to the build. */
std::string baseline_module(const std::string &module);

UpdateResult bench_updates(const GaugeScenario &scenario, const BenchOptions &options);
void bench_against_baseline(UpdateResult &r, const BenchOptions &options);

#endif
