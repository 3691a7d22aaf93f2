/* var_units.h: the units of a catalogue's unit column that the host
** understands: what `set` says about a value in that unit, which unit
** words it takes after the value and how it converts them, and which
** values it warns about as unlikely.
**
**     unit      said as             set takes           warns
**     degrees   degrees             deg, rad            beyond two turns
**     radians   radians             rad, deg            beyond one turn
**     percent   percent             %                   over 200 percent
**     torque_raw  raw, P percent    raw, %              over 200 percent
**     nm        nautical miles      nm, m               below 0
**     m         metres              m, nm               below 0
**     kt        knots               kt, m/s
**     mps       metres per second   m/s, kt
**     m_signed  metres              m, nm               (either sign)
**
** Any other unit word of a catalogue is said as written and taken only as
** itself; a variable without a unit takes no unit word.
*/
#ifndef PANEL_HOST_VAR_UNITS_H
#define PANEL_HOST_VAR_UNITS_H

#include <string>

/* "(degrees)", "(raw, 0.58 percent)", or "" for a variable without unit. */
std::string unit_note(const std::string &unit, double value);

/* The value in unit of number given in the unit word typed; throws
** HostError naming the words unit takes when typed is none of them. */
double unit_convert(const std::string &name, const std::string &unit, double number, const std::string &typed);

/* The words a variable of unit takes after its value ("deg, degrees,
** rad, radians"), or "" when it takes none. */
std::string unit_words(const std::string &unit);

/* A warning for a value unlikely in unit (name is the variable's), or "". */
std::string unit_warning(const std::string &name, const std::string &unit, double value);

/* Whether the unit is the engine's raw torque (shown and nudged in percent). */
bool unit_is_torque(const std::string &unit);

#endif
