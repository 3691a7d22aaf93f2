/* engine_model.h: a model engine for the torque-hold gauge, so that its
** hold can be watched closing the loop in the emulated host.
**
** One throttle lever drives both engines.  The gauge's key events move the
** lever, each by its own step, and the lever is held within 0 to 100
** percent:
**
**     65598 (0x1003E)  +2.0 percent   the big raise, far below the target
**     65600 (0x10040)  +0.5 percent   the small raise, near the target
**     65602 (0x10042)  -0.5 percent   the lowering
**
** Full throttle gives 110 percent torque (so that every target from 50 to
** 105 can be held), and each engine's torque follows the lever with a
** first-order lag of tau updates:
**
**     aim     = throttle / 100 * full_torque
**     torque += (aim - torque) * (1 - exp(-1 / tau))     (tau 0: torque = aim)
**     a step that rounds away leaves torque = aim: it has arrived
**
** torque_1 and torque_2 get that torque in raw units (16384 = 100 percent).
**
** Why these numbers: near the target the gauge sends at most one event
** every 51 updates (31 from 5 points away), and the lag of 8 updates has
** settled to within 0.2 percent of a step by then, so each event's effect
** is seen whole before the next.  A small step moves the torque by 0.55
** points, less than the 1-point dead band [target, target + 1]: a torque
** just below the band is raised into it, one just above is lowered into
** it, and none jumps over it, so the loop settles instead of hunting.  The
** big raise, sent every 2nd update while more than 30 points low, moves
** the lever 1 percent per update; the torque then lags about 8 points
** behind the lever, far less than the 20 points of the next band, so the
** raise never overshoots the target.
*/
#ifndef PANEL_HOST_ENGINE_MODEL_H
#define PANEL_HOST_ENGINE_MODEL_H

#include <cstdint>

/* Throttle steps per key event, in percent of full throttle. */
struct EngineStep {
    uint32_t event;
    double throttle_step;
};
extern const EngineStep engine_steps[3];

#define ENGINE_DEFAULT_THROTTLE    20.0  /* percent: idle-ish, below the arming torque */
#define ENGINE_DEFAULT_LAG         8.0   /* updates */
#define ENGINE_DEFAULT_FULL_TORQUE 110.0 /* torque percent at full throttle */

class EngineModel {
public:
    /* A running engine at steady state: the torque already matches the lever. */
    EngineModel(double throttle = ENGINE_DEFAULT_THROTTLE, double lag = ENGINE_DEFAULT_LAG,
                double full_torque = ENGINE_DEFAULT_FULL_TORQUE);

    /* The pilot's hand on the lever (held within 0 to 100); the torque
    ** follows over the next steps. */
    void set_throttle(double percent);
    /* One key event from the gauge; events other than the three are ignored.
    ** Returns true when the event is one of them. */
    bool key_event(uint32_t event);
    /* One update's worth of lag. */
    void step();

    double throttle() const { return throttle_; } /* percent of full throttle */
    double torque() const { return torque_; }     /* percent */
    double torque_raw() const;                    /* 16384 = 100 percent */
    double aim() const { return throttle_ / 100.0 * full_torque_; }
    double lag() const { return lag_; }
    double full_torque() const { return full_torque_; }

private:
    double throttle_;
    double torque_;
    double lag_;
    double full_torque_;
};

/* The lever step of a key event, or 0 for any other event. */
double engine_throttle_step(uint32_t event);

#endif
