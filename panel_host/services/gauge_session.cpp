/* gauge_session.cpp: the routines of a loaded gauge and the current
** session. */
#include "services/gauge_session.h"
#include "base/call_timer.h"
#include "base/fault_report.h"
#include "base/host_error.h"
#include "services/var_catalogue.h"

#include <new>

// Runs each gauge routine through run(), which points serving at the session, lets the gauge work,
// and restores the previous pointer. Services called meanwhile find their session through serving
// and leave failures in its members instead of throwing through the gauge; run() turns those into
// exceptions once the gauge has returned. A session that loads its own module also holds serving
// between calls, while one built on a shared module holds it only during a call.
static GaugeSession *serving = nullptr;

GaugeSession *current_session(void)
{
    return serving;
}

/* ORDER: the names follow GaugeCall. */
static const char *const gauge_call_names[] = {
    "query routine",    "install routine", "initialize routine", "update routine",
    "generate routine", "draw routine",    "kill routine",       "mouse handler",
};
// mouse_handler is the last call and has value 7, so the table must hold 8 names; a call added
// after it has to move this bound too.
static_assert(sizeof gauge_call_names / sizeof gauge_call_names[0] == (size_t)GaugeCall::mouse_handler + 1,
              "one name per call");

const char *gauge_call_name(GaugeCall call)
{
    return gauge_call_names[(size_t)call];
}

GaugeSession::GaugeSession(const std::string &module_path)
    : own_module_(std::make_unique<LoadedModule>(module_path)), module_(own_module_.get()), gauge_(module_->gauge()),
      vars_(own_vars_)
{
    // A throw here skips the destructor, so serving still points at the session that is open.
    if (serving)
        throw HostError(module_path + ": another gauge session is still open (the host serves one at a time)");
    module_->check_gauge(gauge_);
    catalogue_read_beside(module_path);
    serving = this;
    module_->connect(host_service_table());
}

// Leaves serving alone, so several such sessions can exist together; run() sets it for each call.
GaugeSession::GaugeSession(LoadedModule &module, GaugeHeader *gauge, VariableStore &vars)
    : module_(&module), gauge_(gauge), vars_(vars)
{
    module.check_gauge(gauge);
}

void GaugeSession::bind_var(ModuleVar &var)
{
    vars_.bind(var);
    // insert() reports true only for an address not seen before, so a record bound twice is listed
    // once, at its first place.
    if (bound_set_.insert(&var).second)
        bound_vars_.push_back(&var);
}

GaugeSession::~GaugeSession()
{
    // Another session may be current when this one ends, and its pointer must stay.
    if (serving == this)
        serving = nullptr;
}

/* Makes a session the current one for one call into its gauge and gives
** the outer one back after it, also when the call throws. */
namespace {
struct CurrentSession {
    GaugeSession *outer;
    // outer takes the old pointer before the body overwrites it; if A's call leads to one into B,
    // serving goes A, B, then A again.
    explicit CurrentSession(GaugeSession *session) : outer(serving) { serving = session; }
    ~CurrentSession() { serving = outer; }
    CurrentSession(const CurrentSession &) = delete;
    CurrentSession &operator=(const CurrentSession &) = delete;
};
} // namespace

/* Runs one call into the gauge and reports the first failure of a service
** it made, after the gauge has returned.  A gauge routine is named in the
** fault report; a mouse click names its handler itself (mouse_rects). */
template <typename Call> void GaugeSession::run(GaugeCall routine, Call call)
{
    failure_.clear();
    CurrentSession current(this);
    if (routine == GaugeCall::mouse_handler) {
        call();
    } else {
        FaultFrame frame;
        frame.what = gauge_call_name(routine);
        // update_routine() has already counted this update, so the first one is reported as 1.
        frame.number = routine == GaugeCall::update ? updates_ : 0;
        FaultScope scope(frame);
        call();
    }
    // Tested before failure_, so running out of memory wins when both were recorded, and both are
    // cleared for the next call.
    if (out_of_memory_) {
        out_of_memory_ = false;
        failure_.clear();
        throw std::bad_alloc();
    }
    if (!failure_.empty()) {
        std::string message = std::string(gauge_call_name(routine)) + ": " + failure_;
        failure_.clear();
        throw HostError(message);
    }
}

void GaugeSession::service_failed(const std::string &message)
{
    // An empty failure_ means no failure, so message must not be empty or run() would miss it.
    if (failure_.empty())
        failure_ = message;
}

/* ---------------------------------------------------------------------
** Routines
*/
void GaugeSession::query()
{
    run(GaugeCall::query, [&] {
        TimedCall in_gauge(CallSide::gauge);
        gauge()->query_routine();
    });
}

void GaugeSession::install()
{
    install(install_arg());
}

void GaugeSession::install(uint32_t arg)
{
    run(GaugeCall::install, [&] {
        TimedCall in_gauge(CallSide::gauge);
        gauge()->install_routine(arg);
    });
}

void GaugeSession::initialize()
{
    run(GaugeCall::initialize, [&] {
        TimedCall in_gauge(CallSide::gauge);
        gauge()->initialize_routine();
    });
}

void GaugeSession::update_routine()
{
    // Counted before the call, so services see the new number during it; an update that throws
    // keeps its number.
    updates_++;
    run(GaugeCall::update, [&] {
        TimedCall in_gauge(CallSide::gauge);
        gauge()->update_routine();
    });
}

void GaugeSession::generate(uint32_t arg)
{
    run(GaugeCall::generate, [&] {
        TimedCall in_gauge(CallSide::gauge);
        gauge()->generate_routine(arg);
    });
}

void GaugeSession::draw()
{
    run(GaugeCall::draw, [&] {
        TimedCall in_gauge(CallSide::gauge);
        gauge()->draw_routine();
    });
}

void GaugeSession::update()
{
    // If one step throws, the later ones are skipped.
    update_routine();
    generate(0);
    draw();
}

void GaugeSession::kill()
{
    run(GaugeCall::kill, [&] {
        TimedCall in_gauge(CallSide::gauge);
        gauge()->kill_routine();
    });
}

ClickResult GaugeSession::click(int x, int y)
{
    ClickResult result;
    // No TimedCall here: the click opens one around the handler alone, leaving out the search for
    // the area.
    run(GaugeCall::mouse_handler, [&] { result = mouse_.click(x, y); });
    return result;
}
