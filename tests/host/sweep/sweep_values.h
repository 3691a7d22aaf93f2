/* sweep_values.h: the hostile values that the sweeps feed to the gauges.
**
** Every variable a gauge reads gets, besides its ordinary values, the
** doubles that break careless arithmetic (NaN, infinities, signed zeros,
** denormals, the largest doubles) and values a few units in the last
** place either side of each threshold and cap that the gauge tests.
*/
#ifndef SWEEP_VALUES_H
#define SWEEP_VALUES_H

#include "sweep_random.h"

#include <string>

/* One of the special doubles, NaNs of both signs and payloads included. */
double special_double(SweepRandom &random);

/* x moved by 0 to 3 units in the last place, up or down. */
double ulps_from(double x, SweepRandom &random);

/* The lowest x at or near guess (a few ulps) for which x * factor, as a
** double, exceeds limit: a value whose scaled form lies just past a cap.
** The sweeps use it and its neighbours. */
double first_scaled_above(double guess, double factor, double limit);

/* The double with these bits. */
double double_of_bits(uint64_t bits);

/* "nan(0x7FF8000000000001)", "-inf", or the shortest exact decimal. */
std::string describe_double(double x);

#endif
