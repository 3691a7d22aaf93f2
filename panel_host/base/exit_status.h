/* exit_status.h: the one table of panelhost's exit statuses.
**
** Every command returns one of these; `--help` and the README print the
** table from here.  0 to 4 keep the meanings scripts and CI already rely
** on; 5 and 6 tell a lost output and a failing host apart from a gauge's
** findings.
*/
#ifndef PANEL_HOST_EXIT_STATUS_H
#define PANEL_HOST_EXIT_STATUS_H

enum ExitStatus {
    EXIT_DONE = 0, /* ORDER: exit_status_table */
    EXIT_FINDINGS = 1,
    EXIT_USAGE = 2,
    EXIT_MISSING_SLOT = 3,
    EXIT_GAUGE_FAULT = 4,
    EXIT_OUTPUT_FAILED = 5,
    EXIT_HOST_FAILED = 6,
};

struct ExitStatusRow {
    ExitStatus status;
    const char *name;
    const char *meaning;
};

/* status    name    meaning (as --help prints it)   ORDER: ExitStatus */
inline constexpr ExitStatusRow exit_status_table[] = {
    {EXIT_DONE,          "done",          "done"                                                       },
    {EXIT_FINDINGS,      "findings",
     "ran with findings (check's errors, a panel's placeholders, a script step that failed)"           },
    {EXIT_USAGE,         "usage",         "bad usage or unusable input; nothing ran"                   },
    {EXIT_MISSING_SLOT,  "missing-slot",  "a gauge called a service slot the host does not implement"  },
    {EXIT_GAUGE_FAULT,   "gauge-fault",   "the gauge faulted"                                          },
    {EXIT_OUTPUT_FAILED, "output-failed",
     "an output could not be written (a full disk, a folder that cannot be made, an unwritable --json)"},
    {EXIT_HOST_FAILED,   "host-failed",   "the host failed (out of memory, an internal error)"         },
};

static_assert(sizeof exit_status_table / sizeof exit_status_table[0] == EXIT_HOST_FAILED + 1,
              "one row per exit status");

#endif
