/* panel_fault_retry.h: panelhost panel without a script runs its preview
** in a child process of itself, and again without each gauge that faulted
** (an access violation, ...: the fault ends the process that runs it), so
** that such a gauge is a placeholder with the fault as its reason and the
** rest of the panel is still drawn.
**
**     if (!is_preview_child())
**         return preview_in_children();      // the child's output and status
**     options.faulted = faulted_from_environment();
*/
#ifndef PANEL_FAULT_RETRY_H
#define PANEL_FAULT_RETRY_H

#include <string>
#include <utility>
#include <vector>

/* Gauge references (their first line's) with the fault each had. */
using FaultedGauges = std::vector<std::pair<std::string, std::string>>;

/* True in the child process that draws the preview. */
bool is_preview_child(void);

/* Runs this program's command line in a child, again after each fault
** that names a gauge not yet left out (at most 16 times); prints the last
** child's output and returns its exit status. */
int preview_in_children(void);

/* In the child: the gauges the parent has seen fault. */
FaultedGauges faulted_from_environment(void);

#endif
