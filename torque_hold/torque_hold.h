/* torque_hold.h: the torque-hold gauge's shared state, records and routines.
**
** The state is module-level and shared by the controller (the hold step in
** the ARM lamp's callback) and the pilot's controls (click handlers).
*/
#ifndef TORQUE_HOLD_H
#define TORQUE_HOLD_H

#include "gauge_frame.h"

/* hold_mode values; every test of the mode is an exact equality. */
#define HOLD_OFF   0.0
#define HOLD_ARMED 1.0
#define HOLD_ON    2.0

#define TARGET_AT_INSTALL 95.0
#define TARGET_MIN        50.0
#define TARGET_MAX        105.0

/* Simulator key events sent to raise or lower the torque, value 0. */
#define KEY_TORQUE_UP_FAST 65598u /* 0x1003E */
#define KEY_TORQUE_UP      65600u /* 0x10040 */
#define KEY_TORQUE_DOWN    65602u /* 0x10042 */

extern double target_torque;
extern double hold_mode;
extern int32_t event_countdown;

extern ModuleVar torque_1_var;
extern ModuleVar torque_2_var;
extern StringElement target_readout;

/* Controller */
void torque_hold_reset(void);
void hold_bounds_set(void); /* after every change of target_torque */
double GAUGE_CALL arm_lamp_callback(ModuleVar *source);

/* Pilot's controls */
double GAUGE_CALL target_text_callback(double torque_1_raw);
double GAUGE_CALL on_lamp_callback(ModuleVar *source);
int32_t GAUGE_CALL target_up_handler(uint32_t, uint32_t);
int32_t GAUGE_CALL target_down_handler(uint32_t, uint32_t);
int32_t GAUGE_CALL arm_button_handler(uint32_t, uint32_t);
int32_t GAUGE_CALL on_button_handler(uint32_t, uint32_t);

#endif
