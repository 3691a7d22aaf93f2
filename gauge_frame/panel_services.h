/* panel_services.h: the host's service table, reached through ImportTable.
**
** Slots are numbered from 0; only the slots of panel_service_list.h are
** called by a gauge, the others are the host's.  Every service is
** __stdcall and is called as returning nothing: a gauge never examines a
** result.  The struct and its layout checks are made from the list.
*/
#ifndef PANEL_SERVICES_H
#define PANEL_SERVICES_H

#include "gauge_records.h"
#include "panel_service_list.h"

typedef void(GAUGE_CALL *AnyService)(void); /* a slot no gauge calls */

#define PANEL_SERVICE_FIELD(slot, name, parameters, arguments, logs) void(GAUGE_CALL * name) parameters;
#define PANEL_SERVICE_GAP_FIELD(first, count)                        AnyService unused_##first[count];

#pragma pack(push, 4)
struct PanelServices {
    PANEL_SERVICE_LIST(PANEL_SERVICE_FIELD, PANEL_SERVICE_GAP_FIELD)
};
#pragma pack(pop)

#undef PANEL_SERVICE_FIELD
#undef PANEL_SERVICE_GAP_FIELD

/* Each row's slot is the word its field sits at. */
#define PANEL_SERVICE_CHECK(slot, name, parameters, arguments, logs)                                                   \
    static_assert(GAUGE_WORD_AT(PanelServices, name) == slot, #name " sits at its slot");
#define PANEL_SERVICE_GAP_CHECK(first, count)                                                                          \
    static_assert(GAUGE_WORD_AT(PanelServices, unused_##first) == first, "the gap at slot " #first);

PANEL_SERVICE_LIST(PANEL_SERVICE_CHECK, PANEL_SERVICE_GAP_CHECK)
static_assert(GAUGE_WORDS(PanelServices) == PANEL_SERVICE_SLOTS, "PanelServices slots");

#undef PANEL_SERVICE_CHECK
#undef PANEL_SERVICE_GAP_CHECK

#endif
