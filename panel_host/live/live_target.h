/* live_target.h: what the live window flies: one gauge (LiveSession,
** live_session.h) or a window of a panel.cfg (LivePanel, live_panel.h).
**
** Points are pixels of the target's picture: the gauge's own pixels, or
** the panel window's.  Every action is traced, in the words of the
** scenario commands where there is one ("click 39,20: ...", "set heading
** = 90"); a failing action throws HostError, and the window shows why.
*/
#ifndef PANEL_HOST_LIVE_TARGET_H
#define PANEL_HOST_LIVE_TARGET_H

#include "live/live_variables.h"
#include "render/render_scene.h"
#include "script/script.h"

#include <functional>
#include <string>
#include <vector>

class LiveTarget {
public:
    virtual ~LiveTarget() = default;

    /* One trace line, without its line end. */
    virtual void say(const std::string &line) = 0;
    virtual std::string title() = 0;

    /* Called after every update, the window's pacing. */
    virtual void set_update_listener(std::function<void()> listener) = 0;
    virtual bool flying() = 0; /* installed: updates can run */
    virtual void update() = 0; /* one update of every gauge */
    virtual void reset() = 0;  /* kill and a new life: install, initialize */
    virtual void finish() = 0; /* kill what is installed */

    /* The picture of the current state; 0 x 0 when nothing is installed. */
    virtual RenderImage picture() = 0;
    virtual void save_picture(const std::string &path) = 0;

    virtual void click(int x, int y) = 0;
    virtual int32_t cursor_at(int x, int y) = 0;     /* -1 outside every click area */
    virtual std::string area_text(int x, int y) = 0; /* "" outside every click area */
    virtual std::string probe(int x, int y) = 0;     /* traced, and returned */

    virtual std::vector<LiveVariable> variables() = 0;
    virtual const VariableStore *vars() = 0; /* null before a module is loaded */
    virtual void set_variable(const LiveVariable &var, const std::string &typed) = 0;
    virtual void set_null(const LiveVariable &var) = 0;
    virtual void nudge(const LiveVariable &var, double steps) = 0;

    /* The model engine: "on", "off" or "throttle P"; NaN while it is off. */
    virtual void engine(const std::string &what) = 0;
    virtual double engine_throttle() = 0;

    /* Scenarios: parse (throws ScriptError) and play (a failure is traced). */
    virtual Script parse_script(const std::string &path) = 0;
    virtual void play(const Script &script) = 0;
};

#endif
