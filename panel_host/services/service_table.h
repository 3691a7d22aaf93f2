/* service_table.h: the host's PanelServices table, all 41 slots.
**
** The thirteen services a gauge calls record each call in the backend's
** CallLog and forward it to the current ServiceBackend (a gauge service
** has no context argument, so there is one current backend at a time).
** A HostError raised inside a service never goes back through the gauge:
** the service hands it to service_failed and returns, and the backend
** reports it once the gauge routine is over.
**
** Every other slot is a stub that prints "call through unimplemented
** service slot N" and ends the process with exit code 3: the argument
** count of such a call is unknown, so a __stdcall stub cannot return.
*/
#ifndef PANEL_HOST_SERVICE_TABLE_H
#define PANEL_HOST_SERVICE_TABLE_H

#include "services/call_log.h"
#include "gauge_records.h"
#include "panel_services.h"

#include <string>

#define UNIMPLEMENTED_SLOT_EXIT_CODE 3

class ServiceBackend {
public:
    virtual ~ServiceBackend() = default;
    virtual CallLog &call_log() = 0;
    /* A service failed with message; the routine's caller reports it. */
    virtual void service_failed(const std::string &message) = 0;

    virtual void query_elements(ElementHeader *root) = 0;
    virtual void install_elements(ElementHeader *root, uint32_t install_arg) = 0;
    virtual void initialize_elements(ElementHeader *root) = 0;
    virtual void update_elements(ElementHeader *root) = 0;
    virtual void generate_elements(ElementHeader *root, uint32_t generate_arg) = 0;
    virtual void plot_elements(ElementHeader *root) = 0;
    virtual void kill_elements(ElementHeader *root) = 0;
    virtual void install_mouse_rects(MouseRect *rects, GaugeHeader *gauge, uint32_t *image_word) = 0;
    virtual void register_mouse_rects(MouseRect *rects, GaugeHeader *gauge) = 0;
    virtual void unregister_mouse_rects(MouseRect *rects, GaugeHeader *gauge) = 0;
    virtual void send_key_event(uint32_t event, uint32_t value) = 0;
    virtual void bind_var(ModuleVar *var) = 0;
    virtual void refresh_var(ModuleVar *var) = 0;
};

/* The one service table, every slot filled. */
PanelServices *host_service_table(void);

/* The backend the services forward to; null when none is current. */
void set_service_backend(ServiceBackend *backend);
ServiceBackend *service_backend(void);

/* The service's name for slots 24 to 40 that a gauge calls, else null. */
const char *service_name(int slot);

#endif
