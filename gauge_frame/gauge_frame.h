/* gauge_frame.h: the seven gauge routines and the module records, written
** once for every gauge module.
**
** A gauge module defines, for each of its gauges, a GaugeHeader whose
** routine slots name the frame's routines for that gauge, and a
** GaugeFrameConfig (what the routines hand to the host beyond the root
** element); "The gauges of a module" below says how they are named.  The
** frame supplies Linkage, ImportTable, the module routines, the entry
** point and each gauge's seven routines.  The root element, the first
** entry of a header's element list, may be of any element kind.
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
    MouseRect *mouse_rects;        /* null: no click areas; else the host is handed the image record of a
                                      static-image root (null for a root of another kind) */
    ModuleVar *const *module_vars; /* null-terminated (never null); bound and refreshed in this order */
    GaugeRefreshOrder refresh_order;
    void (*after_install)(void); /* last step of install, or null */
    void (*after_update)(void);  /* last step of update, or null */
};

/* ---------------------------------------------------------------------
** The gauges of a module.  A module of one gauge defines gauge_header and
** gauge_frame_config; the frame gives it the gauge_* routines and a
** Linkage that lists gauge_header, then null.
**
** A module of several gauges names them, in Linkage order, in a header of
** its own beside its sources, gauge_module_gauges.h:
**
**     #define GAUGE_MODULE_GAUGES(GAUGE) GAUGE(speed) GAUGE(altitude)
**
** and defines, for each name N, N_header (GAUGE_FRAME_HEADER below) and
** N_frame_config in place of gauge_header and gauge_frame_config.  The
** frame then gives each gauge its own seven routines, N_query to N_kill,
** and a Linkage that lists N_header of each in that order, then null.
*/
#if __has_include("gauge_module_gauges.h")
#include "gauge_module_gauges.h"
#endif

#ifdef GAUGE_MODULE_GAUGES
#define GAUGE_FRAME_DECLARE(id)                                                                                        \
    extern GaugeHeader id##_header;                                                                                    \
    extern const GaugeFrameConfig id##_frame_config;                                                                   \
    void GAUGE_CALL id##_query(void);                                                                                  \
    void GAUGE_CALL id##_install(uint32_t install_arg);                                                                \
    void GAUGE_CALL id##_initialize(void);                                                                             \
    void GAUGE_CALL id##_update(void);                                                                                 \
    void GAUGE_CALL id##_generate(uint32_t generate_arg);                                                              \
    void GAUGE_CALL id##_draw(void);                                                                                   \
    void GAUGE_CALL id##_kill(void);
GAUGE_MODULE_GAUGES(GAUGE_FRAME_DECLARE)
#undef GAUGE_FRAME_DECLARE

#define GAUGE_FRAME_COUNT_ONE(id) +1
#define GAUGE_MODULE_COUNT        (0 GAUGE_MODULE_GAUGES(GAUGE_FRAME_COUNT_ONE))

/* The Linkage form with room for every gauge's header and the null. */
struct ModuleLinkage {
    uint32_t module_id;
    ModuleRoutine module_init;
    ModuleRoutine module_deinit;
    uint32_t reserved_a[3];
    GaugeHeader *gauge_headers[GAUGE_MODULE_COUNT + 1];
};
static_assert(offsetof(ModuleLinkage, gauge_headers) == offsetof(Linkage, gauge_headers), "Linkage's first words");

extern "C" struct ModuleLinkage Linkage;
#else
/* Defined by a module of one gauge. */
extern GaugeHeader gauge_header;
extern const GaugeFrameConfig gauge_frame_config;

/* The routines that its GaugeHeader names. */
void GAUGE_CALL gauge_query(void);
void GAUGE_CALL gauge_install(uint32_t install_arg);
void GAUGE_CALL gauge_initialize(void);
void GAUGE_CALL gauge_update(void);
void GAUGE_CALL gauge_generate(uint32_t generate_arg);
void GAUGE_CALL gauge_draw(void);
void GAUGE_CALL gauge_kill(void);

extern "C" struct Linkage Linkage;
#endif

/* The other record the host finds by name. */
extern "C" struct ImportTable ImportTable;

/* A gauge header with the frame's fields filled in, so that a header row
** shows only the gauge's name, element list and width: GAUGE_HEADER for
** the one gauge of a module, GAUGE_FRAME_HEADER for gauge id of several. */
#define GAUGE_HEADER(name_text, element_list_, width_mm)                                                               \
    {                                                                                                                  \
        .version = GAUGE_VERSION, .name = name_text, .element_list = element_list_, .query_routine = gauge_query,      \
        .install_routine = gauge_install, .initialize_routine = gauge_initialize, .update_routine = gauge_update,      \
        .generate_routine = gauge_generate, .draw_routine = gauge_draw, .kill_routine = gauge_kill,                    \
        .size_mm = width_mm,                                                                                           \
    }

#define GAUGE_FRAME_HEADER(id, name_text, element_list_, width_mm)                                                     \
    {                                                                                                                  \
        .version = GAUGE_VERSION, .name = name_text, .element_list = element_list_, .query_routine = id##_query,       \
        .install_routine = id##_install, .initialize_routine = id##_initialize, .update_routine = id##_update,         \
        .generate_routine = id##_generate, .draw_routine = id##_draw, .kill_routine = id##_kill, .size_mm = width_mm,  \
    }

#endif
