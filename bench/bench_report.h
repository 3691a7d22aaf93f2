/* bench_report.h: the benchmark's results as one table and as JSON. */
#ifndef BENCH_REPORT_H
#define BENCH_REPORT_H

#include "bench_clock.h"
#include "bench_options.h"
#include "frame_bench.h"
#include "module_audit.h"
#include "update_bench.h"

#include <string>
#include <vector>

struct MachineInfo {
    std::string cpu_model;    /* from /proc/cpuinfo */
    std::string wine;         /* Wine's version, or empty on Windows */
    int cpu = -1;             /* the core it ran on */
    unsigned x87_control = 0; /* the host's x87 control word */
};

struct BenchResults {
    MachineInfo machine;
    BenchClock clock;
    BenchOptions options;
    std::vector<ModuleAudit> modules;
    std::vector<UpdateResult> updates;
    std::vector<FrameResult> frames;
};

/* A goal the gauges are held to, with the figure measured for it. */
struct TargetCheck {
    std::string what;
    double measured;
    double limit;
    std::string unit;
    bool at_most = false; /* the limit itself meets it */
    bool met() const { return at_most ? measured <= limit : measured < limit; }
};

std::vector<TargetCheck> target_checks(const BenchResults &r);
std::string format_table(const BenchResults &r);
std::string format_json(const BenchResults &r);

#endif
