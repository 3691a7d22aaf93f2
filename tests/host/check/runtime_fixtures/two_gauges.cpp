/* two_gauges.cpp: a module with two gauges in its Linkage, each a face
** with one needle; the second's value callback is built without
** __stdcall (a stack imbalance), the first breaks nothing.  Its Linkage
** and routines are the shared two-gauge ones, written without the frame.
*/
#include "two_gauge_linkage.h"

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
    TWO_GAUGE_HEADER(id, id##_face, gauge_name, 10)

TWO_GAUGE(first, "first.gauge", proper_value)
TWO_GAUGE(second, "second.gauge", cdecl_value)

extern "C" TwoGaugeLinkage Linkage;
constinit TwoGaugeLinkage Linkage = {
    .module_id = GAUGE_MODULE_ID,
    .gauge_headers = {&first_header, &second_header, nullptr},
};

extern "C" int GAUGE_CALL gauge_dll_entry(void *, uint32_t, void *)
{
    return 1;
}
