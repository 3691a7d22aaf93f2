/* check_runtime_child.cpp: the worker process and its fault report. */
#include "check/check_runtime_child.h"
#include "check/check_worker.h"

#include "base/child_run.h"
#include "base/exit_status.h"
#include "base/host_error.h"

#include <cstdlib>
#include <sstream>

/* A worker that writes nothing for this long (a gauge that loops through
** the host, which the per-call watchdog cannot see) is ended. */
#define SILENT_WORKER_MS 20000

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
        add_argument(line, name);
        add_argument(line, value);
    }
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
        add_argument(line, std::to_string(token) + "=" +
                               (kind == CheckVarKind::Integer ? "integer"
                                : kind == CheckVarKind::Text  ? "text"
                                                              : "double"));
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
    result.status = r.started ? r.status : (unsigned long)EXIT_HOST_FAILED;
    result.timed_out = r.ended_by_limit;
    result.out = r.out;
    result.err = r.started ? r.err : "cannot start the check worker: " + r.failure + ": " + run.command_line;
    return result;
}

/* ---------------------------------------------------------------------
** The fault report (base/fault_report.h's format)
*/
CheckFaultText check_parse_fault_report(const std::string &report)
{
    static const char head[] = HOST_PREFIX ": the gauge faulted: ";
    static const char frame[] = "  in the ";
    CheckFaultText t;
    std::stringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(head, 0) == 0) {
            t.what = line.substr(sizeof head - 1);
            size_t plus = t.what.rfind("+0x");
            if (plus != std::string::npos)
                t.offset = (uint32_t)std::strtoul(t.what.c_str() + plus + 1, nullptr, 16);
        } else if (line.rfind(frame, 0) == 0 && t.where.empty()) {
            /* Without the update number, so that faults at one place are
            ** gathered into one finding. */
            t.where = line.substr(sizeof frame - 1);
            size_t number = t.where.find(" (update ");
            if (number != std::string::npos)
                t.where.erase(number);
        } else if (line.find(CHECK_INPUTS_TAG) != std::string::npos) {
            t.inputs = line.substr(line.find(CHECK_INPUTS_TAG) + sizeof CHECK_INPUTS_TAG - 1);
        }
    }
    if (t.what.empty())
        t.what = report.substr(0, report.find('\n'));
    return t;
}
