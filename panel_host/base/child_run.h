/* child_run.h: the one way the host runs a program as a child process:
** start it, hold it to a time limit, capture what it prints, give back
** how it ended.
**
**     ChildRunOptions o;
**     o.command_line = "\"panelhost.exe\" \"load-trial\" \"x.gau\"";
**     o.time_limit_ms = 5000;
**     ChildRunResult r = child_run(o);
**     if (!r.started) ... r.failure;
**     else if (r.ended_by_limit) ... a hang
**     else for (const std::string &line : child_lines(r.out)) ...
**
** The child inherits this process's environment and standard input; its
** standard output and error go to temporary files of their own (a pipe
** would stall a child that prints more than its buffer while the parent
** waits), read back when it has ended.  So does its fault record: a child
** that reports a fault (base/fault_report.h) hands over the record, and
** has_fault says whether it did.
*/
#ifndef PANEL_HOST_CHILD_RUN_H
#define PANEL_HOST_CHILD_RUN_H

#include "base/fault_record.h"

#include <string>
#include <vector>

struct ChildRunOptions {
    std::string command_line;        /* the program first, each argument quoted as needed */
    unsigned time_limit_ms = 0;      /* ended after this long; 0: no limit */
    unsigned silent_limit_ms = 0;    /* ended when its output has not grown for this long; 0: no limit */
    unsigned long ended_status = 1;  /* the status a child ended by a limit is given */
    bool errors_into_output = false; /* standard error captured with standard output, in order */
    std::string working_folder;      /* the child's current folder; "": this process's */
};

struct ChildRunResult {
    bool started = false;        /* false: failure says why */
    bool ended_by_limit = false; /* a time or silence limit ended it */
    unsigned long status = 0;    /* its exit status (ended_status when ended by a limit) */
    std::string out, err;        /* standard output and error ("" for err when errors_into_output) */
    std::string failure;
    bool has_fault = false; /* the child wrote a fault record: fault */
    FaultRecord fault{};
};

ChildRunResult child_run(const ChildRunOptions &options);

/* text split into its lines, without their "\n" or "\r\n". */
std::vector<std::string> child_lines(const std::string &text);

/* "a" "b" ...: each argument quoted for a command line. */
std::string child_command_line(const std::vector<std::string> &args);

/* The full path of this program, for running itself as a child. */
std::string child_this_program(void);

#endif
