/* live_window_panes.cpp: the live window's variables pane (each variable
** the gauge reads with its value, edited through `set` lines) and its
** events pane (the latest key events, clicks and messages). */
#include "live/live_window.h"
#include "live/live_window_ids.h"

#include <cctype>

#define EVENT_LINES_KEPT 300

/* Rebuilds the list when the set of variables changed, else rewrites the
** rows whose value changed, keeping the selection. */
void LiveWindow::refresh_variables()
{
    std::vector<LiveVariable> now = target_.variables();
    int selected = (int)SendMessageA(vars_, LB_GETCURSEL, 0, 0);
    if (now != variables_) {
        variables_ = now;
        variable_lines_.assign(variables_.size(), "");
        SendMessageA(vars_, LB_RESETCONTENT, 0, 0);
        for (size_t k = 0; k < variables_.size(); k++)
            SendMessageA(vars_, LB_ADDSTRING, 0, (LPARAM) "");
        selected = variables_.empty() ? -1 : 0;
        std::string names;
        for (const LiveVariable &v : variables_)
            names += (names.empty() ? "" : ", ") + v.name;
        note("live: variables the gauge reads: " + (names.empty() ? std::string("none") : names));
    }
    for (size_t k = 0; k < variables_.size(); k++) {
        std::string line = live_variable_line(*target_.vars(), variables_[k]);
        if (line == variable_lines_[k])
            continue;
        variable_lines_[k] = line;
        SendMessageA(vars_, LB_DELETESTRING, k, 0);
        SendMessageA(vars_, LB_INSERTSTRING, k, (LPARAM)line.c_str());
    }
    if (selected != (int)SendMessageA(vars_, LB_GETCURSEL, 0, 0)) {
        SendMessageA(vars_, LB_SETCURSEL, (WPARAM)selected, 0);
        variable_selected();
    }
}

const LiveVariable *LiveWindow::selected_variable() const
{
    int k = (int)SendMessageA(vars_, LB_GETCURSEL, 0, 0);
    return k >= 0 && k < (int)variables_.size() ? &variables_[(size_t)k] : nullptr;
}

/* The value box shows the chosen variable's value, ready to edit. */
void LiveWindow::variable_selected()
{
    const LiveVariable *var = selected_variable();
    std::string value = var && target_.vars() ? live_variable_value(*target_.vars(), *var) : "";
    SetWindowTextA(value_, value.c_str());
    EnableWindow(GetDlgItem(main_, ID_NULL), var && var->kind == VarKind::Text);
}

static std::string window_text(HWND hwnd)
{
    char text[512];
    int n = GetWindowTextA(hwnd, text, sizeof text);
    std::string s(text, n > 0 ? (size_t)n : 0);
    while (!s.empty() && std::isspace((unsigned char)s.back()))
        s.pop_back();
    while (!s.empty() && std::isspace((unsigned char)s.front()))
        s.erase(s.begin());
    return s;
}

/* Set (or Null, for a text) from the value box. */
void LiveWindow::set_selected(bool null_text)
{
    const LiveVariable *var = selected_variable();
    if (!var) {
        note("live: choose a variable in the list first");
        return;
    }
    if (null_text && var->kind != VarKind::Text)
        return;
    LiveVariable chosen = *var;
    std::string typed = window_text(value_);
    attempt("set " + chosen.name, [&] {
        if (null_text)
            target_.set_null(chosen);
        else
            target_.set_variable(chosen, typed);
    });
    refresh_variables();
}

void LiveWindow::nudge_selected(double steps)
{
    const LiveVariable *var = selected_variable();
    if (!var)
        return;
    LiveVariable chosen = *var;
    attempt("live: " + chosen.name, [&] { target_.nudge(chosen, steps); });
    refresh_variables();
    variable_selected();
}

void LiveWindow::select_variable(int delta)
{
    if (variables_.empty())
        return;
    int k = (int)SendMessageA(vars_, LB_GETCURSEL, 0, 0) + delta;
    k = k < 0 ? 0 : k >= (int)variables_.size() ? (int)variables_.size() - 1 : k;
    SendMessageA(vars_, LB_SETCURSEL, (WPARAM)k, 0);
    variable_selected();
}

/* Every trace line but the per-update element changes
** ("update 12: 3 arm_lamp: value 1"), which would drown the rest. */
static bool is_element_change(const std::string &line)
{
    if (line.rfind("update ", 0) != 0)
        return false;
    size_t colon = line.find(": ");
    return colon != std::string::npos && colon + 2 < line.size() && std::isdigit((unsigned char)line[colon + 2]);
}

void LiveWindow::trace_line(const std::string &line)
{
    if (!events_ || quit_ || is_element_change(line) || line.rfind("live: view at", 0) == 0)
        return;
    if (SendMessageA(events_, LB_GETCOUNT, 0, 0) >= EVENT_LINES_KEPT)
        SendMessageA(events_, LB_DELETESTRING, 0, 0);
    int k = (int)SendMessageA(events_, LB_ADDSTRING, 0, (LPARAM)line.c_str());
    SendMessageA(events_, LB_SETTOPINDEX, (WPARAM)k, 0);
}
