/* live_session.h: the gauge that the live window flies, without the window.
**
** A LiveSession owns a ScriptRun (script.h), so that the window's updates,
** clicks and edits and a scenario played in it act on one and the same
** session and trace: the window's own actions are traced in the words of
** the script commands that would do the same ("click 39,20: ...",
** "set heading = 90").  A scenario's `module` line loads the module it
** names, which the window then shows.
**
**     LiveSession live(trace, options);
**     live.start("qorvand.gau");      // load, query, install, initialize
**     live.update();                  // one update of the simulator's 18 a second
**     RenderImage img = live.picture();
*/
#ifndef PANEL_HOST_LIVE_SESSION_H
#define PANEL_HOST_LIVE_SESSION_H

#include "live/live_probe.h"
#include "live/live_variables.h"
#include "render/render_scene.h"
#include "script/script.h"

#include <ostream>
#include <string>

class LiveSession {
public:
    LiveSession(std::ostream &trace, ScriptOptions options);

    ScriptRun &run() { return run_; }
    /* One trace line, without its line end. */
    void say(const std::string &line) { run_.say(line); }

    /* The simulator's start of a gauge: load, query, install, initialize. */
    void start(const std::string &module);
    /* Kill (when installed) and a new life: install, initialize. */
    void reset();
    /* True while the gauge is installed and not killed: it can be updated. */
    bool flying();
    /* One update (routine, generate, draw) with the run's observers. */
    void update();
    /* At the end: kill when installed, as the simulator does at unload. */
    void finish();

    /* The picture of the current state, as `png` writes it; 0 x 0 when the
    ** gauge has nothing installed. */
    RenderImage picture();

    /* Runs one line of the scenario language as a script would, e.g. the
    ** window's "click 39 20" or "set heading double 90"; throws HostError
    ** with the parser's or the command's message. */
    void command(const std::string &line);

    /* The click area's cursor code at a point; -1 outside every area. */
    int32_t cursor_at(int x, int y);
    /* The area at a point as text ("area 2 (28,5 22x30), cursor 1"), or "". */
    std::string area_text(int x, int y);
    /* Traces and returns what lies under a point (live_probe.h). */
    std::string probe(int x, int y);

    /* The variables the gauge reads; empty before a module is loaded. */
    std::vector<LiveVariable> variables();
    const VariableStore &vars() { return run_.session().vars(); }

    /* The model engine (engine_model.h); NaN while it is off. */
    double engine_throttle();

    /* A scenario: parse (throws ScriptError with every faulty line) and play. */
    Script parse_script(const std::string &path);
    void play(const Script &script); /* a failure is traced, not thrown */

    /* Writes the current picture as a PNG file; throws HostError. */
    void save_picture(const std::string &path);

private:
    ScriptCommands commands_;
    ScriptRun run_;
};

#endif
