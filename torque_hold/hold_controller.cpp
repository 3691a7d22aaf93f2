/* hold_controller.cpp: the torque-hold controller.
**
** One hold step runs inside the ARM lamp's callback at every update, after
** the update routine has refreshed both torques.  Engaged, it places the
** first engine's torque in a band around the target and, when the shared
** countdown has run out, sends that band's key event and reloads the count.
*/
#include "gauge_math.h"
#include "torque_hold.h"

/* This file is built without -ffloat-store (gauge_math.h): the stores
** it adds to every double here buy nothing.  Under the scope's
** 53-bit precision an x87 result differs from the double one only where
** the double's exponent would overflow or go subnormal; the torque's
** percent, (raw / 16384) * 100, stays below 1.1e306 for any finite raw,
** and where it is subnormal it is below every bound it meets (0 .. 110)
** either way; target + offset lies in [20, 110].  So every comparison,
** and so every event and reload, is the same as with the stores. */
#pragma GCC optimize("no-float-store")

double target_torque = TARGET_AT_INSTALL;
double hold_mode = HOLD_OFF;
int32_t event_countdown = 0;

/* The install routine's last step. */
void torque_hold_reset(void)
{
    target_torque = TARGET_AT_INSTALL;
    hold_mode = HOLD_OFF;
    event_countdown = 0;
}

/* Bands, tried from the top; p1 falls in the first whose test holds.
** Bound is target + offset; BELOW tests p1 < bound, ABOVE p1 > bound.
** None holding is the dead band [target, target + 1]. */
enum BandTest { BELOW, ABOVE };

struct HoldBand {
    BandTest test;
    double offset;
    int32_t reload;
    uint32_t event;
};

static const HoldBand hold_bands[] = {
    /* test  offset reload event */
    {BELOW, -30.0, 1,  KEY_TORQUE_UP_FAST},
    {BELOW, -10.0, 10, KEY_TORQUE_UP_FAST},
    {BELOW, -5.0,  30, KEY_TORQUE_UP     },
    {ABOVE, +5.0,  30, KEY_TORQUE_DOWN   },
    {ABOVE, +1.0,  50, KEY_TORQUE_DOWN   },
    {BELOW, 0.0,   50, KEY_TORQUE_UP     },
};

/* The host's torque scale: 16384 is 100 percent.  Divide, then multiply. */
static double torque_percent(const ModuleVar *var)
{
    double fraction = var->value.d / 16384.0;
    double percent = fraction * 100.0;
    return percent;
}

static bool hold_engaged(double p1, double p2)
{
    if (hold_mode == HOLD_ON)
        return true;
    if (hold_mode == HOLD_ARMED)
        return p1 >= 50.0 || p2 >= 50.0;
    return false;
}

/* The bound is left unnamed, so that it stays in a register: with target
** in [50, 105] and the offsets above, target + offset is a double of
** normal range whose 53-bit rounding is the stored double's (a named
** variable is stored and read back, -ffloat-store, at each of the six). */
static const HoldBand *band_of(double p1, double target)
{
    for (const HoldBand &band : hold_bands) {
        if (band.test == BELOW ? p1 < target + band.offset : p1 > target + band.offset)
            return &band;
    }
    return nullptr;
}

static void hold_step(void)
{
    double p1 = torque_percent(&torque_1_var);
    double p2 = torque_percent(&torque_2_var);
    if (!hold_engaged(p1, p2))
        return;
    const HoldBand *band = band_of(p1, target_torque);
    if (!band)
        return; /* dead band: the countdown is frozen */
    if (event_countdown > 0) {
        event_countdown--;
        return;
    }
    event_countdown = band->reload;
    ImportTable.entries[0].services->send_key_event(band->event, 0);
}

/* Callback of arm_lamp: one hold step, then the lamp (1.0 while armed). */
double GAUGE_CALL arm_lamp_callback(ModuleVar *source)
{
    if (!fpu_settled())
        return fpu_double_call(arm_lamp_callback, source);
    hold_step();
    return hold_mode == HOLD_ARMED ? 1.0 : 0.0;
}
