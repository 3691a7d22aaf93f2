/* command_line_set.h: `--set VAR=VALUE` of panelhost panel and live,
** read as the script line `set VAR VALUE` is read.
**
** VALUE is split into words as a script line is (so `--set
** torque_1=percent 60` and a quoted text work), checked by the script's
** own `set` command, and run on the run's variables before the gauges'
** first routine.  A bad one is refused before anything runs.
**
**     std::vector<ScriptStep> sets;
**     sets.push_back(parse_command_line_set("display_power=1"));   // throws ScriptError
**     run_command_line_sets(sets, run);                             // throws HostError
*/
#ifndef PANEL_HOST_COMMAND_LINE_SET_H
#define PANEL_HOST_COMMAND_LINE_SET_H

#include "script/script.h"

#include <string>
#include <vector>

/* The step of one --set's text; throws ScriptError "--set TEXT: why". */
ScriptStep parse_command_line_set(const std::string &text);

/* Runs each step on run's variables; throws HostError "--set TEXT: why". */
void run_command_line_sets(const std::vector<ScriptStep> &sets, ScriptRun &run);

#endif
