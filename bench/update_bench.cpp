/* update_bench.cpp: update routines, plain, split and with the formatters
** counted. */
#include "update_bench.h"
#include "bench_clock.h"
#include "services/bare_host.h"
#include "split_timer.h"
#include "x87_control.h"

#include <string>
#include <vector>

/* The host's call log and key log are bounded rings; they are emptied
** between runs, outside the timed loops, so that each run starts alike. */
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

/* The update routine with BareHost's table in the module's ImportTable. */
static double bare_run(GaugeSession &session, BareHost &bare, int updates)
{
    ImportEntry *entry = session.module().services_entry();
    PanelServices *host_table = entry->services;
    GaugeHeader *gauge = session.gauge();
    entry->services = bare.table();
    int64_t t0 = qpc_now();
    for (int n = 0; n < updates; n++)
        gauge->update_routine();
    int64_t t1 = qpc_now();
    entry->services = host_table;
    return qpc_elapsed_ns(t0, t1) / updates;
}

std::string baseline_module(const std::string &module)
{
    return "bench/" + module.substr(0, module.rfind('.')) + "_baseline.gau";
}

/* A gauge brought into a scenario with the bare host's table ready; the
** host serves one session at a time, so ours and the baseline take turns. */
struct BareSubject {
    GaugeSession session;
    BareHost bare;

    static std::vector<ElementHeader *> elements_of(GaugeSession &session, const GaugeScenario &scenario)
    {
        enter_scenario(session, scenario);
        std::vector<ElementHeader *> elements;
        for (const auto &e : session.elements().elements())
            elements.push_back(e->record);
        return elements;
    }
    BareSubject(const std::string &path, const GaugeScenario &scenario)
        : session(path), bare(elements_of(session, scenario))
    {
    }
    double run(int updates) { return bare_run(session, bare, updates); }
};

UpdateResult bench_updates(const GaugeScenario &scenario, const BenchOptions &options)
{
    UpdateResult r;
    r.scenario = &scenario;
    GaugeSession session(options.module_dir + "/" + scenario.module);
    enter_scenario(session, scenario);

    std::vector<ElementHeader *> elements;
    for (const auto &e : session.elements().elements())
        elements.push_back(e->record);
    BareHost bare(elements);

    SplitTimer timer;
    timer.calibrate(100000);
    r.stretch_cost_ns = tsc_ns(timer.stretch_cost_ticks);

    std::vector<double> total, gauge, host, formatter, gauge_x87_64, bare_host;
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
        uint16_t host_cw = x87_control();
        set_x87_control(X87_EXTENDED);
        split_run(session, timer, options.updates);
        set_x87_control(host_cw);
        double g64 = tsc_ns(timer.net_ticks(SplitTimer::GAUGE)) / options.updates;

        double b = bare_run(session, bare, options.updates);

        if (rep < 0)
            continue; /* warm-up: caches, the logs' capacity */
        total.push_back(t);
        gauge.push_back(g);
        host.push_back(t - g);
        formatter.push_back(f);
        gauge_x87_64.push_back(g64);
        bare_host.push_back(b);
        stretches = gauge_stretches;
        formatter_calls = calls;
    }
    clear_logs(session);
    session.kill();
    r.total_ns = summarize(total);
    r.gauge_ns = summarize(gauge);
    r.host_ns = summarize(host);
    r.formatter_ns = summarize(formatter);
    r.gauge_x87_64_ns = summarize(gauge_x87_64);
    r.bare_host_ns = summarize(bare_host);
    r.stretches = stretches;
    r.formatter_calls = formatter_calls;
    return r;
}

/* Bare runs of our module and of its baseline, taking turns one
** repetition each (a warm-up run first in each turn), so that a drift of
** the machine's speed falls on both alike. */
void bench_against_baseline(UpdateResult &r, const BenchOptions &options)
{
    const GaugeScenario &scenario = *r.scenario;
    std::string paths[2] = {options.module_dir + "/" + scenario.module,
                            options.module_dir + "/" + baseline_module(scenario.module)};
    std::vector<double> samples[2];
    for (int turn = 0; turn < 2 * options.repetitions; turn++) {
        int which = turn % 2;
        BareSubject subject(paths[which], scenario);
        subject.run(options.updates);
        samples[which].push_back(subject.run(options.updates));
        subject.session.kill();
    }
    r.ours_bare_ns = summarize(samples[0]);
    r.baseline_bare_ns = summarize(samples[1]);
    r.over_baseline = r.baseline_bare_ns.median > 0 ? r.ours_bare_ns.median / r.baseline_bare_ns.median : 0;
}
