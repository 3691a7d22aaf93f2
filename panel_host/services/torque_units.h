/* torque_units.h: the torque scale of the engine torque variables
** (torque_1, torque_2): 16384 stands for 100 percent.
**
** The torque gauge converts a raw value r to percent as r / 16384 * 100 in
** double precision, so the obvious raw value for a percentage need not
** come back as exactly that percentage.  torque_raw_for_percent picks,
** among the doubles next to p / 100 * 16384, one that does, so that a
** script or test saying "95 percent" puts the gauge exactly at 95.
*/
#ifndef PANEL_HOST_TORQUE_UNITS_H
#define PANEL_HOST_TORQUE_UNITS_H

#define TORQUE_FULL_SCALE 16384.0

/* The gauge's own conversion, step by step in doubles. */
double torque_percent_of_raw(double raw);

/* A raw value that converts back to exactly percent where one lies
** within a few units in the last place of the plain product; else the
** plain product percent / 100 * 16384. */
double torque_raw_for_percent(double percent);

#endif
