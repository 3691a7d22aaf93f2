/* check_runtime_inputs.cpp: CheckSession's side of the flight: the
** variables the gauge reads, its click areas and size, what an update
** showed, and the census run. */
#include "base/host_text.h"
#include "base/memory_census.h"
#include "check/check_runtime_session.h"
#include "services/bare_host.h"
#include "services/gauge_session.h"

#include <algorithm>
#include <cmath>
#include <string>

/* Inputs up to this size are ones a gauge's arithmetic must keep finite;
** beyond it (1e300, the largest double) an overflow is arithmetic's own. */
#define ORDINARY_MAGNITUDE 1e9

void CheckSession::set_kind_overrides(const std::map<uint32_t, VarKind> &kinds)
{
    kind_overrides_ = kinds;
}

/* Tokens of the module variables and the element sources, each once. */
void CheckSession::find_vars()
{
    std::vector<uint32_t> tokens;
    for (ModuleVar *v : module_vars_)
        tokens.push_back(v->token);
    for (const GuardedElement &e : elements_)
        for (ModuleVar *v : element_module_vars(e.record))
            tokens.push_back(v->token);
    vars_.clear();
    for (uint32_t token : tokens) {
        if (!token || std::any_of(vars_.begin(), vars_.end(), [&](const CheckVar &v) { return v.token == token; }))
            continue;
        CheckVar var;
        var.token = token;
        const VariableInfo *info = variable_by_token(token);
        var.known = info != nullptr;
        var.kind = info ? info->kind : UNNAMED_TOKEN_KIND;
        /* --var names the kind of a token, over what a catalogue says. */
        auto over = kind_overrides_.find(token);
        if (over != kind_overrides_.end())
            var.kind = over->second;
        vars_.push_back(var);
    }
}

void CheckSession::set(const CheckVar &var, const CheckValue &value)
{
    VariableStore &store = session_->vars();
    switch (var.kind) {
    case VarKind::Double:
        store.set_double(var.token, value.d);
        not_finite_[var.token] = !(std::fabs(value.d) <= ORDINARY_MAGNITUDE);
        break;
    case VarKind::Integer:
        store.set_int(var.token, value.i);
        break;
    case VarKind::Text:
        if (value.null_text)
            store.set_null_text(var.token);
        else
            store.set_text(var.token, value.text);
        break;
    }
}

bool CheckSession::inputs_finite() const
{
    for (const auto &[token, not_finite] : not_finite_)
        if (not_finite)
            return false;
    return true;
}

std::vector<KeyEvent> CheckSession::key_events() const
{
    return session_->keys().since(0);
}

std::vector<MouseRect> CheckSession::areas() const
{
    std::vector<MouseRect> out;
    MouseRects &mouse = session_->mouse();
    if (!mouse.registered())
        return out;
    for (int k = 0; k < mouse.rows(); k++)
        if (mouse.list()[k].rect_kind == RECT_CLICK_AREA)
            out.push_back(mouse.list()[k]);
    return out;
}

void CheckSession::gauge_size(int *width, int *height) const
{
    *width = *height = 0;
    HostElement *root = session_->elements().element(1);
    if (root && !root->state.images.empty() && root->state.images[0]) {
        *width = root->state.images[0]->width;
        *height = root->state.images[0]->height;
    }
}

/* ---------------------------------------------------------------------
** Outputs
*/
CheckOutputs CheckSession::outputs()
{
    CheckOutputs out;
    for (const GuardedElement &e : elements_) {
        const HostElement *h = session_->elements().find(e.record);
        if (!h)
            continue;
        const ElementState &s = h->state;
        auto put = [&](const char *what, const std::string &value) { out.push_back({e.label + " " + what, value}); };
        put("hidden", h->hidden() ? "yes" : "no");
        const ElementKindInfo *kind = element_kind_info(e.record->element_kind);
        for (unsigned c = 0; kind && c < kind->callback_count; c++) {
            unsigned axis = kind->callbacks[c].axis;
            put(element_axis_table[axis].label, host_number(element_axis_value(s, axis)));
        }
        if (kind && element_shows_text(*kind))
            put("text", host_quoted(guards_.text_of(e.index).c_str()));
    }
    std::string keys;
    const KeyEventLog &log = session_->keys();
    /* Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on one
    ** chain of + on std::string. */
    for (size_t k = key_mark_; k < log.size(); k++) {
        if (!keys.empty())
            keys += ' ';
        keys += host_hex(log.events()[k].event);
        keys += '=';
        keys += host_hex(log.events()[k].value);
    }
    key_mark_ = log.size();
    out.push_back({"key events", keys.empty() ? "none" : keys});
    return out;
}

void CheckSession::forget_logs()
{
    session_->call_log().clear();
    session_->keys().clear();
    key_mark_ = 0;
}

/* ---------------------------------------------------------------------
** Census: only the gauge, the thunk and BareHost run between the counts
*/
void CheckSession::census_run(int updates, int handler_calls, int install_cycles, long *blocks, long *committed)
{
    std::vector<ElementHeader *> records;
    for (const GuardedElement &e : elements_)
        records.push_back(e.record);
    std::vector<MouseRect> handlers = areas();
    GaugeHeader *gauge = session_->gauge();
    ImportEntry *entry = session_->module().services_entry();
    BareHost bare(records);
    PanelServices *host_table = entry->services;
    entry->services = bare.table();
    guards_.arm(elements_, module_vars_, guarded_host()); /* the swapped pointer is the checker's */
    HeapCensus before = take_census();
    for (int n = 0; n < updates; n++) {
        gauge->update_routine();
        gauge->generate_routine(0);
        gauge->draw_routine();
    }
    for (int n = 0; n < handler_calls; n++)
        for (const MouseRect &r : handlers)
            r.handler(0, HOST_MOUSE_CLICK);
    /* The bare host installs nothing of its own, so what the gauge's
    ** install and kill keep is all that can grow. */
    uint32_t install_arg = session_->install_arg();
    for (int n = 0; n < install_cycles; n++) {
        gauge->kill_routine();
        gauge->install_routine(install_arg);
        gauge->initialize_routine();
        gauge->update_routine();
    }
    HeapCensus after = take_census();
    entry->services = host_table;
    guards_.arm(elements_, module_vars_, guarded_host());
    *blocks = (long)after.blocks - (long)before.blocks;
    *committed = (long)after.committed - (long)before.committed;
}

/* ---------------------------------------------------------------------
** Slow calls: reported when the session ends, since the counts are its
*/
/* A callee is slow when SLOW_CALLS_SURE of its calls are over the budget,
** or at least SLOW_CALLS_FEW that are SLOW_SHARE of its calls.  Fewer are
** what the machine's own pauses (another process ran, a page came in)
** also give, and are not reported. */
#define SLOW_CALLS_SURE 10
#define SLOW_CALLS_FEW  3
#define SLOW_SHARE      0.01
#define SLOWEST_LISTED  5

/* Callees over the budget, and the slowest calls of the run. */
void CheckSession::report_slow_calls()
{
    double budget_us = check_thunk_budget_us();
    std::vector<const CheckCallee *> callees = this->callees();
    std::sort(callees.begin(), callees.end(),
              [](const CheckCallee *a, const CheckCallee *b) { return a->slowest_us > b->slowest_us; });
    std::string slowest;
    for (size_t k = 0; k < callees.size() && k < SLOWEST_LISTED; k++)
        slowest += (k ? ", " : "") + callees[k]->where + " " + std::to_string((int)callees[k]->slowest_us) + " us";
    for (const CheckCallee *c : callees) {
        bool slow = c->over_budget >= SLOW_CALLS_SURE ||
                    (c->over_budget >= SLOW_CALLS_FEW && (double)c->over_budget >= SLOW_SHARE * (double)c->calls);
        if (!slow)
            continue;
        report_(CheckEvent{"slow-call", c->where, c->module_offset, c->element_index,
                           std::to_string(c->over_budget) + " of " + std::to_string(c->calls) +
                               " calls took the gauge more than the budget of " + std::to_string((int)budget_us) +
                               " us; slowest calls: " + slowest});
    }
}
