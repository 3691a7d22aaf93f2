/* live_window.cpp: the live window's frame: creation and layout of its
** controls, its messages and the pacing of updates (live_window.h).  The
** commands of its buttons and keys are in live_window_commands.cpp, the
** view and the panes in live_window_view.cpp and live_window_panes.cpp.
*/
#include "live/live_window.h"
#include "live/live_window_ids.h"

#include <algorithm>

/* ---------------------------------------------------------------------
** Buttons
*/

/* The buttons under the view, left to right. */
static const struct {
    int id;
    const char *label;
} button_rows[] = {
    /* id              label */
    {ID_PAUSE,         "Pause"           },
    {ID_STEP,          "Step"            },
    {ID_ENGINE,        "Engine on"       },
    {ID_THROTTLE_DOWN, "Throttle -5"     },
    {ID_THROTTLE_UP,   "Throttle +5"     },
    {ID_RESET,         "Reset"           },
    {ID_LOAD,          "Load scenario..."},
    {ID_SAVE,          "Save picture..." },
};

// Pixel sizes shared by layout() and the VIEW_CHROME macros; view_room() is right only while both
// add up the same parts.
#define MARGIN     8
#define SIDE_WIDTH 300
#define BUTTON_W   104
#define BUTTON_H   26
#define ROW_H      22
#define EVENTS_H   150

/* ---------------------------------------------------------------------
** Window procedures: to the one LiveWindow of the process
*/
static LiveWindow *the_window = nullptr;

// Windows passes no object to the procedure, so it goes through the_window; while that is null,
// messages get the default handling.
static LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return the_window ? the_window->main_message(hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}

static LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return the_window ? the_window->view_message(hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}

LiveWindow::LiveWindow(LiveTarget &target, LiveWindowOptions options) : target_(target), options_(std::move(options))
{
    // Must be set before create(), because CreateWindowExA already sends messages to main_proc
    // before it returns.
    the_window = this;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // Performance counts per update: a counter of 10,000,000 a second gives 555,555.
    tick_ = f.QuadPart / LIVE_UPDATES_PER_SECOND;
}

// main_ is already null if the user closed the window. Otherwise DestroyWindow sends WM_DESTROY
// straight back through main_proc, so the_window is cleared last.
LiveWindow::~LiveWindow()
{
    if (main_ && IsWindow(main_))
        DestroyWindow(main_);
    if (font_)
        DeleteObject(font_);
    the_window = nullptr;
}

// Position and size are placeholders until layout() moves the control. For a child window the menu
// argument carries its id, which WM_COMMAND reports and GetDlgItem looks up.
static HWND child(HWND parent, const char *cls, const char *text, DWORD style, int id, HFONT font)
{
    HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent, (HMENU)(INT_PTR)id,
                             GetModuleHandleA(nullptr), nullptr);
    SendMessageA(h, WM_SETFONT, (WPARAM)font, TRUE);
    return h;
}

void LiveWindow::create()
{
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA main_class = {};
    main_class.lpfnWndProc = main_proc;
    main_class.hInstance = inst;
    main_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class brush given as a system colour must be the colour's index plus one.
    main_class.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    main_class.lpszClassName = "PanelhostLive";
    WNDCLASSA view_class = main_class;
    view_class.lpfnWndProc = view_proc;
    view_class.hCursor = nullptr; /* set on every move: WM_SETCURSOR */
    view_class.hbrBackground = nullptr;
    view_class.lpszClassName = "PanelhostLiveView";
    RegisterClassA(&main_class);
    RegisterClassA(&view_class);

    std::string title = "panelhost live: " + target_.title();
    main_ = CreateWindowExA(0, "PanelhostLive", title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                            40, 40, 800, 600, nullptr, nullptr, inst, nullptr);
    // run() calls create() outside its try block, so this error leaves run() instead of pausing
    // the session.
    if (!main_)
        throw HostError("live: cannot open a window (under Wine, is DISPLAY set to a running X display?)");
    font_ = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    view_ = child(main_, "PanelhostLiveView", "", 0, ID_VIEW, font_);
    child(main_, "STATIC", "Variables the gauge reads (wheel, Left/Right: nudge)", 0, ID_VARS_LABEL, font_);
    vars_ = child(main_, "LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, ID_VARS, font_);
    value_ = child(main_, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, ID_VALUE, font_);
    child(main_, "BUTTON", "Set", BS_PUSHBUTTON, ID_SET, font_);
    child(main_, "BUTTON", "Null", BS_PUSHBUTTON, ID_NULL, font_);
    for (const auto &row : button_rows)
        buttons_.push_back(child(main_, "BUTTON", row.label, BS_PUSHBUTTON, row.id, font_));
    throttle_text_ = child(main_, "STATIC", "", 0, ID_THROTTLE_TEXT, font_);
    status_ = child(main_, "STATIC", "Ctrl or Shift + click: the element under the pointer", SS_LEFTNOWORDWRAP,
                    ID_STATUS, font_);
    events_ = child(main_, "LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, ID_EVENTS, font_);
    // main_ is created without WS_VISIBLE, so the first picture is drawn before the window
    // appears.
    draw();
    ShowWindow(main_, SW_SHOW);
    SetForegroundWindow(main_);
    // With the focus on the frame, not the value box, key_command() takes keys as commands.
    SetFocus(main_);
}

/* The window's chrome around the view: what is left of the screen's work
** area for the view beside the variables pane and above the buttons. */
#define VIEW_CHROME_W (MARGIN + MARGIN + SIDE_WIDTH + MARGIN)
// 8 + 8 + 26 + 26 + 150 + 8 = 226 pixels; the bare 26 is the status line with its gaps, the same
// 26 that layout() adds to reach events_y. The width above comes to 324.
#define VIEW_CHROME_H (MARGIN + MARGIN + BUTTON_H + 26 + EVENTS_H + MARGIN)
#define MIN_VIEW_SIDE 64

SIZE LiveWindow::view_room() const
{
    // Stays in force if the system call below fails.
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame = {0, 0, 0, 0};
    // Adjusting an empty rectangle leaves just the thickness of borders and caption. Before main_
    // exists, a general overlapped style stands in for its own.
    AdjustWindowRect(&frame, main_ ? (DWORD)GetWindowLongA(main_, GWL_STYLE) : WS_OVERLAPPEDWINDOW, FALSE);
    LONG w = (work.right - work.left) - (frame.right - frame.left) - VIEW_CHROME_W;
    LONG h = (work.bottom - work.top) - (frame.bottom - frame.top) - VIEW_CHROME_H;
    return {std::max(w, (LONG)MIN_VIEW_SIDE), std::max(h, (LONG)MIN_VIEW_SIDE)};
}

// With room for 1590 x 782, a 400 x 300 picture gets zoom 2 (800 x 600), a 400 x 400 one zoom 1
// since 800 exceeds 782. 1 is also the answer when even that does not fit; layout() then scrolls.
int LiveWindow::fitting_zoom(int width, int height) const
{
    SIZE room = view_room();
    for (int zoom = 2; zoom > 1; zoom--)
        if ((long)width * zoom <= room.cx && (long)height * zoom <= room.cy)
            return zoom;
    return 1;
}

/* Places every control for a view of frame_'s size (the part that fits
** the work area, with scroll bars over the rest) and sizes the window. */
void LiveWindow::layout()
{
    SIZE room = view_room();
    bool across = frame_.width > room.cx, down = frame_.height > room.cy;
    // At least 1, so that an empty frame_ still gives the view a valid size.
    view_w_ = across ? (int)room.cx : std::max(frame_.width, 1);
    view_h_ = down ? (int)room.cy : std::max(frame_.height, 1);
    // A frame 2000 wide in a view of 1590 scrolls from 0 to 410. The inner max keeps clamp's upper
    // bound from falling below 0 when the frame is empty.
    scroll_x_ = std::clamp(scroll_x_, 0, std::max(frame_.width - view_w_, 0));
    scroll_y_ = std::clamp(scroll_y_, 0, std::max(frame_.height - view_h_, 0));
    ShowScrollBar(view_, SB_HORZ, across);
    ShowScrollBar(view_, SB_VERT, down);
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        // Windows lets the thumb go to nMax - nPage + 1, here 1999 - 1590 + 1 = 410, the same
        // limit as the clamp above.
        info.nMax = (bar == SB_HORZ ? frame_.width : frame_.height) - 1;
        info.nPage = (UINT)(bar == SB_HORZ ? view_w_ : view_h_);
        info.nPos = bar == SB_HORZ ? scroll_x_ : scroll_y_;
        SetScrollInfo(view_, bar, &info, TRUE);
    }
    /* The view's outer size: its shown part and the bars beside it. */
    int vw = view_w_ + (down ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int vh = view_h_ + (across ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    int side_x = MARGIN + vw + MARGIN;
    int top_h = std::max(vh, 400); /* room for some 30 variables */
    MoveWindow(view_, MARGIN, MARGIN, vw, vh, TRUE);
    MoveWindow(GetDlgItem(main_, ID_VARS_LABEL), side_x, MARGIN, SIDE_WIDTH, 16, TRUE);
    // Label, gaps and value row take 48 pixels, so the value row ends level with top_h: a top_h of
    // 400 leaves the list 352.
    int list_h = top_h - 16 - 4 - ROW_H - 6;
    MoveWindow(vars_, side_x, MARGIN + 20, SIDE_WIDTH, list_h, TRUE);
    int value_y = MARGIN + 20 + list_h + 6;
    MoveWindow(value_, side_x, value_y, SIDE_WIDTH - 112, ROW_H, TRUE);
    MoveWindow(GetDlgItem(main_, ID_SET), side_x + SIDE_WIDTH - 106, value_y, 50, ROW_H, TRUE);
    MoveWindow(GetDlgItem(main_, ID_NULL), side_x + SIDE_WIDTH - 50, value_y, 50, ROW_H, TRUE);
    int y = MARGIN + top_h + MARGIN;
    int x = MARGIN;
    for (HWND b : buttons_) {
        MoveWindow(b, x, y, BUTTON_W, BUTTON_H, TRUE);
        x += BUTTON_W + 4;
    }
    MoveWindow(throttle_text_, x + 4, y + 6, 140, 16, TRUE);
    // The wider of the two rows decides. Eight buttons and the throttle text need 1022, so the
    // upper row takes over once vw exceeds 698.
    int width = std::max(side_x + SIDE_WIDTH + MARGIN, x + 150);
    MoveWindow(status_, MARGIN, y + BUTTON_H + 6, width - 2 * MARGIN, 16, TRUE);
    int events_y = y + BUTTON_H + 26;
    MoveWindow(events_, MARGIN, events_y, width - 2 * MARGIN, EVENTS_H, TRUE);
    RECT r = {0, 0, width, events_y + EVENTS_H + MARGIN};
    // Turns the client size into the outer size SetWindowPos wants; the window stays where the
    // user put it.
    AdjustWindowRect(&r, GetWindowLongA(main_, GWL_STYLE), FALSE);
    SetWindowPos(main_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);

    POINT view_at = {0, 0}, vars_at = {0, 0}, value_at = {0, 0};
    ClientToScreen(view_, &view_at);
    ClientToScreen(vars_, &vars_at);
    ClientToScreen(value_, &value_at);
    int row_h = (int)SendMessageA(vars_, LB_GETITEMHEIGHT, 0, 0);
    // trace_line() drops lines that begin with "live: view at", so the two texts must change
    // together.
    target_.say(
        "live: view at " + std::to_string(view_at.x) + "," + std::to_string(view_at.y) + " size " +
        std::to_string(view_w_) + "x" + std::to_string(view_h_) + " zoom " + std::to_string(options_.zoom) +
        "; variables at " + std::to_string(vars_at.x) + "," + std::to_string(vars_at.y) + " rows " +
        std::to_string(row_h) + "; value box at " + std::to_string(value_at.x) + "," + std::to_string(value_at.y) +
        (across || down ? "; scrolls over " + std::to_string(frame_.width) + "x" + std::to_string(frame_.height) : ""));
}

/* ---------------------------------------------------------------------
** Running and pacing
*/
int LiveWindow::run(const Script *script)
{
    create();
    // Set before anything plays, so that scripts and free flight alike are drawn and paced by
    // after_update().
    target_.set_update_listener([this] { after_update(); });
    if (script)
        next_script_ = std::make_unique<Script>(*script);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    next_tick_ = now.QuadPart + tick_;
    bool playing = false;
    // Each pass does one thing: a waiting script comes first, then a reset, then one update.
    // Commands just set flags or next_script_, and LiveInterrupt unwinds to this loop to act on
    // them.
    while (!quit_) {
        try {
            if (next_script_) {
                // Moving the script out empties next_script_; left in place, it would make
                // interrupt_wanted() true and cut off its own playing at the first wait.
                std::unique_ptr<Script> s = std::move(next_script_);
                playing = true;
                target_.play(*s);
                playing = false;
            } else if (reset_wanted_) {
                // Cleared first for the same reason: interrupt_wanted() reads it too.
                reset_wanted_ = false;
                note("live: reset (kill, install, initialize)");
                target_.reset();
                draw();
            } else if (target_.flying()) {
                target_.update();
            } else {
                // With no update there is no call of after_update(), so drawing, waiting and
                // holding are done here; without the wait the loop would spin.
                draw();
                wait_until_due();
                hold_while_paused();
            }
        } catch (const LiveInterrupt &) {
            // Closing or resetting during free flight ends an update without this message.
            if (playing)
                note("live: scenario interrupted");
            playing = false;
        } catch (const std::exception &e) {
            // A failure does not end run(): the window stays open and paused, and
            // refresh_buttons() makes the Pause button read "Run".
            paused_ = true;
            note(std::string(e.what()) + " (paused)");
            refresh_buttons();
        }
    }
    // By now quit_ is set, so an update heard during finish() would make wait_until_due() throw
    // outside the try block.
    target_.set_update_listener(nullptr);
    target_.finish();
    return 0;
}

/* The run's observer "window", after the report's and the engine's (the
** observers run in the order of their keys). */
void LiveWindow::after_update()
{
    // At speed 3 the first two updates return here and the third is drawn. While paused each
    // update is drawn, so a step shows at once.
    if (++updates_since_draw_ < options_.speed && !paused_)
        return;
    updates_since_draw_ = 0;
    draw();
    wait_until_due();
    hold_while_paused();
}

// Commands run from here, often in the middle of an update or a script, which is why reset and
// load are only recorded for run(). Keys and wheel are tried before dispatch, so Space pauses
// rather than pressing a focused button.
void LiveWindow::pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit_ = true;
            continue;
        }
        if (key_command(msg) || wheel_command(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

/* Handles messages until the next eighteenth of a second is due. */
void LiveWindow::wait_until_due()
{
    // Pumps at least once even when already late, so the window keeps answering when updates
    // overrun.
    for (;;) {
        pump();
        if (interrupt_wanted())
            throw LiveInterrupt();
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        LONGLONG left = next_tick_ - now.QuadPart;
        if (left <= 0)
            break;
        // Counts to milliseconds, rounded up so that a short rest does not become a wait of 0:
        // 277,777 counts left at 555,555 a tick give 27 + 1 = 28. Input ends the wait early, and
        // the loop then measures again.
        DWORD ms = (DWORD)(left * 1000 / (tick_ * LIVE_UPDATES_PER_SECOND)) + 1;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    }
    // Counted from the due time, not from now, so small delays do not add up. The restart below
    // comes when the wait ends more than five ticks, some 278 ms, after it was due.
    next_tick_ += tick_;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    /* Far behind (a dialog was open, the machine was busy): start afresh
    ** rather than run the missed updates at once. */
    if (now.QuadPart - next_tick_ > 4 * tick_)
        next_tick_ = now.QuadPart + tick_;
}

void LiveWindow::hold_while_paused()
{
    // A step lets one update through: step_ is cleared below while paused_ stays set, so the next
    // after_update() holds again.
    while (paused_ && !step_) {
        // The 100 ms limit makes the loop look at the flags again even without input.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        pump();
        if (interrupt_wanted())
            throw LiveInterrupt();
    }
    step_ = false;
}

LRESULT LiveWindow::main_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        // A list box reports only the user's own choices this way; code that sends LB_SETCURSEL
        // must call variable_selected() itself.
        if (LOWORD(wp) == ID_VARS && HIWORD(wp) == LBN_SELCHANGE)
            variable_selected();
        else if (HIWORD(wp) == BN_CLICKED)
            command(LOWORD(wp));
        if (HIWORD(wp) == BN_CLICKED)
            SetFocus(main_); /* the keys stay the window's, not the button's */
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // quit_ makes the next wait throw, or ends the loop in run(); the null main_ keeps the
        // destructor from destroying the window twice.
        quit_ = true;
        main_ = nullptr;
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}
