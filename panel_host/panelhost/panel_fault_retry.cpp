/* panel_fault_retry.cpp: the preview in child processes.
**
** A gauge that faults ends its process (fault_report.h).  So that the rest
** of the panel is still drawn, the preview runs in a child process of this
** program; when the child ends with a gauge's fault, it runs again with
** that gauge shown as a placeholder, the fault its reason.
*/
#include "panelhost/panel_fault_retry.h"

#include "base/child_run.h"
#include "base/exit_status.h"
#include "base/fault_report.h"
#include "base/host_error.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include <windows.h>

#define CHILD_MARK        "PANELHOST_PANEL_CHILD"
#define FAULTED_LIST      "PANELHOST_PANEL_FAULTED"
/* More faulting gauges than this in one panel: the last fault is told. */
#define MAX_FAULT_RETRIES 16

bool is_preview_child(void)
{
    return std::getenv(CHILD_MARK) != nullptr;
}

/* The list handed to the child: "REFERENCE\tREASON" lines. */
FaultedGauges faulted_from_environment(void)
{
    FaultedGauges list;
    const char *text = std::getenv(FAULTED_LIST);
    std::istringstream lines(text ? text : "");
    for (std::string line; std::getline(lines, line);) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            list.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return list;
}

/* The child's run; its standard output and error are kept apart, so that
** the user's 2> still parts the messages from the listing. */
static ChildRunResult run_child_preview(const FaultedGauges &faulted)
{
    std::string list;
    for (const auto &[reference, reason] : faulted)
        list += reference + "\t" + reason + "\n";
    SetEnvironmentVariableA(CHILD_MARK, "1");
    SetEnvironmentVariableA(FAULTED_LIST, list.c_str());
    ChildRunOptions o;
    o.command_line = GetCommandLineA();
    ChildRunResult r = child_run(o);
    r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
    r.err.erase(std::remove(r.err.begin(), r.err.end(), '\r'), r.err.end());
    return r;
}

/* From a child's fault record: the gauge it names and what happened to
** it ("the gauge faulted: ..., in the install routine"). */
static bool faulted_gauge(const ChildRunResult &child, std::string *reference, std::string *reason)
{
    const FaultRecord &f = child.fault;
    if (!child.has_fault || f.cause != FaultCause::Exception || !f.note.gauge[0])
        return false;
    *reference = f.note.gauge;
    *reason = "the gauge faulted: " + fault_headline(f);
    for (int k = 0; k < f.frame_count; k++)
        if (f.frames[k].kind == FaultFrameKind::Routine)
            *reason += ", in the " + fault_frame_text(f.frames[k]);
    return true;
}

int preview_in_children(void)
{
    FaultedGauges faulted;
    for (int k = 0;; k++) {
        ChildRunResult child = run_child_preview(faulted);
        if (!child.started)
            throw HostError("the preview's child process: " + child.failure, EXIT_HOST_FAILED);
        const std::string &output = child.out;
        unsigned long status = child.status;
        std::string reference, reason;
        bool again =
            status == GAUGE_FAULT_EXIT_CODE && k < MAX_FAULT_RETRIES && faulted_gauge(child, &reference, &reason);
        for (const auto &f : faulted)
            again &= f.first != reference;
        if (!again) {
            std::cout << output << std::flush;
            std::cerr << child.err << std::flush;
            if (child.has_fault)
                write_fault_record(child.fault); /* this process's parent gets it too */
            return (int)status;
        }
        faulted.emplace_back(reference, reason);
    }
}
