/* gauge_session.h: one loaded gauge driven by the host.
**
** A GaugeSession loads a module, connects it to the host's service table
** and becomes the current session, the one the host's services serve (one
** session at a time: the services have no context argument).  Its methods call the gauge's
** routines; each returns once the routine has, and throws HostError when
** a service inside the routine failed (a fault of the gauge or of the
** way it was driven).
**
** update() is the host's full step: the update routine, generate(0) and
** draw.  Updates are numbered from 1; key events carry the number of the
** update during which they were sent.
**
**     GaugeSession s("build/qorvand.gau");
**     s.install();
**     s.vars().set_double(0x88, 8192.0);
**     s.update();
**     s.elements().element(2)->state.text;   // " 95"
**
** Several sessions can live side by side, as the gauges of a panel do:
** the second constructor drives one gauge of a module that its caller
** has loaded and connected, with a variable store shared with the other
** gauges.  Each call into a gauge makes its session the current one for
** the length of the call, so the services reach the gauge that runs.
*/
#ifndef PANEL_HOST_GAUGE_SESSION_H
#define PANEL_HOST_GAUGE_SESSION_H

#include "loader/module_loader.h"
#include "services/call_log.h"
#include "services/element_services.h"
#include "services/key_events.h"
#include "services/mouse_rects.h"
#include "services/service_table.h"
#include "services/variable_store.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

/* The calls into a gauge, told apart in fault reports and messages. */
enum class GaugeCall { query, install, initialize, update, generate, draw, kill, mouse_handler };

class GaugeSession {
public:
    explicit GaugeSession(const std::string &module_path);
    /* Gauge `gauge` of module (connected, outliving the session), reading
    ** variables from vars (outliving it too). */
    GaugeSession(LoadedModule &module, GaugeHeader *gauge, VariableStore &vars);
    ~GaugeSession();
    GaugeSession(const GaugeSession &) = delete;
    GaugeSession &operator=(const GaugeSession &) = delete;

    /* The gauge routines. */
    void query();
    void install(); /* install_arg: the module handle */
    void install(uint32_t install_arg);
    void initialize();
    void update(); /* update routine, generate(0), draw */
    void update_routine();
    void generate(uint32_t generate_arg);
    void draw();
    void kill();

    /* A click at a gauge point; throws like a routine if the handler
    ** called a service that failed. */
    ClickResult click(int x, int y);

    LoadedModule &module() { return *module_; }
    GaugeHeader *gauge() const { return gauge_; }
    ElementHeader *root() const { return gauge_->element_list[0]; }
    uint32_t install_arg() const { return (uint32_t)(uintptr_t)module_->handle(); }
    VariableStore &vars() { return vars_; }
    ElementServices &elements() { return elements_; }
    MouseRects &mouse() { return mouse_; }
    KeyEventLog &keys() { return keys_; }
    CallLog &call_log() { return calls_; }
    /* bind_var: binds var in the store and keeps it in bound_vars(), the
    ** gauge's own records in the order of their first bind, for as long
    ** as the session lives (the call log keeps only its last calls). */
    void bind_var(ModuleVar &var);
    const std::vector<const ModuleVar *> &bound_vars() const { return bound_vars_; }
    int update_number() const { return updates_; } /* updates begun so far */

    /* A service failed with message; the call into the gauge that is
    ** running reports the first such failure once it has returned. */
    void service_failed(const std::string &message);
    /* A service ran out of memory: the host's failure, not the gauge's.
    ** The running call throws std::bad_alloc once the gauge has returned. */
    void service_out_of_memory() { out_of_memory_ = true; }
    /* For tests of the host's own failures: every service called during
    ** update `update` (0: none) fails as if an allocation did. */
    void fail_allocations_in_update(int update) { fail_allocations_in_ = update; }
    bool allocation_fails_now() const { return fail_allocations_in_ != 0 && fail_allocations_in_ == updates_; }

private:
    template <typename Call> void run(GaugeCall routine, Call call);

    std::unique_ptr<LoadedModule> own_module_; /* first constructor only */
    LoadedModule *module_;
    GaugeHeader *gauge_;
    VariableStore own_vars_;
    VariableStore &vars_;
    ElementServices elements_{vars_};
    MouseRects mouse_;
    KeyEventLog keys_;
    CallLog calls_;
    std::vector<const ModuleVar *> bound_vars_;
    std::unordered_set<const ModuleVar *> bound_set_;
    int updates_ = 0;
    std::string failure_; /* first service failure of the running routine */
    bool out_of_memory_ = false;
    int fail_allocations_in_ = 0;
};

/* The session the host's services serve; null when none is open. */
GaugeSession *current_session(void);

/* "update routine", "mouse handler", ... */
const char *gauge_call_name(GaugeCall call);

#endif
