/* check_runtime.h: the run-time half of `panelhost check`: every call
** into the gauge through a checking thunk, the memory the host hands over,
** hostile flight, the lifecycle in and out of order, allocation; cases run
** in child processes that are restarted after a fault or a hang.
**
** CheckRunOptions carries every option of the command; runnable_gauges
** (added with the static half) names the gauges safe to run.
*/
#ifndef PANEL_HOST_CHECK_RUNTIME_H
#define PANEL_HOST_CHECK_RUNTIME_H

#include "check/check_finding.h"
#include "services/var_kinds.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CheckRunOptions {
    std::string module_path;                  /* the .gau as the user gave it */
    std::string gauge;                        /* a gauge's name; empty: every gauge */
    double budget_us = 1000.0;                /* --budget-us: the gauge's own time per call */
    int updates = 0;                          /* --updates; 0: the checker's default */
    uint64_t seed = 1;                        /* --seed */
    std::map<uint32_t, VarKind> var_kinds;    /* --var TOKEN=KIND: how to serve a token, over a catalogue */
    std::vector<std::string> catalogue_files; /* --vars FILE and the one beside the module, for the worker */
    std::vector<std::string> allowed_imports; /* --allow-import DLL!NAME (the static checks use it) */
    /* Filled by the command from the static checks: the selected gauges
    ** whose records a host can follow safely (no loop or shared child,
    ** known kinds, pointers inside the module, a readable Linkage and
    ** ImportTable).  The run-time checks run these gauges only. */
    std::vector<std::string> runnable_gauges;
    /* The program whose check-worker command runs the cases; empty: this
    ** program (panelhost.exe).  Tests that call check_runtime set it. */
    std::string worker_program;
    int hang_ms = 2000; /* the watchdog's limit per call */
};

/* Runs the run-time checks of every selected gauge, adding to findings.
** Never throws for what the module does; returns normally even when the
** module faults or hangs. */
void check_runtime(const CheckRunOptions &options, CheckFindings &findings);

#endif
