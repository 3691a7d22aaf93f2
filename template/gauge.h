/* gauge.h: the dial gauge's state, records and routines.
**
** An airspeed dial: a face, a needle over 0 to 200 knots, a readout of
** the speed in knots or kilometres an hour, and a click on the readout
** that switches between the two.
*/
#ifndef GAUGE_H
#define GAUGE_H

#include "gauge_frame.h"

/* The gauge's name in a panel.cfg (gaugeNN=MODULE!NAME, x, y). */
#define GAUGE_NAME "@NAME@"

/* The simulator variable the gauge reads (its catalogue: @NAME@.vars). */
#define AIRSPEED_TOKEN 0x0Bu

/* The dial: 0 to 200 knots over 270 degrees, 0 at lower left. */
#define DIAL_MAX_KNOTS 200.0
#define DIAL_SWEEP_DEG 270.0
#define DIAL_ZERO_DEG  -135.0
#define KMH_PER_KNOT   1.852

/* Bitmap resources (@NAME@.rc; make_bitmaps.py draws them). */
#define BITMAP_FACE   0x1000
#define BITMAP_NEEDLE 0x1100

extern bool readout_in_kmh;
extern StringElement speed_readout;

/* Callbacks and the click handler (dial.cpp). */
void dial_reset(void);
double GAUGE_CALL needle_angle(ModuleVar *airspeed);
double GAUGE_CALL readout_text(double airspeed_knots);
int32_t GAUGE_CALL unit_toggle_handler(uint32_t, uint32_t);

#endif
