/* gauge_frame.h: the seven gauge routines and the module records, written
** once for every gauge module.
**
** A gauge module defines gauge_header (its GaugeHeader, whose routine
** slots name the gauge_* routines below) and gauge_frame_config (what
** the routines hand to the host beyond the root element).  The frame
** supplies Linkage, ImportTable, the module routines and the entry point.
*/
#ifndef GAUGE_FRAME_H
#define GAUGE_FRAME_H

#include "gauge_records.h"
#include "panel_services.h"
#include "record_values.h"

/* The refresh of the module variables runs either before update_elements,
** so that callbacks see this update's values, or after it, so that they
** see the previous update's and only after_update sees this update's. */
enum GaugeRefreshOrder { REFRESH_BEFORE_ELEMENTS, REFRESH_AFTER_ELEMENTS };

struct GaugeFrameConfig {
    MouseRect *mouse_rects;        /* null: the gauge has no click areas */
    ModuleVar *const *module_vars; /* null-terminated (never null); bound and refreshed in this order */
    GaugeRefreshOrder refresh_order;
    void (*after_install)(void); /* last step of install, or null */
    void (*after_update)(void);  /* last step of update, or null */
};

/* Defined by each gauge module. */
extern GaugeHeader gauge_header;
extern const GaugeFrameConfig gauge_frame_config;

/* The routines that a GaugeHeader names. */
void GAUGE_CALL gauge_query(void);
void GAUGE_CALL gauge_install(uint32_t install_arg);
void GAUGE_CALL gauge_initialize(void);
void GAUGE_CALL gauge_update(void);
void GAUGE_CALL gauge_generate(uint32_t generate_arg);
void GAUGE_CALL gauge_draw(void);
void GAUGE_CALL gauge_kill(void);

/* The records the host finds by name. */
extern "C" struct Linkage Linkage;
extern "C" struct ImportTable ImportTable;

/* Header fields shared by both gauges, so a gauge's header row shows only
** its name, element list and width. */
#define GAUGE_HEADER(name_text, element_list_, width_mm)                                                               \
    {                                                                                                                  \
        .version = GAUGE_VERSION, .name = name_text, .element_list = element_list_, .query_routine = gauge_query,      \
        .install_routine = gauge_install, .initialize_routine = gauge_initialize, .update_routine = gauge_update,      \
        .generate_routine = gauge_generate, .draw_routine = gauge_draw, .kill_routine = gauge_kill,                    \
        .size_mm = width_mm,                                                                                           \
    }

#endif
