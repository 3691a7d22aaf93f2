/* torque_units.cpp: raw torque and percent, both ways. */
#include "services/torque_units.h"

#include <cmath>

/* How far (in doubles either side) the search for an exact raw value goes. */
#define TORQUE_SEARCH_STEPS 8

double torque_percent_of_raw(double raw)
{
    volatile double fraction = raw / TORQUE_FULL_SCALE;
    volatile double percent = fraction * 100.0;
    return percent;
}

double torque_raw_for_percent(double percent)
{
    volatile double share = percent / 100.0;
    volatile double plain = share * TORQUE_FULL_SCALE;
    double below = plain, above = plain;
    for (int step = 0; step <= TORQUE_SEARCH_STEPS; step++) {
        if (torque_percent_of_raw(below) == percent)
            return below;
        if (torque_percent_of_raw(above) == percent)
            return above;
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
    }
    return plain;
}
