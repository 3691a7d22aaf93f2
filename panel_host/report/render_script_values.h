/* render_script_values.h: the numbers that `plot` follows over updates.
**
**   VAR              a variable's value (a double, or an integer variable's integer)
**   VAR:percent      a torque in percent (value / 16384 x 100)
**   ELEMENT.FIELD    value, shift_x, shift_y, turn, or hidden (1 or 0)
**   throttle         the model engine's lever, percent (NaN while it is off)
**   any of these +X or -X: shifted by the number X (target_readout.value+1
**                    is the top of the torque gauge's dead band)
**
** A value is checked when the script is parsed; reading it needs a loaded
** gauge and throws HostError like the CSV columns do.
*/
#ifndef PANEL_HOST_RENDER_SCRIPT_VALUES_H
#define PANEL_HOST_RENDER_SCRIPT_VALUES_H

#include "script/script.h"

#include <functional>
#include <string>

struct ScriptValue {
    std::string label;                         /* the value as the script writes it */
    std::function<double(ScriptRun &)> read;   /* NaN where there is no number */
};

/* Throws ScriptError for a value that names nothing readable. */
ScriptValue parse_script_value(const std::string &written, const ScriptParser &parser);

#endif
