/* check_runtime_session.h: the checker's one adapter to the host's
** services: a GaugeSession on one gauge of a module, with every call into
** the gauge going through the checking thunk and the memory the host hands
** over guarded.
**
** The module is loaded by the checker first, so that the gauge it checks
** can be put first in Linkage (the session drives the first) and the
** module routines and gauge routines can point at stubs before the
** session's module_init call; after each install the element callbacks
** and mouse handlers get stubs too, the texts guarded buffers and the
** host words are taken.  Every broken rule goes to the CheckReport.
*/
#ifndef PANEL_HOST_CHECK_RUNTIME_SESSION_H
#define PANEL_HOST_CHECK_RUNTIME_SESSION_H

#include "check/check_finding.h"
#include "check/check_guard.h"
#include "check/check_thunk.h"
#include "services/variable_store.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GaugeSession;

/* One broken rule, at the call that broke it. */
struct CheckEvent {
    const char *code;
    std::string where;          /* the callee */
    uint32_t module_offset = 0; /* of the callee */
    int element_index = 0;
    std::string detail;
};
using CheckReport = std::function<void(const CheckEvent &)>;

/* A variable the gauge reads: a module variable bound with bind_var or an
** element's source. */
struct CheckVar {
    uint32_t token = 0;
    VarKind kind = VarKind::Double;
    bool known = false; /* the host's table names it */
};

/* A value for one variable: the kind of the variable decides which
** member is used. */
struct CheckValue {
    double d = 0;
    int32_t i = 0;
    std::string text;
    bool null_text = false;
    std::string label; /* "NaN", "0x80000000", "3000 chars", ... */
};

/* What one update showed, "name = value" per output. */
using CheckOutputs = std::vector<std::pair<std::string, std::string>>;

class CheckSession final : private CheckCallSink {
public:
    CheckSession(const std::string &module_path, int gauge_index, CheckReport report);
    ~CheckSession();
    CheckSession(const CheckSession &) = delete;
    CheckSession &operator=(const CheckSession &) = delete;

    /* The names of the module's gauges, in Linkage order. */
    static std::vector<std::string> gauge_names(const std::string &module_path);
    const std::string &gauge_name() const { return gauge_name_; }

    /* The routines; a failed service throws HostError. */
    void query();
    void install();
    void initialize();
    void update(); /* update routine, generate(0), draw */
    void kill();
    bool installed() const;
    /* A click through the host's rectangles, and a direct call of an
    ** area's handler with any mouse event. */
    void click(int x, int y);
    void call_handler(const MouseRect &area, uint32_t point, uint32_t mouse_event);

    /* From the first install on. */
    const std::vector<CheckVar> &vars() const { return vars_; }
    /* Kinds for tokens the host does not know (--var); before install. */
    void set_kind_overrides(const std::map<uint32_t, VarKind> &kinds);
    void set(const CheckVar &var, const CheckValue &value);
    /* The registered click areas (kind 2), as copies. */
    std::vector<MouseRect> areas() const;
    /* The gauge's size in pixels: its background bitmap, or 0 x 0. */
    void gauge_size(int *width, int *height) const;

    /* Outputs of the elements and the key events since the last call. */
    CheckOutputs outputs();
    /* Empties the call log and the key events (a long run keeps neither). */
    void forget_logs();
    /* The module's loaded image (for its data sections). */
    const uint8_t *module_base() const { return (const uint8_t *)module_; }
    /* Runs updates update steps, then each handler handler_calls times, with the
    ** host's services replaced by ones that allocate nothing; returns the
    ** growth of heap blocks and committed bytes over the stretch. */
    void census_run(int updates, int handler_calls, long *blocks, long *committed);
    std::vector<const CheckCallee *> callees() const;
    /* What the static half's checks found in the mouse rectangle list
    ** that the first install registered. */
    const CheckFindings &install_findings() const { return install_findings_; }
    /* slow-call findings for callees over the budget (also at the end). */
    void report_slow_calls();

private:
    void broken(const CheckCallee &callee, const char *code, const std::string &detail) override;
    void returned(const CheckCallee &callee) override;
    void after_install();
    void find_vars();
    void check_first_rects(size_t call_log_mark);

    void *module_ = nullptr; /* HMODULE of the checker's own load */
    std::string gauge_name_;
    CheckReport report_;
    std::unique_ptr<CheckThunks> thunks_;
    CheckGuards guards_;
    std::unique_ptr<GaugeSession> session_;
    std::vector<GuardedElement> elements_;
    std::vector<ModuleVar *> module_vars_;
    std::vector<CheckVar> vars_;
    std::map<uint32_t, VarKind> kind_overrides_;
    size_t key_mark_ = 0;
    int installs_ = 0;
    CheckFindings install_findings_;
    const CheckCallee *calling_ = nullptr; /* the callee whose checks run */
};

#endif
