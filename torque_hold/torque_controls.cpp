/* torque_controls.cpp: the pilot's controls of the torque-hold gauge: the
** four click handlers, the target readout and the ON lamp.
*/
#include "gauge_math.h"
#include "torque_hold.h"
#include "win_format.h"

/* target_torque only ever holds a whole number from 50 to 105 (95 at
** install, then steps of one held within the limits): its sums,
** comparisons and truncation (trunc_to_int32, exact in every rounding
** mode) are exact at any x87 precision and rounding and raise no
** exception flag.  So this file needs no precision scope (the hold's
** bounds, set again after each step of the target, open their own), and
** is built without -ffloat-store (gauge_math.h), whose stores would
** change nothing. */
#pragma GCC optimize("no-float-store")

/* A target click also holds the next key event back: 21 counting steps
** after a raise, 31 after a lowering. */
#define COUNTDOWN_AFTER_RAISE 20
#define COUNTDOWN_AFTER_LOWER 30

int32_t GAUGE_CALL target_up_handler(uint32_t, uint32_t)
{
    target_torque = target_torque + 1.0;
    if (target_torque > TARGET_MAX)
        target_torque = TARGET_MAX;
    hold_bounds_set();
    event_countdown = COUNTDOWN_AFTER_RAISE;
    return 1;
}

int32_t GAUGE_CALL target_down_handler(uint32_t, uint32_t)
{
    target_torque = target_torque - 1.0;
    if (target_torque < TARGET_MIN)
        target_torque = TARGET_MIN;
    hold_bounds_set();
    event_countdown = COUNTDOWN_AFTER_LOWER;
    return 1;
}

int32_t GAUGE_CALL arm_button_handler(uint32_t, uint32_t)
{
    hold_mode = hold_mode == HOLD_ARMED ? HOLD_OFF : HOLD_ARMED;
    return 1;
}

int32_t GAUGE_CALL on_button_handler(uint32_t, uint32_t)
{
    hold_mode = hold_mode == HOLD_ON ? HOLD_OFF : HOLD_ON;
    return 1;
}

/* Callback of target_readout: the target as "%3d".  The host's buffer holds
** max_length + 1 bytes, so the text is formed locally and then cut. */
double GAUGE_CALL target_text_callback(double)
{
    char formatted[WSPRINTF_MAX_OUTPUT];
    wsprintfA(formatted, "%3d", trunc_to_int32(target_torque));
    gauge_store_text(target_readout.text, target_readout.max_length, formatted);
    return target_torque;
}

double GAUGE_CALL on_lamp_callback(ModuleVar *)
{
    return hold_mode == HOLD_ON ? 1.0 : 0.0;
}
