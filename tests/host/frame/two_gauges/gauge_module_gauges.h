/* gauge_module_gauges.h: the gauges of the frame's two-gauge test module,
** in Linkage order (the frame reads this list, gauge_frame.h). */
#define GAUGE_MODULE_GAUGES(GAUGE) GAUGE(dial) GAUGE(lamp)
