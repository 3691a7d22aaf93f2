/* live_window_commands.cpp: what the live window's buttons and keys do:
** pause and step, the model engine, reset, scenarios and pictures, the
** variables' nudges, and the self-test's dump. */
#include "live/live_window.h"
#include "live/live_window_ids.h"

#include "base/host_text.h"

#include <algorithm>
#include <cmath>

#include <commdlg.h>

/* Keys of the window (not while typing in the value box); README lists them. */
static const struct {
    UINT key;
    int id;
} key_rows[] = {
    /* key        command */
    {VK_SPACE, ID_PAUSE        },
    {'S',      ID_STEP         },
    {'E',      ID_ENGINE       },
    {VK_PRIOR, ID_THROTTLE_UP  },
    {VK_NEXT,  ID_THROTTLE_DOWN},
    {'R',      ID_RESET        },
    {'O',      ID_LOAD         },
    {'P',      ID_SAVE         },
    {VK_LEFT,  ID_NUDGE_DOWN   },
    {VK_RIGHT, ID_NUDGE_UP     },
    {VK_UP,    ID_SELECT_UP    },
    {VK_DOWN,  ID_SELECT_DOWN  },
    {VK_F12,   ID_DUMP         },
};

/* ---------------------------------------------------------------------
** Commands
*/

/* Runs an action of the window; its failure goes to the events pane. */
void LiveWindow::attempt(const std::string &what, const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        note(what + ": " + e.what());
    }
}

/* A message of the window's own, traced (and so shown in the events pane). */
void LiveWindow::note(const std::string &text)
{
    target_.say(text);
}

void LiveWindow::command(int id)
{
    double throttle = target_.engine_throttle();
    switch (id) {
    case ID_PAUSE:
        paused_ = !paused_;
        note(paused_ ? "live: paused" : "live: running");
        break;
    case ID_STEP:
        if (!paused_) {
            paused_ = true;
            note("live: paused");
        } else {
            step_ = true;
        }
        break;
    case ID_ENGINE:
        attempt("engine", [&] { target_.engine(std::isnan(throttle) ? "on" : "off"); });
        break;
    case ID_THROTTLE_UP:
    case ID_THROTTLE_DOWN:
        if (std::isnan(throttle))
            note("live: the engine is off (E or Engine on starts it)");
        else
            attempt("engine", [&] {
                target_.engine("throttle " +
                               host_number(std::clamp(throttle + (id == ID_THROTTLE_UP ? 5.0 : -5.0), 0.0, 100.0)));
            });
        break;
    case ID_RESET:
        reset_wanted_ = true;
        break;
    case ID_LOAD:
        load_scenario();
        break;
    case ID_SAVE:
        save_picture();
        break;
    case ID_SET:
    case ID_NULL:
        set_selected(id == ID_NULL);
        break;
    case ID_NUDGE_UP:
    case ID_NUDGE_DOWN:
        nudge_selected((id == ID_NUDGE_UP ? 1.0 : -1.0) * (GetKeyState(VK_SHIFT) < 0 ? 10.0 : 1.0));
        break;
    case ID_SELECT_UP:
    case ID_SELECT_DOWN:
        select_variable(id == ID_SELECT_UP ? -1 : 1);
        break;
    case ID_DUMP:
        if (!options_.dump_prefix.empty())
            selftest_dump();
        break;
    default:
        break;
    }
    refresh_buttons();
}

/* A key of key_rows, unless the value box has the focus (Enter there
** sets the value, Escape leaves the box; both give the keys back to the
** window). */
bool LiveWindow::key_command(const MSG &msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    if (GetFocus() == value_) {
        if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)
            return false;
        if (msg.wParam == VK_RETURN)
            command(ID_SET);
        SetFocus(main_);
        return true;
    }
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    for (const auto &row : key_rows) {
        if (row.key == msg.wParam) {
            command(row.id);
            return true;
        }
    }
    return false;
}

/* The wheel over the view or the variables nudges the chosen variable. */
bool LiveWindow::wheel_command(const MSG &msg)
{
    if (msg.message != WM_MOUSEWHEEL)
        return false;
    POINT at = {(short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)};
    HWND under = WindowFromPoint(at);
    if (under != view_ && under != vars_)
        return false;
    double notches = (double)(short)HIWORD(msg.wParam) / WHEEL_DELTA;
    nudge_selected(notches * ((LOWORD(msg.wParam) & MK_SHIFT) ? 10.0 : 1.0));
    return true;
}

void LiveWindow::refresh_buttons()
{
    if (quit_)
        return;
    double throttle = target_.engine_throttle();
    SetWindowTextA(GetDlgItem(main_, ID_PAUSE), paused_ ? "Run" : "Pause");
    SetWindowTextA(GetDlgItem(main_, ID_ENGINE), std::isnan(throttle) ? "Engine on" : "Engine off");
    std::string text = std::isnan(throttle) ? "engine off" : "throttle " + host_number(throttle) + " %";
    SetWindowTextA(throttle_text_, text.c_str());
}

/* A file name from the open or save dialog, or "" when cancelled. */
static std::string file_dialog(HWND owner, bool save, const char *filter, const char *initial)
{
    char path[MAX_PATH] = {};
    lstrcpynA(path, initial, sizeof path);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    return ok ? path : "";
}

void LiveWindow::load_scenario()
{
    std::string path = file_dialog(main_, false, "Scenarios (*.txt)\0*.txt\0All files\0*.*\0", "");
    if (path.empty())
        return;
    try {
        next_script_ = std::make_unique<Script>(target_.parse_script(path));
    } catch (const std::exception &e) {
        note(std::string("live: ") + e.what());
    }
}

void LiveWindow::save_picture()
{
    std::string initial = options_.out_dir.empty() ? "gauge.png" : options_.out_dir + "\\gauge.png";
    std::string path = file_dialog(main_, true, "PNG pictures (*.png)\0*.png\0", initial.c_str());
    if (path.empty())
        return;
    try {
        target_.save_picture(path);
    } catch (const std::exception &e) {
        note(std::string("live: ") + e.what());
    }
}
