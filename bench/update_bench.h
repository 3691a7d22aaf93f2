/* update_bench.h: the time of one update routine, split into the gauge's
** own work and the host's.
**
** Each repetition runs `updates` update routines three times over: plain
** (timed whole with QueryPerformanceCounter: the total), with the
** SplitTimer as call_timer (the gauge's share: its routine's code between
** service calls, its callbacks), and with the formatter wrappers too (how
** much of the gauge's share is wsprintfA and sprintf).  The host's share
** is the total less the gauge's.
*/
#ifndef BENCH_UPDATE_BENCH_H
#define BENCH_UPDATE_BENCH_H

#include "bench_options.h"
#include "bench_scenarios.h"
#include "bench_stats.h"

struct UpdateResult {
    const GaugeScenario *scenario = nullptr;
    Summary total_ns;          /* one update routine, all of it */
    Summary gauge_ns;          /* the gauge's own work in it */
    Summary host_ns;           /* the rest */
    Summary formatter_ns;      /* of the gauge's work: wsprintfA and sprintf */
    double stretches = 0;      /* gauge stretches per update (each had the reading cost taken off) */
    double formatter_calls = 0;/* formatter calls per update */
    double stretch_cost_ns = 0;
};

UpdateResult bench_updates(const GaugeScenario &scenario, const BenchOptions &options);

#endif
