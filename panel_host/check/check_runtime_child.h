/* check_runtime_child.h: starting a check worker and taking what it
** left: its lines, its fault record.
*/
#ifndef PANEL_HOST_CHECK_RUNTIME_CHILD_H
#define PANEL_HOST_CHECK_RUNTIME_CHILD_H

#include "base/fault_record.h"
#include "check/check_runtime.h"

#include <string>

struct ChildResult {
    unsigned long status = 0;
    bool timed_out = false; /* ended by the parent */
    std::string out, err;   /* standard output and error */
    bool has_fault = false; /* it reported a fault or a missing slot: fault */
    FaultRecord fault{};
};

/* Runs the worker on gauge gauge_index (or options.gauge by name) from
** case from_case on, and waits for it (ending it after it has written
** nothing for a while). */
ChildResult check_run_worker(const CheckRunOptions &options, int gauge_index, int from_case);

#endif
