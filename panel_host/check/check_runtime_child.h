/* check_runtime_child.h: starting a check worker and reading what it
** left: its lines, its fault report.
*/
#ifndef PANEL_HOST_CHECK_RUNTIME_CHILD_H
#define PANEL_HOST_CHECK_RUNTIME_CHILD_H

#include "check/check_runtime.h"

#include <cstdint>
#include <string>

struct ChildResult {
    unsigned long status = 0;
    bool timed_out = false; /* ended by the parent */
    std::string out, err;   /* standard output and error */
};

/* Runs the worker on gauge gauge_index (or options.gauge by name) from
** case from_case on, and waits for it (ending it after it has written
** nothing for a while). */
ChildResult check_run_worker(const CheckRunOptions &options, int gauge_index, int from_case);

/* The parts of the host's fault report that a finding names. */
struct CheckFaultText {
    std::string what;    /* "access violation (0xC0000005) writing address ..." */
    std::string where;   /* the innermost call: "value callback of needle element 2" */
    uint32_t offset = 0; /* of the faulting instruction in the module */
    std::string inputs;  /* from the worker's note */
};
CheckFaultText check_parse_fault_report(const std::string &report);

#endif
