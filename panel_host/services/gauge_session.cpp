/* gauge_session.cpp: the routines of a loaded gauge and the services'
** destinations. */
#include "services/gauge_session.h"
#include "base/call_timer.h"
#include "base/fault_report.h"
#include "base/host_error.h"

#include <cstring>

GaugeSession::GaugeSession(const std::string &module_path)
    : own_module_(std::make_unique<LoadedModule>(module_path)), module_(own_module_.get()),
      gauge_(module_->gauge()), vars_(own_vars_)
{
    if (service_backend())
        throw HostError(module_path + ": another gauge session is still open (the host serves one at a time)");
    set_service_backend(this);
    module_->connect(host_service_table());
}

GaugeSession::GaugeSession(LoadedModule &module, GaugeHeader *gauge, VariableStore &vars)
    : module_(&module), gauge_(gauge), vars_(vars)
{
}

GaugeSession::~GaugeSession()
{
    if (service_backend() == this)
        set_service_backend(nullptr);
}

/* Makes a session the services' backend for one call into its gauge and
** gives the outer one back after it, also when the call throws. */
namespace {
struct CurrentBackend {
    ServiceBackend *outer;
    explicit CurrentBackend(ServiceBackend *backend) : outer(service_backend()) { set_service_backend(backend); }
    ~CurrentBackend() { set_service_backend(outer); }
    CurrentBackend(const CurrentBackend &) = delete;
    CurrentBackend &operator=(const CurrentBackend &) = delete;
};
}

/* Runs one call into the gauge and reports the first failure of a service
** it made, after the gauge has returned.  A gauge routine is named in the
** fault report; a mouse click names its handler itself (mouse_rects). */
template <typename Call>
void GaugeSession::run(const char *routine, Call call)
{
    failure_.clear();
    CurrentBackend current(this);
    if (std::strcmp(routine, "mouse handler") == 0) {
        call();
    } else {
        FaultFrame frame;
        frame.what = routine;
        frame.number = std::strcmp(routine, "update routine") == 0 ? updates_ : 0;
        FaultScope scope(frame);
        call();
    }
    if (!failure_.empty()) {
        std::string message = std::string(routine) + ": " + failure_;
        failure_.clear();
        throw HostError(message);
    }
}

void GaugeSession::service_failed(const std::string &message)
{
    if (failure_.empty())
        failure_ = message;
}

/* ---------------------------------------------------------------------
** Routines
*/
void GaugeSession::query()
{
    run("query routine", [&] { TimedCall in_gauge(CallSide::gauge); gauge()->query_routine(); });
}

void GaugeSession::install()
{
    install(install_arg());
}

void GaugeSession::install(uint32_t arg)
{
    run("install routine", [&] { TimedCall in_gauge(CallSide::gauge); gauge()->install_routine(arg); });
}

void GaugeSession::initialize()
{
    run("initialize routine", [&] { TimedCall in_gauge(CallSide::gauge); gauge()->initialize_routine(); });
}

void GaugeSession::update_routine()
{
    updates_++;
    run("update routine", [&] { TimedCall in_gauge(CallSide::gauge); gauge()->update_routine(); });
}

void GaugeSession::generate(uint32_t arg)
{
    run("generate routine", [&] { TimedCall in_gauge(CallSide::gauge); gauge()->generate_routine(arg); });
}

void GaugeSession::draw()
{
    run("draw routine", [&] { TimedCall in_gauge(CallSide::gauge); gauge()->draw_routine(); });
}

void GaugeSession::update()
{
    update_routine();
    generate(0);
    draw();
}

void GaugeSession::kill()
{
    run("kill routine", [&] { TimedCall in_gauge(CallSide::gauge); gauge()->kill_routine(); });
}

ClickResult GaugeSession::click(int x, int y)
{
    ClickResult result;
    run("mouse handler", [&] { result = mouse_.click(x, y); });
    return result;
}

/* ---------------------------------------------------------------------
** Services
*/
void GaugeSession::query_elements(ElementHeader *root)
{
    elements_.query(root);
}

void GaugeSession::install_elements(ElementHeader *root, uint32_t arg)
{
    elements_.install(root, arg);
}

void GaugeSession::initialize_elements(ElementHeader *root)
{
    elements_.initialize(root);
}

void GaugeSession::update_elements(ElementHeader *root)
{
    elements_.update(root);
}

void GaugeSession::generate_elements(ElementHeader *root, uint32_t arg)
{
    elements_.generate(root, arg);
}

void GaugeSession::plot_elements(ElementHeader *root)
{
    elements_.plot(root);
}

void GaugeSession::kill_elements(ElementHeader *root)
{
    elements_.kill(root);
}

void GaugeSession::install_mouse_rects(MouseRect *rects, GaugeHeader *gauge, uint32_t *image_word)
{
    mouse_.install(rects, gauge, image_word);
}

void GaugeSession::register_mouse_rects(MouseRect *rects, GaugeHeader *gauge)
{
    mouse_.register_rects(rects, gauge);
}

void GaugeSession::unregister_mouse_rects(MouseRect *rects, GaugeHeader *gauge)
{
    mouse_.unregister_rects(rects, gauge);
}

void GaugeSession::send_key_event(uint32_t event, uint32_t value)
{
    keys_.record(event, value, updates_);
}

void GaugeSession::bind_var(ModuleVar *var)
{
    vars_.bind(*var);
}

void GaugeSession::refresh_var(ModuleVar *var)
{
    vars_.refresh(*var);
}
