/* runtime_check.h: check_runtime on a module as the tests run it: the
** workers are the built panelhost.exe, a fixed seed. */
#ifndef RUNTIME_CHECK_H
#define RUNTIME_CHECK_H

#include "build_paths.h"
#include "check/check_runtime.h"

#include <string>

inline std::string runtime_fixture(const std::string &name)
{
    return std::string(RUNTIME_FIXTURE_DIR) + "/" + name;
}

inline CheckRunOptions run_options(const std::string &module, int updates = 300, double budget_us = 1e6)
{
    CheckRunOptions o;
    o.module_path = module;
    o.worker_program = built_file("panelhost.exe");
    o.updates = updates;
    /* Tests assert no time: a budget no call misses on a loaded machine,
    ** and a watchdog that a busy machine does not set off. */
    o.budget_us = budget_us;
    o.hang_ms = 1500;
    o.seed = 7;
    return o;
}

inline CheckFindings run_check(const std::string &module, int updates = 300, double budget_us = 1e6)
{
    CheckFindings findings;
    check_runtime(run_options(module, updates, budget_us), findings);
    return findings;
}

/* One line per finding, for a failing test's message. */
inline std::string findings_text(const CheckFindings &f)
{
    std::string text;
    for (const CheckFinding &x : f.items)
        text += x.code + " | " + x.gauge + " | " + x.where + " | " + x.inputs + " | " + x.detail + "\n";
    return text;
}

#endif
