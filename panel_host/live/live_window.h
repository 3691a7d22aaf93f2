/* live_window.h: the live window: a gauge flown at the simulator's 18
** updates a second, drawn by the host's renderer, enlarged by a whole
** factor, with its variables, controls and latest events beside it.
**
**     +---------------------------+--------------------------+
**     | gauge view (zoom x zoom   | variables the gauge reads |
**     | pixels per gauge pixel)   | [value      ] [Set][Null] |
**     +---------------------------+--------------------------+
**     | [Pause][Step][Engine][-5][+5][Reset][Load...][Save...]|
**     | status: pointer, area, element under a modifier click |
**     | latest key events, clicks and messages                |
**     +-------------------------------------------------------+
**
** It flies a LiveTarget (live_target.h): one gauge or a panel window.
** The target traces every action in the words of the scenario commands,
** so the trace on standard output reads like a script's; the window adds
** its layout in screen pixels ("live: view at ..."), which the tests use
** to aim their clicks.  run() returns when the window is closed.
**
** Pacing: updates run at 18 a second; with speed N, N updates run per
** eighteenth of a second and the view is drawn once after them.  A
** scenario plays through the same updates, so it is watched in real time
** (or N times faster); the window's messages are handled between updates.
*/
#ifndef PANEL_HOST_LIVE_WINDOW_H
#define PANEL_HOST_LIVE_WINDOW_H

#include "live/live_target.h"

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#define LIVE_UPDATES_PER_SECOND 18

struct LiveWindowOptions {
    int zoom = 2;
    /* Choose the zoom at the first picture: the largest whole zoom up to 2
    ** at which the window (view and panes) fits the screen's work area.
    ** A view too large for it even at zoom 1, or at any zoom given,
    ** scrolls: a gauge pixel stays zoom x zoom screen pixels. */
    bool fit_zoom = false;
    int speed = 1;
    std::string dump_prefix; /* --selftest-dump: F12 writes the comparison files */
    std::string out_dir;     /* where Save picture proposes its file */
};

/* Thrown out of an update to end it when the window wants the session
** for something else (close, reset, a new scenario).  Not a
** std::exception, so that no script step catches it. */
struct LiveInterrupt {};

class LiveWindow {
public:
    LiveWindow(LiveTarget &target, LiveWindowOptions options);
    ~LiveWindow();
    LiveWindow(const LiveWindow &) = delete;
    LiveWindow &operator=(const LiveWindow &) = delete;

    /* Opens the window, plays script (if not null), flies the gauge until
    ** the window is closed; returns the exit status, 0. */
    int run(const Script *script);

    /* A trace line for the events pane (LiveTraceBuffer's listener). */
    void trace_line(const std::string &line);

    LRESULT main_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT view_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

private:
    /* live_window.cpp: creation, layout, pacing; live_window_commands.cpp: commands */
    void create();
    void layout();
    SIZE view_room() const;
    int fitting_zoom(int width, int height) const;
    void after_update();
    void pump();
    void wait_until_due();
    void hold_while_paused();
    bool interrupt_wanted() const { return quit_ || reset_wanted_ || next_script_ != nullptr; }
    void command(int id);
    bool key_command(const MSG &msg);
    bool wheel_command(const MSG &msg);
    void attempt(const std::string &what, const std::function<void()> &action);
    void note(const std::string &text);
    void load_scenario();
    void save_picture();
    void refresh_buttons();

    /* live_window_view.cpp: the gauge view */
    void draw();
    void scroll(int bar, WPARAM wp);
    RenderImage visible_part(const RenderImage &frame) const;
    void view_mouse(UINT msg, WPARAM wp, LPARAM lp);
    bool view_cursor();
    void selftest_dump();

    /* live_window_panes.cpp: variables and events */
    void refresh_variables();
    void variable_selected();
    void set_selected(bool null_text);
    void nudge_selected(double steps);
    void select_variable(int delta);
    const LiveVariable *selected_variable() const;

    LiveTarget &target_;
    LiveWindowOptions options_;
    HWND main_ = nullptr, view_ = nullptr, vars_ = nullptr, value_ = nullptr, status_ = nullptr, events_ = nullptr,
         throttle_text_ = nullptr;
    std::vector<HWND> buttons_;
    HFONT font_ = nullptr;

    RenderImage frame_; /* the view's pixels: the picture enlarged */
    int picture_w_ = -1, picture_h_ = -1;
    bool zoom_chosen_ = false;
    int view_w_ = 0, view_h_ = 0;     /* the part of frame_ shown */
    int scroll_x_ = 0, scroll_y_ = 0; /* where that part starts */
    std::vector<LiveVariable> variables_;
    std::vector<std::string> variable_lines_;

    bool quit_ = false, paused_ = false, step_ = false, reset_wanted_ = false;
    std::unique_ptr<Script> next_script_;
    int updates_since_draw_ = 0;
    int dumps_ = 0;
    LONGLONG next_tick_ = 0, tick_ = 0; /* performance counter */
};

#endif
