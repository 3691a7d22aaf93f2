/* panel_service_list.h: every host service a gauge calls, written once.
**
** PANEL_SERVICE_LIST(SERVICE, GAP) expands to one row per service and one
** GAP row per run of slots that no gauge calls, in slot order:
**
**   SERVICE(slot, name, parameters, arguments, logs)
**     slot        the service's word in PanelServices
**     name        its field in PanelServices, and its name in the host's
**                 call log and fault reports
**     parameters  its parameter list with types (every service is
**                 __stdcall and returns nothing)
**     arguments   the same names without their types, to pass them on
**     logs        WORDS: the host's call log keeps the arguments as
**                 32-bit words; WORDS_TOKEN: also the token of the
**                 module variable that is the first argument, read at
**                 the time of the call
**   GAP(first, count)  slots first .. first + count - 1
**
** panel_services.h makes the PanelServices struct and its checks from
** it, the host (panel_host/services/service_table.h) its service ids,
** names, logging wrappers and the tables of services.
*/
#ifndef PANEL_SERVICE_LIST_H
#define PANEL_SERVICE_LIST_H

// clang-format off
#define PANEL_SERVICE_LIST(SERVICE, GAP)                                                                                               \
    /*      slot name                    parameters                                                     arguments                logs */ \
    GAP(0, 24)                                                                                                                         \
    SERVICE(24, query_elements,         (ElementHeader *root),                                          (root),                     WORDS)       \
    SERVICE(25, install_elements,       (ElementHeader *root, uint32_t install_arg),                    (root, install_arg),        WORDS)       \
    SERVICE(26, initialize_elements,    (ElementHeader *root),                                          (root),                     WORDS)       \
    SERVICE(27, update_elements,        (ElementHeader *root),                                          (root),                     WORDS)       \
    SERVICE(28, generate_elements,      (ElementHeader *root, uint32_t generate_arg),                   (root, generate_arg),       WORDS)       \
    SERVICE(29, plot_elements,          (ElementHeader *root),                                          (root),                     WORDS)       \
    GAP(30, 1)                                                                                                                         \
    SERVICE(31, kill_elements,          (ElementHeader *root),                                          (root),                     WORDS)       \
    SERVICE(32, install_mouse_rects,    (MouseRect *rects, GaugeHeader *gauge, uint32_t *image_word),   (rects, gauge, image_word), WORDS)       \
    SERVICE(33, register_mouse_rects,   (MouseRect *rects, GaugeHeader *gauge),                         (rects, gauge),             WORDS)       \
    SERVICE(34, unregister_mouse_rects, (MouseRect *rects, GaugeHeader *gauge),                         (rects, gauge),             WORDS)       \
    GAP(35, 1)                                                                                                                         \
    SERVICE(36, send_key_event,         (uint32_t event, uint32_t value),                               (event, value),             WORDS)       \
    GAP(37, 1)                                                                                                                         \
    SERVICE(38, bind_var,               (ModuleVar *var),                                               (var),                      WORDS_TOKEN) \
    GAP(39, 1)                                                                                                                         \
    SERVICE(40, refresh_var,            (ModuleVar *var),                                               (var),                      WORDS_TOKEN)
// clang-format on

#define PANEL_SERVICE_SLOTS 41

/* For a list expansion that leaves the services or the gaps out. */
#define PANEL_SERVICE_SKIP(...)

#endif
