/* panel_services.h: the host's service table, reached through ImportTable.
**
** Slots are numbered from 0; only the slots below are called by a gauge,
** the others are the host's.  Every service is __stdcall and is called as
** returning nothing: a gauge never examines a result.
*/
#ifndef PANEL_SERVICES_H
#define PANEL_SERVICES_H

#include "gauge_records.h"

typedef void(GAUGE_CALL *ElementService)(ElementHeader *root);
typedef void(GAUGE_CALL *ElementServiceArg)(ElementHeader *root, uint32_t arg);
typedef void(GAUGE_CALL *InstallMouseService)(MouseRect *rects, GaugeHeader *gauge, uint32_t *image_word);
typedef void(GAUGE_CALL *MouseService)(MouseRect *rects, GaugeHeader *gauge);
typedef void(GAUGE_CALL *KeyEventService)(uint32_t event, uint32_t value);
typedef void(GAUGE_CALL *VarService)(ModuleVar *var);
typedef void(GAUGE_CALL *AnyService)(void); /* a slot no gauge calls */

#define PANEL_SERVICE_SLOTS 41

#pragma pack(push, 4)
struct PanelServices {
    AnyService slots_0_23[24];
    ElementService query_elements;           /* 24 */
    ElementServiceArg install_elements;      /* 25: root, install_arg */
    ElementService initialize_elements;      /* 26 */
    ElementService update_elements;          /* 27 */
    ElementServiceArg generate_elements;     /* 28: root, generate_arg */
    ElementService plot_elements;            /* 29 */
    AnyService slot_30;
    ElementService kill_elements;            /* 31 */
    InstallMouseService install_mouse_rects; /* 32 */
    MouseService register_mouse_rects;       /* 33 */
    MouseService unregister_mouse_rects;     /* 34 */
    AnyService slot_35;
    KeyEventService send_key_event;          /* 36 */
    AnyService slot_37;
    VarService bind_var;                     /* 38 */
    AnyService slot_39;
    VarService refresh_var;                  /* 40 */
};
#pragma pack(pop)

static_assert(GAUGE_WORDS(PanelServices) == PANEL_SERVICE_SLOTS, "PanelServices slots");
static_assert(GAUGE_WORD_AT(PanelServices, query_elements) == 24, "query_elements");
static_assert(GAUGE_WORD_AT(PanelServices, install_elements) == 25, "install_elements");
static_assert(GAUGE_WORD_AT(PanelServices, initialize_elements) == 26, "initialize_elements");
static_assert(GAUGE_WORD_AT(PanelServices, update_elements) == 27, "update_elements");
static_assert(GAUGE_WORD_AT(PanelServices, generate_elements) == 28, "generate_elements");
static_assert(GAUGE_WORD_AT(PanelServices, plot_elements) == 29, "plot_elements");
static_assert(GAUGE_WORD_AT(PanelServices, kill_elements) == 31, "kill_elements");
static_assert(GAUGE_WORD_AT(PanelServices, install_mouse_rects) == 32, "install_mouse_rects");
static_assert(GAUGE_WORD_AT(PanelServices, register_mouse_rects) == 33, "register_mouse_rects");
static_assert(GAUGE_WORD_AT(PanelServices, unregister_mouse_rects) == 34, "unregister_mouse_rects");
static_assert(GAUGE_WORD_AT(PanelServices, send_key_event) == 36, "send_key_event");
static_assert(GAUGE_WORD_AT(PanelServices, bind_var) == 38, "bind_var");
static_assert(GAUGE_WORD_AT(PanelServices, refresh_var) == 40, "refresh_var");

#endif
