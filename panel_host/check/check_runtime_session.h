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
#include "services/key_events.h"
#include "services/variable_store.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

class GaugeSession;

/* One broken rule, at the call that broke it. */
struct CheckEvent {
    CheckEvent(const char *code_, std::string where_, uint32_t module_offset_, int element_index_, std::string detail_,
               int severity_ = -1, std::string why_ = "")
        : code(code_), where(std::move(where_)), module_offset(module_offset_), element_index(element_index_),
          detail(std::move(detail_)), severity(severity_), why(std::move(why_))
    {
    }
    const char *code;
    std::string where;          /* the callee */
    uint32_t module_offset = 0; /* of the callee */
    int element_index = 0;
    std::string detail;
    int severity = -1; /* a CheckSeverity when not the code's usual one, with why */
    std::string why;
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
    /* Kinds for tokens the host does not know (--var); before install.
    ** A token given a kind is no longer unknown to the checker. */
    void set_kind_overrides(const std::map<uint32_t, VarKind> &kinds);
    bool kind_given(uint32_t token) const { return kind_overrides_.count(token) != 0; }
    void set(const CheckVar &var, const CheckValue &value);
    /* The registered click areas (kind 2), as copies. */
    std::vector<MouseRect> areas() const;
    /* The gauge's size in pixels: its background bitmap, or 0 x 0. */
    void gauge_size(int *width, int *height) const;

    /* Outputs of the elements and the key events since the last call. */
    CheckOutputs outputs();
    /* Empties the call log and the key events (a long run keeps neither). */
    void forget_logs();
    /* The module as loaded (its image: loader/module_image.h). */
    HMODULE module() const { return (HMODULE)module_; }
    /* Runs updates update steps, then each handler handler_calls times,
    ** then install_cycles of install, initialize, one update and kill,
    ** with the host's services replaced by ones that allocate nothing;
    ** returns the growth of heap blocks and committed bytes over the
    ** stretch. */
    void census_run(int updates, int handler_calls, int install_cycles, long *blocks, long *committed);
    /* The key events kept since the last forget_logs, with the number
    ** of the update that sent each. */
    std::vector<KeyEvent> key_events() const;
    std::vector<const CheckCallee *> callees() const;
    /* What the static half's checks found in the mouse rectangle list
    ** that the first install registered. */
    const CheckFindings &install_findings() const { return install_findings_; }
    /* slow-call findings for callees over the budget (also at the end). */
    void report_slow_calls();

private:
    void broken(const CheckCallee &callee, const char *code, const std::string &detail) override;
    void returned(const CheckCallee &callee, const double *result) override;
    void after_install();
    GuardedHost guarded_host();
    bool inputs_finite() const;
    void find_vars();
    void check_first_rects(size_t call_log_mark);

    void *module_ = nullptr; /* HMODULE of the checker's own load */
    Linkage *linkage_ = nullptr;
    int gauge_count_ = 0;
    std::string gauge_name_;
    CheckReport report_;
    std::unique_ptr<CheckThunks> thunks_;
    CheckGuards guards_;
    std::unique_ptr<GaugeSession> session_;
    std::vector<GuardedElement> elements_;
    std::vector<ModuleVar *> module_vars_;
    std::vector<CheckVar> vars_;
    std::map<uint32_t, VarKind> kind_overrides_;
    std::map<uint32_t, bool> not_finite_; /* double tokens set to NaN, an infinity or beyond 1e9 */
    /* Updates in a row begun with every input finite: a gauge may read
    ** its module variables as the update before left them. */
    int finite_updates_ = 0;
    size_t key_mark_ = 0;
    int installs_ = 0;
    CheckFindings install_findings_;
    const CheckCallee *calling_ = nullptr; /* the callee whose checks run */
};

#endif
