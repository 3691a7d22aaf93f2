/* check_output.h: what `panelhost check` says: one summary line per
** finding and a total line, the same as JSON, and the HTML report
** (check_report.h).  Findings come errors first, then warnings, then
** notes, each group in the order the checks found them.
*/
#ifndef PANEL_HOST_CHECK_OUTPUT_H
#define PANEL_HOST_CHECK_OUTPUT_H

#include "check/check_finding.h"

#include <ostream>
#include <string>
#include <vector>

struct CheckOutcome {
    std::string module_path;
    std::vector<std::string> gauges; /* the gauges checked, by name */
    CheckFindings findings;
};

const char *check_severity_name(CheckSeverity severity);

/* The findings in the order they are shown. */
std::vector<const CheckFinding *> check_ordered(const CheckFindings &findings);

/* "error tree-loop: gauge g, element 3 (needle), module offset 0x30a4: ... ; why." */
std::string check_summary_line(const CheckFinding &f);
/* "qorvand.gau: 1 gauge checked (QOR.vand): 0 errors, 0 warnings, 1 note" */
std::string check_total_line(const CheckOutcome &outcome);
void check_write_summary(std::ostream &out, const CheckOutcome &outcome);

/* The outcome as one JSON object (module, gauges, counts, findings). */
std::string check_json(const CheckOutcome &outcome);

#endif
