/* update_bench.cpp: update routines, plain, split and with the formatters
** counted. */
#include "update_bench.h"
#include "bench_clock.h"
#include "split_timer.h"

#include <vector>

/* The host's call log and key log grow with every call; they are emptied
** between runs, outside the timed loops. */
static void clear_logs(GaugeSession &session)
{
    session.call_log().clear();
    session.keys().clear();
}

static double plain_run(GaugeSession &session, int updates)
{
    clear_logs(session);
    int64_t t0 = qpc_now();
    for (int n = 0; n < updates; n++)
        session.update_routine();
    int64_t t1 = qpc_now();
    return qpc_elapsed_ns(t0, t1) / updates;
}

static void split_run(GaugeSession &session, SplitTimer &timer, int updates)
{
    clear_logs(session);
    timer.start();
    call_timer = &timer;
    for (int n = 0; n < updates; n++)
        session.update_routine();
    call_timer = nullptr;
}

UpdateResult bench_updates(const GaugeScenario &scenario, const BenchOptions &options)
{
    UpdateResult r;
    r.scenario = &scenario;
    GaugeSession session(options.module_dir + "/" + scenario.module);
    enter_scenario(session, scenario);

    SplitTimer timer;
    timer.calibrate(100000);
    r.stretch_cost_ns = tsc_ns(timer.stretch_cost_ticks);

    std::vector<double> total, gauge, host, formatter;
    double stretches = 0, formatter_calls = 0;
    for (int rep = -1; rep < options.repetitions; rep++) {
        double t = plain_run(session, options.updates);

        split_run(session, timer, options.updates);
        double g = tsc_ns(timer.net_ticks(SplitTimer::GAUGE)) / options.updates;
        double gauge_stretches = (double)timer.intervals[SplitTimer::GAUGE] / options.updates;

        double f, calls;
        {
            FormatterHooks hooks(session.module().handle());
            formatter_observer = &timer;
            split_run(session, timer, options.updates);
            formatter_observer = nullptr;
            f = tsc_ns(timer.net_ticks(SplitTimer::FORMATTER)) / options.updates;
            FormatterCounts c = hooks.counts();
            calls = (double)(c.wsprintfA + c.sprintf) / options.updates;
        }
        if (rep < 0)
            continue; /* warm-up: caches, the logs' capacity */
        total.push_back(t);
        gauge.push_back(g);
        host.push_back(t - g);
        formatter.push_back(f);
        stretches = gauge_stretches;
        formatter_calls = calls;
    }
    clear_logs(session);
    session.kill();
    r.total_ns = summarize(total);
    r.gauge_ns = summarize(gauge);
    r.host_ns = summarize(host);
    r.formatter_ns = summarize(formatter);
    r.stretches = stretches;
    r.formatter_calls = formatter_calls;
    return r;
}
