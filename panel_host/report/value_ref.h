/* value_ref.h: the values a script reads each update, as `csv` columns and
** `plot` series write them; one parser serves both.
**
**   update           the update's number
**   key              the key events the gauge sent in the update, blank-separated (a text)
**   VAR              a variable by name or token: a double, an integer or a text
**   VAR:percent      a torque in percent (value / 16384 x 100)
**   ELEMENT.FIELD    text (a text), value, shift_x, shift_y, turn, or hidden (1 or 0)
**   throttle         the model engine's lever, percent (none while it is off)
**   a number form +X or -X: shifted by the number X (target_readout.value+1
**                    is the top of the torque gauge's dead band)
**
** A reference is checked when the script is parsed; reading it needs a
** loaded gauge and throws HostError where the gauge has no such element.
*/
#ifndef PANEL_HOST_VALUE_REF_H
#define PANEL_HOST_VALUE_REF_H

#include "script/script.h"

#include <cstdint>
#include <functional>
#include <string>

/* One reading of a value. */
struct ValueReading {
    enum Kind { Number, Integer, Text, Missing } kind = Missing;
    double number = 0.0;
    int64_t integer = 0;
    std::string text;

    /* As a CSV cell: the shortest exact number, the integer, the text, or empty. */
    std::string cell() const;
    /* As a chart sample: NaN for a text or a missing value. */
    double sample() const;
};

struct ValueRef {
    std::string label;    /* as the script writes it */
    bool is_text = false; /* known when parsed to read as a text (key, ELEMENT.text, a text variable) */
    std::function<ValueReading(ScriptRun &)> read;
};

/* Throws ScriptError for a reference that names nothing readable. */
ValueRef parse_value_ref(const std::string &written, const ScriptParser &parser);

#endif
