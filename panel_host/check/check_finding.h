/* check_finding.h: what `panelhost check` reports, one Finding per broken
** rule, and the list they are gathered in.
**
** Static checks (the module's form, its records and bitmaps) and run-time
** checks (calls into the gauge, memory the host hands over, hostile
** flight, allocation) both add to one CheckFindings; the summary, the HTML
** report and the JSON form are written from it.
*/
#ifndef PANEL_HOST_CHECK_FINDING_H
#define PANEL_HOST_CHECK_FINDING_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class CheckSeverity {
    Error,   /* would crash or corrupt in the simulator */
    Warning, /* works, but is fragile */
    Note,    /* worth knowing, not a fault (an unknown token, an import) */
};

struct CheckFinding {
    CheckSeverity severity = CheckSeverity::Error;
    std::string code;           /* short, stable: "stack-imbalance", "tree-loop", ... */
    std::string gauge;          /* the gauge's name, empty for the module as a whole */
    std::string where;          /* "update routine", "value callback of needle element 3", ... */
    uint32_t module_offset = 0; /* of the callee or the record, 0 = none */
    int element_index = 0;      /* 1-based in tree order, 0 = none (the report outlines it) */
    std::string inputs;         /* the inputs that caused it, empty = none */
    std::string detail;         /* what was seen */
    std::string why;            /* one sentence: why it matters in the simulator */
};

struct CheckFindings {
    std::vector<CheckFinding> items;
    void add(CheckFinding f) { items.push_back(std::move(f)); }
    bool has_error() const
    {
        for (const CheckFinding &f : items)
            if (f.severity == CheckSeverity::Error)
                return true;
        return false;
    }
};

#endif
