/* service_table.cpp: the names of the services, the stubs of the other
** slots and the host's own services. */
#include "services/service_table.h"
#include "base/call_timer.h"
#include "base/fault_report.h"
#include "base/host_error.h"
#include "services/call_log.h"
#include "services/gauge_session.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

/* ---------------------------------------------------------------------
** Names
*/
#define SERVICE_LOGS_TOKEN_WORDS                              false
// The list's last column is pasted onto SERVICE_LOGS_TOKEN_, so an entry marked WORDS becomes
// false and one marked WORDS_TOKEN becomes true. A new marking needs a define here and a matching
// SERVICE_TOKEN_ one below.
#define SERVICE_LOGS_TOKEN_WORDS_TOKEN                        true
#define SERVICE_INFO(slot, name, parameters, arguments, logs) {ServiceId::name, #name, SERVICE_LOGS_TOKEN_##logs},

static const ServiceInfo service_infos[] = {PANEL_SERVICE_LIST(SERVICE_INFO, PANEL_SERVICE_SKIP)};

/* service_infos by slot; null for the slots no gauge calls. */
static const std::array<const ServiceInfo *, PANEL_SERVICE_SLOTS> infos_by_slot = [] {
    // The braces set every pointer to null, so a slot that the list skips stays null after the
    // loop.
    std::array<const ServiceInfo *, PANEL_SERVICE_SLOTS> by_slot{};
    for (const ServiceInfo &info : service_infos)
        by_slot[(size_t)info.id] = &info;
    return by_slot;
}();

const ServiceInfo *service_info(int slot)
{
    // The range is checked before the cast: a negative slot turned into size_t would index far
    // past the array.
    return slot >= 0 && slot < PANEL_SERVICE_SLOTS ? infos_by_slot[(size_t)slot] : nullptr;
}

const char *service_name(int slot)
{
    const ServiceInfo *info = service_info(slot);
    return info ? info->name : nullptr;
}

/* ---------------------------------------------------------------------
** The slots no gauge calls
*/
/* Said as a fault is (base/fault_report.h). */
[[noreturn]] static void stop_host(const char *message, int slot)
{
    report_host_stop(message, slot);
    // _Exit runs no destructors or atexit handlers, so the process ends here with the gauge's
    // frames still on the stack.
    std::_Exit(UNIMPLEMENTED_SLOT_EXIT_CODE);
}

// The slot is a template argument because the call brings nothing that tells which slot it came
// through. Each instance has its own number built in.
template <int Slot> static void GAUGE_CALL unimplemented_slot(void)
{
    stop_host("call through unimplemented service slot", Slot);
}

template <size_t... Slot> static PanelServices table_of_stubs(std::index_sequence<Slot...>)
{
    PanelServices table;
    // The pack expands to 0, 1, 2 and so on in order, so the stub at index k reports slot k.
    AnyService stubs[] = {unimplemented_slot<(int)Slot>...};
    static_assert(sizeof stubs == sizeof table, "one stub per slot");
    // The slots have different function types, so the table is filled as bytes instead of member
    // by member. The assert above guarantees that the copy covers the whole table and reads
    // nothing beyond stubs.
    __builtin_memcpy(&table, stubs, sizeof table);
    return table;
}

PanelServices unimplemented_service_table(void)
{
    return table_of_stubs(std::make_index_sequence<PANEL_SERVICE_SLOTS>());
}

/* ---------------------------------------------------------------------
** The host's services
*/
namespace {

// Turns a pointer from the gauge into a reference the session can use. It throws inside serve, so
// a null variable ends as a failure reported to the session, with the service's name in front.
ModuleVar &not_null(ModuleVar *var, const char *service)
{
    if (!var)
        throw HostError(std::string(service) + ": null module variable");
    return *var;
}

/* Where each service's work is done: the current session's pieces. */
struct SessionPieces {
    // clang-format off
    static void query_elements(GaugeSession &s, ElementHeader *root)                       { s.elements().query(root); }
    static void install_elements(GaugeSession &s, ElementHeader *root, uint32_t arg)
    {
        try {
            // The tree is checked before anything is installed, so a refused tree never reaches
            // elements().install. The rethrow only adds the service's name to the message; serve
            // catches it.
            s.module().check_tree(root, s.gauge());
        } catch (const HostError &e) {
            throw HostError(std::string("install_elements: ") + e.what());
        }
        s.elements().install(root, arg);
    }
    static void initialize_elements(GaugeSession &s, ElementHeader *root)                  { s.elements().initialize(root); }
    static void update_elements(GaugeSession &s, ElementHeader *root)                      { s.elements().update(root); }
    static void generate_elements(GaugeSession &s, ElementHeader *root, uint32_t arg)      { s.elements().generate(root, arg); }
    static void plot_elements(GaugeSession &s, ElementHeader *root)                        { s.elements().plot(root); }
    static void kill_elements(GaugeSession &s, ElementHeader *root)                        { s.elements().kill(root); }
    static void install_mouse_rects(GaugeSession &s, MouseRect *rects, GaugeHeader *gauge, uint32_t *image_word)
                                                                                           { s.mouse().install(rects, gauge, image_word); }
    static void register_mouse_rects(GaugeSession &s, MouseRect *rects, GaugeHeader *gauge)   { s.mouse().register_rects(rects, gauge); }
    static void unregister_mouse_rects(GaugeSession &s, MouseRect *rects, GaugeHeader *gauge) { s.mouse().unregister_rects(rects, gauge); }
    // The event is recorded with the session's update number, which ties it to the update in which
    // the gauge sent it.
    static void send_key_event(GaugeSession &s, uint32_t event, uint32_t value)            { s.keys().record(event, value, s.update_number()); }
    static void bind_var(GaugeSession &s, ModuleVar *var)                                  { s.bind_var(not_null(var, "bind_var")); }
    static void refresh_var(GaugeSession &s, ModuleVar *var)                               { s.vars().refresh(not_null(var, "refresh_var")); }
    // clang-format on
};

/* Logs the call in the current session, then runs body on it inside a
** fault frame naming the service; a HostError or any other exception goes
** to the session instead of into the gauge. */
FaultFrame service_frame(const char *name)
{
    FaultFrame frame;
    frame.kind = FaultFrameKind::Service;
    frame.what = name;
    return frame;
}

// The common path of the host's services. token and body are callables so that both run inside the
// fault frame and the try block; evaluating the token at the call site would put a bad pointer
// outside them.
template <typename Token, typename Body>
void serve(ServiceId id, const FaultFrame &frame, const ServiceWords &words, Token token, Body body)
{
    GaugeSession *session = current_session();
    // Without a session there is nowhere to log the call or hand an error, so the process stops
    // instead of returning to the gauge.
    if (!session)
        stop_host("service called with no gauge session current: slot", (int)id);
    FaultScope in_service(&frame);
    try {
        session->call_log().record(id, words, token()); /* inside the frame: it reads the gauge's record */
        // A forced allocation failure is thrown after the call is logged and before any work is
        // done, and it takes the same path as a real one.
        if (session->allocation_fails_now())
            throw std::bad_alloc();
        body(*session);
    } catch (const std::bad_alloc &) {
        // This handler must stay ahead of the next one: bad_alloc derives from std::exception and
        // would otherwise be reported as an ordinary failure.
        session->service_out_of_memory();
    } catch (const std::exception &e) {
        session->service_failed(e.what());
    } catch (...) {
        // Reached by a thrown value that is no std::exception, which has no message of its own;
        // the text is then, say, "bind_var: unknown failure".
        session->service_failed(std::string(frame.what) + ": unknown failure");
    }
}

#define SERVICE_TOKEN_WORDS(...)       0u
// A null variable gives token 0 here, so the call is still logged before not_null refuses it in
// the body.
#define SERVICE_TOKEN_WORDS_TOKEN(var) ((var) ? (var)->token : 0u)
// Strips the parentheses from the list's argument column so that the session can go in front:
// (root, arg) becomes SessionPieces::install_elements(s, root, arg).
#define SERVICE_ARGUMENTS(...)         __VA_ARGS__

/* Each service marks itself as host time for a call timer first, before
** its call is logged: that is the host's work. */
struct HostServices {
// Writes one function per listed service. Its frame is static, so it is built at the first call
// and reused. The lambdas capture the arguments by reference, which holds because serve runs them
// before it returns.
#define HOST_SERVICE(slot, name, parameters, arguments, logs)                                                          \
    static void name parameters                                                                                        \
    {                                                                                                                  \
        TimedCall in_host(CallSide::host);                                                                             \
        static const FaultFrame frame = service_frame(#name);                                                          \
        serve(                                                                                                         \
            ServiceId::name, frame, service_words arguments, [&] { return SERVICE_TOKEN_##logs arguments; },           \
            [&](GaugeSession &s) { SessionPieces::name(s, SERVICE_ARGUMENTS arguments); });                            \
    }
    PANEL_SERVICE_LIST(HOST_SERVICE, PANEL_SERVICE_SKIP)
#undef HOST_SERVICE
};

} // namespace

PanelServices *host_service_table(void)
{
    // Built at the first call and kept for the life of the process. Callers share this one table,
    // so a slot changed through the pointer changes for all of them.
    static PanelServices table = service_table_of<HostServices>();
    return &table;
}
