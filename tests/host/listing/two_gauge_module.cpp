/* two_gauge_module.cpp: a gauge module of someone else's making, with two
** gauges in its Linkage, for `panelhost list`.  It is written without our
** frame: the shared two-gauge Linkage record and routines, which call
** the host's element services and nothing else, and one string
** element per gauge (no bitmaps, so it needs no resources).
**   gauge "first.gauge":  a string element reading heading (0x51)
**   gauge "second.gauge": a string element reading nav_signal (0x31)
*/
#include "two_gauge_linkage.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

extern "C" {
__declspec(dllexport) extern struct TwoGaugeLinkage Linkage;
__declspec(dllexport) extern struct ImportTable ImportTable;
}

struct ImportTable ImportTable = {
    .entries = {{GAUGE_IMPORT_ID, nullptr}, {0, nullptr}}
};

static PanelServices *host(void)
{
    return ImportTable.entries[0].services;
}

static void GAUGE_CALL module_nothing(void) {}

/* One gauge: its root element, then its routines and header. */
#define TWO_GAUGE(id, gauge_name, source_token)                                                                        \
    extern GaugeHeader id##_header;                                                                                    \
    static StringElement id##_root = {                                                                                 \
        .header = {.element_kind = ELEMENT_STRING, .resource_id = -1, .gauge = &id##_header},                          \
        .sources = {{.token = source_token}        },                                                                          \
        .box_width = 40,                                                                                               \
        .box_height = 12,                                                                                              \
        .font_face = "Arial",                                                                                          \
        .max_length = 4,                                                                                               \
    };                                                                                                                 \
    static ElementHeader *const id##_list[] = {&id##_root.header, nullptr};                                            \
    TWO_GAUGE_HEADER(id, id##_root, gauge_name, 20)

TWO_GAUGE(first, "first.gauge", 0x51)
TWO_GAUGE(second, "second.gauge", 0x31)

struct TwoGaugeLinkage Linkage = {
    .module_id = GAUGE_MODULE_ID,
    .module_init = module_nothing,
    .module_deinit = module_nothing,
    .gauge_headers = {&first_header, &second_header, nullptr},
};
