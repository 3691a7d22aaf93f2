/* two_gauges.cpp: a module with two gauges in its Linkage, each a face
** with one needle; the second's value callback is built without
** __stdcall (a stack imbalance), the first breaks nothing.  It has its
** own Linkage and routines, since the frame's serve one gauge.
*/
#include "gauge_records.h"
#include "panel_services.h"

extern "C" struct ImportTable ImportTable;
constinit struct ImportTable ImportTable = {
    .entries = {{GAUGE_IMPORT_ID, nullptr}, {0, nullptr}}
};

static PanelServices *host(void)
{
    return ImportTable.entries[0].services;
}

static double GAUGE_CALL proper_value(ModuleVar *source)
{
    return source->value.d;
}

#include "cdecl_value.h"

/* One gauge: its records and the routines that hand its root over. */
#define TWO_GAUGE(id, gauge_name, value_fn)                                                                            \
    extern GaugeHeader id##_header;                                                                                    \
    constinit NeedleElement id##_dial = {                                                                              \
        .header = {.element_kind = ELEMENT_NEEDLE, .resource_id = 0x1000, .gauge = &id##_header},                      \
        .source = {.token = 0x9B0        },                                                                                    \
        .callback = value_fn,                                                                                          \
    };                                                                                                                 \
    static ElementHeader *const id##_children[] = {&id##_dial.header, nullptr};                                        \
    constinit StaticImageElement id##_face = {                                                                         \
        .header = {.element_kind = ELEMENT_STATIC_IMAGE,                                                               \
                   .resource_id = 0x1000,                                                                              \
                   .gauge = &id##_header,                                                                              \
                   .children = id##_children},                                                                         \
    };                                                                                                                 \
    static ElementHeader *const id##_list[] = {&id##_face.header, nullptr};                                            \
    static void GAUGE_CALL id##_query(void)                                                                            \
    {                                                                                                                  \
        host()->query_elements(&id##_face.header);                                                                     \
    }                                                                                                                  \
    static void GAUGE_CALL id##_install(uint32_t arg)                                                                  \
    {                                                                                                                  \
        host()->install_elements(&id##_face.header, arg);                                                              \
    }                                                                                                                  \
    static void GAUGE_CALL id##_initialize(void)                                                                       \
    {                                                                                                                  \
        host()->initialize_elements(&id##_face.header);                                                                \
    }                                                                                                                  \
    static void GAUGE_CALL id##_update(void)                                                                           \
    {                                                                                                                  \
        host()->update_elements(&id##_face.header);                                                                    \
    }                                                                                                                  \
    static void GAUGE_CALL id##_generate(uint32_t arg)                                                                 \
    {                                                                                                                  \
        host()->generate_elements(&id##_face.header, arg);                                                             \
    }                                                                                                                  \
    static void GAUGE_CALL id##_draw(void)                                                                             \
    {                                                                                                                  \
        host()->plot_elements(&id##_face.header);                                                                      \
    }                                                                                                                  \
    static void GAUGE_CALL id##_kill(void)                                                                             \
    {                                                                                                                  \
        host()->kill_elements(&id##_face.header);                                                                      \
    }                                                                                                                  \
    constinit GaugeHeader id##_header = {                                                                              \
        .version = GAUGE_VERSION,                                                                                      \
        .name = gauge_name,                                                                                            \
        .element_list = id##_list,                                                                                     \
        .query_routine = id##_query,                                                                                   \
        .install_routine = id##_install,                                                                               \
        .initialize_routine = id##_initialize,                                                                         \
        .update_routine = id##_update,                                                                                 \
        .generate_routine = id##_generate,                                                                             \
        .draw_routine = id##_draw,                                                                                     \
        .kill_routine = id##_kill,                                                                                     \
        .size_mm = 10,                                                                                                 \
    };

TWO_GAUGE(first, "first.gauge", proper_value)
TWO_GAUGE(second, "second.gauge", cdecl_value)

/* Linkage with room for both headers and the null after them. */
struct TwoGaugeLinkage {
    uint32_t module_id;
    ModuleRoutine module_init;
    ModuleRoutine module_deinit;
    uint32_t reserved_a[3];
    GaugeHeader *gauge_headers[3];
};

extern "C" TwoGaugeLinkage Linkage;
constinit TwoGaugeLinkage Linkage = {
    .module_id = GAUGE_MODULE_ID,
    .gauge_headers = {&first_header, &second_header, nullptr},
};

extern "C" int GAUGE_CALL gauge_dll_entry(void *, uint32_t, void *)
{
    return 1;
}
