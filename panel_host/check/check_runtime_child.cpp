/* check_runtime_child.cpp: the worker process. */
#include "check/check_runtime_child.h"
#include "check/check_worker.h"

#include "base/child_run.h"
#include "base/exit_status.h"
#include "services/var_kinds.h"

/* A worker that writes nothing for this long (a gauge that loops through
** the host, which the per-call watchdog cannot see) is ended. */
#define SILENT_WORKER_MS 20000

// Starts one check worker and hands back how it ended. The options become a command line of quoted
// arguments, so that paths and gauge names with spaces stay whole; child_run runs it under a
// silence limit, and its result is copied into the ChildResult that check_runtime.cpp reads.
static void add_argument(std::string &line, const std::string &arg)
{
    if (!line.empty())
        line += ' ';
    line += '"';
    line += arg;
    line += '"';
}

static std::string command_line(const CheckRunOptions &o, int gauge_index, int from_case)
{
    std::string line;
    add_argument(line, o.worker_program.empty() ? child_this_program() : o.worker_program);
    add_argument(line, "check-worker");
    add_argument(line, o.module_path);
    // A name takes precedence over the index, which is then not passed at all.
    if (!o.gauge.empty()) {
        add_argument(line, "--gauge");
        add_argument(line, o.gauge);
    } else {
        add_argument(line, "--gauge-index");
        add_argument(line, std::to_string(gauge_index));
    }
    // clang-format off
    const std::pair<const char *, std::string> numbers[] = {
        {"--from-case", std::to_string(from_case)},
        {"--seed", std::to_string(o.seed)},
        {"--budget-us", std::to_string(o.budget_us)},
        {"--hang-ms", std::to_string(o.hang_ms)},
    };
    // clang-format on
    for (const auto &[name, value] : numbers) {
        // The budget is printed by std::to_string with six decimals, so 1000.0 is passed as
        // 1000.000000.
        add_argument(line, name);
        add_argument(line, value);
    }
    // At 0 the option is left out and the worker's own default applies.
    if (o.updates > 0) {
        add_argument(line, "--updates");
        add_argument(line, std::to_string(o.updates));
    }
    for (const std::string &file : o.catalogue_files) {
        add_argument(line, "--vars");
        add_argument(line, file);
    }
    for (const auto &[token, kind] : o.var_kinds) {
        add_argument(line, "--var");
        add_argument(line, std::to_string(token) + "=" + var_kind_name(kind));
    }
    return line;
}

ChildResult check_run_worker(const CheckRunOptions &o, int gauge_index, int from_case)
{
    ChildRunOptions run;
    run.command_line = command_line(o, gauge_index, from_case);
    run.silent_limit_ms = SILENT_WORKER_MS;
    run.ended_status = CHECK_HANG_EXIT_CODE;
    ChildRunResult r = child_run(run);
    ChildResult result;
    // A worker that never started gets a host failure status and the reason in err. With no case
    // line read, last_case stays -1, below any from_case, so check_gauge reports it once and stops
    // instead of starting more workers.
    result.status = r.started ? r.status : (unsigned long)EXIT_HOST_FAILED;
    result.timed_out = r.ended_by_limit;
    result.out = r.out;
    result.err = r.started ? r.err : "cannot start the check worker: " + r.failure + ": " + run.command_line;
    result.has_fault = r.has_fault;
    result.fault = r.fault;
    return result;
}
