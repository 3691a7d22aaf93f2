/* service_table.cpp: the 41 service slots and their forwarding. */
#include "services/service_table.h"
#include "base/call_timer.h"
#include "base/fault_report.h"
#include "base/host_error.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

static ServiceBackend *current_backend = nullptr;

void set_service_backend(ServiceBackend *backend)
{
    current_backend = backend;
}

ServiceBackend *service_backend(void)
{
    return current_backend;
}

/* Slots a gauge calls, with their names. */
struct ServiceRow {
    int slot;
    const char *name;
};

static const ServiceRow service_rows[] = {
    /* slot  name */
    {24,     "query_elements"},
    {25,     "install_elements"},
    {26,     "initialize_elements"},
    {27,     "update_elements"},
    {28,     "generate_elements"},
    {29,     "plot_elements"},
    {31,     "kill_elements"},
    {32,     "install_mouse_rects"},
    {33,     "register_mouse_rects"},
    {34,     "unregister_mouse_rects"},
    {36,     "send_key_event"},
    {38,     "bind_var"},
    {40,     "refresh_var"},
};

const char *service_name(int slot)
{
    for (const ServiceRow &row : service_rows)
        if (row.slot == slot)
            return row.name;
    return nullptr;
}

[[noreturn]] static void stop_host(const char *message, int slot)
{
    std::fflush(stdout);
    std::fprintf(stderr, "panel host: %s %d\n", message, slot);
    std::fflush(stderr);
    std::_Exit(UNIMPLEMENTED_SLOT_EXIT_CODE);
}

/* Logs the call, then runs body on the current backend; a HostError or
** any other exception goes to service_failed instead of into the gauge. */
template <typename Body>
static void serve(int slot, std::vector<uint32_t> args, uint32_t token, Body body)
{
    ServiceBackend *backend = current_backend;
    if (!backend)
        stop_host("service called with no gauge session current: slot", slot);
    FaultFrame frame;
    frame.kind = FaultFrameKind::Service;
    frame.what = service_name(slot);
    FaultScope in_service(frame);
    try {
        backend->call_log().record(slot, service_name(slot), std::move(args), token);
        body(*backend);
    } catch (const std::exception &e) {
        backend->service_failed(e.what());
    } catch (...) {
        backend->service_failed(std::string(service_name(slot)) + ": unknown failure");
    }
}

static uint32_t word(const void *p)
{
    return (uint32_t)(uintptr_t)p;
}

/* ---------------------------------------------------------------------
** The thirteen services.  Each marks itself as host time for a call_timer
** first, before its argument list is built: that is the host's work.
*/
static void GAUGE_CALL svc_query_elements(ElementHeader *root)
{
    TimedCall in_host(CallSide::host);
    serve(24, {word(root)}, 0, [&](ServiceBackend &b) { b.query_elements(root); });
}

static void GAUGE_CALL svc_install_elements(ElementHeader *root, uint32_t install_arg)
{
    TimedCall in_host(CallSide::host);
    serve(25, {word(root), install_arg}, 0, [&](ServiceBackend &b) { b.install_elements(root, install_arg); });
}

static void GAUGE_CALL svc_initialize_elements(ElementHeader *root)
{
    TimedCall in_host(CallSide::host);
    serve(26, {word(root)}, 0, [&](ServiceBackend &b) { b.initialize_elements(root); });
}

static void GAUGE_CALL svc_update_elements(ElementHeader *root)
{
    TimedCall in_host(CallSide::host);
    serve(27, {word(root)}, 0, [&](ServiceBackend &b) { b.update_elements(root); });
}

static void GAUGE_CALL svc_generate_elements(ElementHeader *root, uint32_t generate_arg)
{
    TimedCall in_host(CallSide::host);
    serve(28, {word(root), generate_arg}, 0, [&](ServiceBackend &b) { b.generate_elements(root, generate_arg); });
}

static void GAUGE_CALL svc_plot_elements(ElementHeader *root)
{
    TimedCall in_host(CallSide::host);
    serve(29, {word(root)}, 0, [&](ServiceBackend &b) { b.plot_elements(root); });
}

static void GAUGE_CALL svc_kill_elements(ElementHeader *root)
{
    TimedCall in_host(CallSide::host);
    serve(31, {word(root)}, 0, [&](ServiceBackend &b) { b.kill_elements(root); });
}

static void GAUGE_CALL svc_install_mouse_rects(MouseRect *rects, GaugeHeader *gauge, uint32_t *image_word)
{
    TimedCall in_host(CallSide::host);
    serve(32, {word(rects), word(gauge), word(image_word)}, 0,
          [&](ServiceBackend &b) { b.install_mouse_rects(rects, gauge, image_word); });
}

static void GAUGE_CALL svc_register_mouse_rects(MouseRect *rects, GaugeHeader *gauge)
{
    TimedCall in_host(CallSide::host);
    serve(33, {word(rects), word(gauge)}, 0, [&](ServiceBackend &b) { b.register_mouse_rects(rects, gauge); });
}

static void GAUGE_CALL svc_unregister_mouse_rects(MouseRect *rects, GaugeHeader *gauge)
{
    TimedCall in_host(CallSide::host);
    serve(34, {word(rects), word(gauge)}, 0, [&](ServiceBackend &b) { b.unregister_mouse_rects(rects, gauge); });
}

static void GAUGE_CALL svc_send_key_event(uint32_t event, uint32_t value)
{
    TimedCall in_host(CallSide::host);
    serve(36, {event, value}, 0, [&](ServiceBackend &b) { b.send_key_event(event, value); });
}

static void GAUGE_CALL svc_bind_var(ModuleVar *var)
{
    TimedCall in_host(CallSide::host);
    serve(38, {word(var)}, var ? var->token : 0, [&](ServiceBackend &b) {
        if (!var)
            throw HostError("bind_var: null module variable");
        b.bind_var(var);
    });
}

static void GAUGE_CALL svc_refresh_var(ModuleVar *var)
{
    TimedCall in_host(CallSide::host);
    serve(40, {word(var)}, var ? var->token : 0, [&](ServiceBackend &b) {
        if (!var)
            throw HostError("refresh_var: null module variable");
        b.refresh_var(var);
    });
}

/* ---------------------------------------------------------------------
** The other slots
*/
template <int Slot>
static void GAUGE_CALL unimplemented_slot(void)
{
    stop_host("call through unimplemented service slot", Slot);
}

template <size_t... Slot>
static PanelServices table_of_stubs(std::index_sequence<Slot...>)
{
    PanelServices table;
    AnyService stubs[] = {unimplemented_slot<(int)Slot>...};
    static_assert(sizeof stubs == sizeof table, "one stub per slot");
    __builtin_memcpy(&table, stubs, sizeof table);
    return table;
}

static PanelServices build_table(void)
{
    PanelServices table = table_of_stubs(std::make_index_sequence<PANEL_SERVICE_SLOTS>());
    table.query_elements = svc_query_elements;
    table.install_elements = svc_install_elements;
    table.initialize_elements = svc_initialize_elements;
    table.update_elements = svc_update_elements;
    table.generate_elements = svc_generate_elements;
    table.plot_elements = svc_plot_elements;
    table.kill_elements = svc_kill_elements;
    table.install_mouse_rects = svc_install_mouse_rects;
    table.register_mouse_rects = svc_register_mouse_rects;
    table.unregister_mouse_rects = svc_unregister_mouse_rects;
    table.send_key_event = svc_send_key_event;
    table.bind_var = svc_bind_var;
    table.refresh_var = svc_refresh_var;
    return table;
}

PanelServices *host_service_table(void)
{
    static PanelServices table = build_table();
    return &table;
}
