/* live_session.h: one gauge flown live (a LiveTarget, live_target.h),
** without the window.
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

#include "live/live_target.h"

#include <ostream>
#include <string>

class LiveSession : public LiveTarget {
public:
    /* panel_commands: the scenario language has `gauge NAME` too (a panel's run). */
    LiveSession(std::ostream &trace, ScriptOptions options, bool panel_commands = false);

    ScriptRun &run() { return run_; }
    void say(const std::string &line) override { run_.say(line); }
    std::string title() override;
    void set_update_listener(std::function<void()> listener) override;

    /* Steps of --set (script/command_line_set.h), run once, after the
    ** load and before the first routine. */
    void set_first_sets(std::vector<ScriptStep> sets) { first_sets_ = std::move(sets); }

    /* The simulator's start of a gauge: load, query, install, initialize. */
    void start(const std::string &module);
    bool flying() override;
    void update() override;
    void reset() override;
    void finish() override;

    /* The picture as `png` writes it. */
    RenderImage picture() override;
    void save_picture(const std::string &path) override;

    /* Runs one line of the scenario language as a script would, e.g.
    ** "click 39 20" or "set heading double 90"; throws HostError with the
    ** parser's or the command's message. */
    void command(const std::string &line);

    void click(int x, int y) override;
    int32_t cursor_at(int x, int y) override;
    std::string area_text(int x, int y) override;
    std::string probe(int x, int y) override;

    std::vector<LiveVariable> variables() override;
    const VariableStore *vars() override { return run_.loaded() ? &run_.session().vars() : nullptr; }
    void set_variable(const LiveVariable &var, const std::string &typed) override;
    void set_null(const LiveVariable &var) override;
    void nudge(const LiveVariable &var, double steps) override;

    void engine(const std::string &what) override;
    double engine_throttle() override;

    Script parse_script(const std::string &path) override;
    void play(const Script &script) override;

protected:
    /* The --set steps not yet run; the first start takes them. */
    std::vector<ScriptStep> take_first_sets() { return std::exchange(first_sets_, {}); }

private:
    ScriptCommands commands_;
    ScriptRun run_;
    std::vector<ScriptStep> first_sets_;
};

#endif
