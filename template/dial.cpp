/* dial.cpp: what the dial computes: the needle's angle, the readout's
** text and the unit switch.  Each callback opens an FpuDoubleScope, so
** its arithmetic is IEEE double whatever precision the host left set.
*/
#include "gauge.h"
#include "gauge_math.h"
#include "win_format.h"

constinit bool readout_in_kmh = false;

void dial_reset(void)
{
    readout_in_kmh = false;
}

/* knots held to the dial's range; NaN reads as 0. */
static double on_dial(double knots)
{
    if (!(knots >= 0.0))
        return 0.0;
    return knots > DIAL_MAX_KNOTS ? DIAL_MAX_KNOTS : knots;
}

/* Degrees clockwise from straight up, about the needle's pivot. */
double GAUGE_CALL needle_angle(ModuleVar *airspeed)
{
    FpuDoubleScope fpu;
    return DIAL_ZERO_DEG + on_dial(airspeed->value.d) * (DIAL_SWEEP_DEG / DIAL_MAX_KNOTS);
}

/* The speed in the chosen unit, three digits at most; the readout's
** value is the number shown. */
double GAUGE_CALL readout_text(double airspeed_knots)
{
    FpuDoubleScope fpu;
    double shown = on_dial(airspeed_knots);
    if (readout_in_kmh)
        shown = shown * KMH_PER_KNOT;
    int32_t whole = trunc_to_int32(shown);
    char formatted[WSPRINTF_MAX_OUTPUT];
    wsprintfA(formatted, "%3d", whole);
    gauge_store_text(speed_readout.text, speed_readout.max_length, formatted);
    return (double)whole;
}

int32_t GAUGE_CALL unit_toggle_handler(uint32_t, uint32_t)
{
    readout_in_kmh = !readout_in_kmh;
    return 1;
}
