/* service_table.h: the PanelServices tables the host hands to a gauge,
** made from the one list of services (panel_service_list.h).
**
** host_service_table() is the host's own: each of its services marks host
** time for a call timer, logs the call in the current session's CallLog,
** pushes a fault frame naming itself and calls the session's piece that
** does the work (elements, mouse rectangles, key events, variables).  A
** gauge service has no context argument, so one session is current at a
** time.  A HostError raised inside a service never goes back through the
** gauge: the service hands it to the session and returns, and the session
** reports it once the gauge routine is over.
**
** Another set of services is another table of the same shape:
**
**     struct QuietServices {                 // one static function per service,
**         static void update_elements(ElementHeader *root) { ... }   // named and
**         static void refresh_var(ModuleVar *var) { ... }            // typed as in
**         ...                                                        // the list
**     };
**     PanelServices table = service_table_of<QuietServices>();
**     module.services_entry()->services = &table;
**
** service_table_of makes a __stdcall function per service that calls the
** static function of the same name, so the implementation is ordinary
** host code; the bench's bare host is one such set.
**
** Every slot no gauge calls is a stub that prints "call through
** unimplemented service slot N" and ends the process with exit code 3: the
** argument count of such a call is unknown, so a __stdcall stub cannot
** return.
*/
#ifndef PANEL_HOST_SERVICE_TABLE_H
#define PANEL_HOST_SERVICE_TABLE_H

#include "base/exit_status.h"
#include "gauge_records.h"
#include "panel_services.h"

#define UNIMPLEMENTED_SLOT_EXIT_CODE EXIT_MISSING_SLOT

/* A service, by its slot. */
enum class ServiceId : int {
#define SERVICE_ID(slot, name, parameters, arguments, logs) name = slot,
    PANEL_SERVICE_LIST(SERVICE_ID, PANEL_SERVICE_SKIP)
#undef SERVICE_ID
};

/* What the list says of one service. */
struct ServiceInfo {
    ServiceId id;
    const char *name;
    bool logs_token; /* the call log keeps the module variable's token */
};

/* The service at slot, or null for a slot no gauge calls. */
const ServiceInfo *service_info(int slot);
inline const ServiceInfo *service_info(ServiceId id)
{
    return service_info((int)id);
}
/* Its name, or null. */
const char *service_name(int slot);

/* The host's own table, every slot filled. */
PanelServices *host_service_table(void);

/* A table with every slot the unimplemented-slot stub. */
PanelServices unimplemented_service_table(void);

/* A table whose services call Impl's static functions (see above). */
template <class Impl> struct ServiceThunks {
#define SERVICE_THUNK(slot, name, parameters, arguments, logs)                                                         \
    static void GAUGE_CALL name parameters                                                                             \
    {                                                                                                                  \
        Impl::name arguments;                                                                                          \
    }
    PANEL_SERVICE_LIST(SERVICE_THUNK, PANEL_SERVICE_SKIP)
#undef SERVICE_THUNK
};

template <class Impl> PanelServices service_table_of(void)
{
    PanelServices table = unimplemented_service_table();
#define SERVICE_SET(slot, name, parameters, arguments, logs) table.name = ServiceThunks<Impl>::name;
    PANEL_SERVICE_LIST(SERVICE_SET, PANEL_SERVICE_SKIP)
#undef SERVICE_SET
    return table;
}

#endif
