/* live_variables.h: the variables a live gauge reads, and the script
** lines by which the live window edits them.
**
** The list is found from the gauge's own records, not from a table of
** known gauges: every source variable embedded in its installed elements
** and every module variable it bound with bind_var (kept by the session
** while the gauge is loaded), in the order they were first seen, token 0
** (no variable) left out.
**
** An edit becomes a `set` line of the scenario language, run like a
** script's, so it is checked and traced the same way: what the user typed
** is the value (a number for a double, a whole number for an integer, any
** text for a text variable, "95%" for a torque means 95 percent).  A
** nudge moves a number by a count of steps: 1, or 1 percent for torques.
*/
#ifndef PANEL_HOST_LIVE_VARIABLES_H
#define PANEL_HOST_LIVE_VARIABLES_H

#include "services/gauge_session.h"

#include <cstdint>
#include <string>
#include <vector>

struct LiveVariable {
    uint32_t token = 0;
    VarKind kind = VarKind::Double;
    std::string name; /* the catalogue's name, or the token in hex */
    std::string unit; /* the catalogue's unit word, or "" */
    bool operator==(const LiveVariable &o) const { return token == o.token && kind == o.kind; }
};

/* Every variable the session's gauge reads, as described above. */
std::vector<LiveVariable> live_variables_read(GaugeSession &session);

/* "heading = 90 (degrees)", "torque_1 = 15564.8 (raw, 95 percent)",
** "nav_ident = null". */
std::string live_variable_line(const VariableStore &vars, const LiveVariable &var);
/* The value alone as the edit box shows it: "90", "SEA", "" for null. */
std::string live_variable_value(const VariableStore &vars, const LiveVariable &var);

/* The script line that stores what the user typed. */
std::string live_set_line(const LiveVariable &var, const std::string &typed);
/* The line that makes a text variable null. */
std::string live_null_line(const LiveVariable &var);
/* The line that moves a number by steps; "" for a text variable. */
std::string live_nudge_line(const VariableStore &vars, const LiveVariable &var, double steps);

#endif
