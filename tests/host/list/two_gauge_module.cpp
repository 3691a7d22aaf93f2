/* two_gauge_module.cpp: a gauge module of someone else's making, with two
** gauges in its Linkage, for `panelhost list`.  It is written without our
** frame: its own Linkage record with room for both headers, routines that
** call the host's element services and nothing else, and one string
** element per gauge (no bitmaps, so it needs no resources).
**   gauge "first.gauge":  a string element reading heading (0x51)
**   gauge "second.gauge": a string element reading nav_signal (0x31)
*/
#include "gauge_records.h"
#include "panel_services.h"

#include <windows.h>

// The loader calls this on load, on unload and on thread changes, and the answer is the same each
// time. No host service may be called from here: ImportTable starts with a null services pointer,
// and the module works through that pointer alone.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    // FALSE at process attach would make the load fail, so a tool could not even read the exports.
    // For the other reasons Windows ignores the result.
    return TRUE;
}

/* The Linkage form, with two gauge headers before the null entry. */
struct TwoGaugeLinkage {
    // Filled with GAUGE_MODULE_ID at the end of the file. The record is read from outside through
    // the exported symbol, so the order and size of the fields are part of the interface and must
    // not be rearranged.
    uint32_t module_id;
    // Both routine pointers get the same empty function instead of null, so a call through either
    // one is harmless.
    ModuleRoutine module_init;
    ModuleRoutine module_deinit;
    // Not named in the initializer below, so the language sets all three words to zero.
    uint32_t reserved_a[3];
    // Two headers and the closing null fill the three slots. The size has to grow with the gauges:
    // a third header would still compile in three slots, but it would take the place of the null,
    // and a reader walking the list would run past its end.
    GaugeHeader *gauge_headers[3];
};

extern "C" {
// C linkage and dllexport are given here, before the definition at the end of the file, which
// takes both from this declaration. Without them the record could not be looked up under the plain
// name Linkage.
__declspec(dllexport) extern struct TwoGaugeLinkage Linkage;
// Exported for the same reason, and declared this early because the routines made by TWO_GAUGE
// read it.
__declspec(dllexport) extern struct ImportTable ImportTable;
}

// The word struct is required here: the variable declared above has the same name as its type and
// hides it. The GAUGE_IMPORT_ID entry must stay in slot 0, because the gauge routines take their
// services from entries[0] without searching for the id. Its pointer starts null and has to be
// filled in before any gauge routine runs, so the table cannot be const. The zero entry closes it.
struct ImportTable ImportTable = {
    .entries = {{GAUGE_IMPORT_ID, nullptr}, {0, nullptr}}
};

// Serves as both module_init and module_deinit, since this module has nothing to set up or
// release. GAUGE_CALL has to match the calling convention of ModuleRoutine, or the stack could be
// left unbalanced after the call.
static void GAUGE_CALL module_nothing(void) {}

/* One gauge: its root element, header and seven routines. */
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
    static PanelServices *id##_services(void)                                                                          \
    {                                                                                                                  \
        return ImportTable.entries[0].services;                                                                        \
    }                                                                                                                  \
    static void GAUGE_CALL id##_query(void)                                                                            \
    {                                                                                                                  \
        id##_services()->query_elements(&id##_root.header);                                                            \
    }                                                                                                                  \
    static void GAUGE_CALL id##_install(uint32_t arg)                                                                  \
    {                                                                                                                  \
        id##_services()->install_elements(&id##_root.header, arg);                                                     \
    }                                                                                                                  \
    static void GAUGE_CALL id##_initialize(void)                                                                       \
    {                                                                                                                  \
        id##_services()->initialize_elements(&id##_root.header);                                                       \
    }                                                                                                                  \
    static void GAUGE_CALL id##_update(void)                                                                           \
    {                                                                                                                  \
        id##_services()->update_elements(&id##_root.header);                                                           \
    }                                                                                                                  \
    static void GAUGE_CALL id##_generate(uint32_t arg)                                                                 \
    {                                                                                                                  \
        id##_services()->generate_elements(&id##_root.header, arg);                                                    \
    }                                                                                                                  \
    static void GAUGE_CALL id##_draw(void)                                                                             \
    {                                                                                                                  \
        id##_services()->plot_elements(&id##_root.header);                                                             \
    }                                                                                                                  \
    static void GAUGE_CALL id##_kill(void)                                                                             \
    {                                                                                                                  \
        id##_services()->kill_elements(&id##_root.header);                                                             \
    }                                                                                                                  \
    GaugeHeader id##_header = {.version = GAUGE_VERSION,                                                               \
                               .name = gauge_name,                                                                     \
                               .element_list = id##_list,                                                              \
                               .query_routine = id##_query,                                                            \
                               .install_routine = id##_install,                                                        \
                               .initialize_routine = id##_initialize,                                                  \
                               .update_routine = id##_update,                                                          \
                               .generate_routine = id##_generate,                                                      \
                               .draw_routine = id##_draw,                                                              \
                               .kill_routine = id##_kill,                                                              \
                               .size_mm = 20};

// Each use defines a full gauge under its own prefix, here first_root, first_list, first_header
// and the routines. The macro declares the header before the root because the two refer to each
// other: the root holds the header's address, and the header reaches the root through the
// null-ended list. The routines fetch the services pointer anew at every call and keep no copy, so
// they work with whatever the table holds at that moment. The two gauges differ only in prefix,
// name and source token, and a listing tells them apart by the last two.
TWO_GAUGE(first, "first.gauge", 0x51)
TWO_GAUGE(second, "second.gauge", 0x31)

struct TwoGaugeLinkage Linkage = {
    .module_id = GAUGE_MODULE_ID,
    .module_init = module_nothing,
    .module_deinit = module_nothing,
    .gauge_headers = {&first_header, &second_header, nullptr},
};
