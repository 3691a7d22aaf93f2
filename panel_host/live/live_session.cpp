/* live_session.cpp: the gauge the live window flies (live_session.h). */
#include "live/live_session.h"
#include "live/live_probe.h"

#include "base/host_text.h"
#include "base/output_file.h"
#include "panel/panel_script.h"
#include "render/panel_render.h"
#include "report/report_commands.h"
#include "report/run_parts.h"
#include "script/command_line_set.h"

#include <cmath>

// Turns the live window's actions into lines of the scenario language and runs them on one
// ScriptRun. Clicks, variable edits, engine changes and the install and kill routines go through
// command(), which parses a single line with the same command table that parse_script() uses for
// whole scenarios. The queries (picture, cursor, probe, variables) read the run's session directly
// and return an empty value while no module is loaded. start() comes first, because it loads the
// module that the rest depends on.
static ScriptCommands all_commands(bool panel_commands)
{
    ScriptCommands commands = builtin_script_commands();
    add_report_commands(commands);
    if (panel_commands)
        add_panel_script_commands(commands);
    return commands;
}

LiveSession::LiveSession(std::ostream &trace, ScriptOptions options, bool panel_commands)
    : commands_(all_commands(panel_commands)), run_(trace, std::move(options))
{
}

std::string LiveSession::title()
{
    return run_.loaded() ? run_.session().gauge()->name : "no gauge";
}

/* The window's part of the run: after each update, last (script_run.h). */
static constexpr RunSlot WINDOW_SLOT{"live window", RUN_PACES + 1};

// Adapts a plain callback to the run's output parts, so updates made by a playing scenario reach
// the window as well as those from update().
class ListenerPart : public RunOutput {
public:
    explicit ListenerPart(std::function<void()> listener) : listener_(std::move(listener)) {}
    void after_update(ScriptRun &) override { listener_(); }

private:
    std::function<void()> listener_;
};

void LiveSession::set_update_listener(std::function<void()> listener)
{
    // An empty listener is passed as a null part, since a ListenerPart holding an empty function
    // would throw at the next update.
    run_.set_part(WINDOW_SLOT, listener ? std::make_unique<ListenerPart>(std::move(listener)) : nullptr);
}

void LiveSession::start(const std::string &module)
{
    run_.load(module);
    // The sets need the variable store, which exists only once a module is loaded, and must
    // precede the query so that the gauge's first routine already sees them. Taking them empties
    // the list, so a second start does not repeat them.
    run_command_line_sets(take_first_sets(), run_);
    command("query");
    command("install");
    command("initialize");
}

bool LiveSession::flying()
{
    return run_.loaded() && run_.session().elements().installed();
}

void LiveSession::reset()
{
    // The kill is skipped when nothing is installed, so a reset also works after an earlier kill.
    // The module stays loaded, hence no load or query here.
    if (flying())
        command("kill");
    command("install");
    command("initialize");
}

void LiveSession::update()
{
    run_.update();
}

void LiveSession::finish()
{
    if (flying())
        command("kill");
}

RenderImage LiveSession::picture()
{
    if (!run_.loaded() || run_.session().elements().elements().empty())
        return RenderImage();
    return current_picture(run_);
}

void LiveSession::command(const std::string &line)
{
    try {
        ScriptParser parser(commands_);
        // The name "window" stands in for a file name in the parser's messages; the next handler
        // relies on it.
        run_script(parser.parse_text("window", line + "\n"), run_);
    } catch (const ScriptError &e) {
        /* The message without the "window:1: " of a one-line script. */
        std::string text = e.what();
        // The prefix is 10 characters long, so "window:1: bad number" becomes "bad number". A
        // message that starts otherwise is passed on whole.
        throw HostError(text.rfind("window:1: ", 0) == 0 ? text.substr(10) : text);
    }
}

void LiveSession::click(int x, int y)
{
    command("click " + std::to_string(x) + " " + std::to_string(y));
}

void LiveSession::set_variable(const LiveVariable &var, const std::string &typed)
{
    command(live_set_line(var, typed));
}

void LiveSession::set_null(const LiveVariable &var)
{
    command(live_null_line(var));
}

void LiveSession::nudge(const LiveVariable &var, double steps)
{
    std::string line = live_nudge_line(run_.session().vars(), var, steps);
    // An empty line is the sign that the variable holds text, which has no step to move by.
    if (line.empty())
        throw HostError(var.name + " is a text: type one, or Null");
    command(line);
}

void LiveSession::engine(const std::string &what)
{
    command("engine " + what);
}

static const MouseRect *area_of(ScriptRun &run, int x, int y, int *row)
{
    if (!run.loaded())
        return nullptr;
    MouseRects &mouse = run.session().mouse();
    // Null covers both a gauge without registered mouse areas and a point outside them; row is
    // meaningful only with a non-null result.
    return mouse.registered() ? mouse.area_at(x, y, row) : nullptr;
}

int32_t LiveSession::cursor_at(int x, int y)
{
    int row = 0;
    const MouseRect *area = area_of(run_, x, y, &row);
    return area ? area->cursor : -1;
}

std::string LiveSession::area_text(int x, int y)
{
    int row = 0;
    const MouseRect *a = area_of(run_, x, y, &row);
    if (!a)
        return "";
    return "area " + std::to_string(row) + " (" + std::to_string(a->box_x) + "," + std::to_string(a->box_y) + " " +
           std::to_string(a->box_w) + "x" + std::to_string(a->box_h) + ", cursor " + std::to_string(a->cursor) + ")";
}

std::string LiveSession::probe(int x, int y)
{
    std::string text = "element at " + std::to_string(x) + "," + std::to_string(y) + ": ";
    if (!run_.loaded() || run_.session().elements().elements().empty()) {
        text += "nothing installed";
    } else {
        ElementProbe probe = probe_elements(run_.session().elements(), x, y);
        // Hidden elements are appended even when none is drawn at the point, so "none drawn here"
        // may still be followed by some.
        text += probe.shown ? describe_element(*probe.shown, run_.element_name(*probe.shown)) : "none drawn here";
        for (const HostElement *e : probe.hidden)
            text += "; hidden here: " + describe_element(*e, run_.element_name(*e));
    }
    say(text);
    return text;
}

std::vector<LiveVariable> LiveSession::variables()
{
    return run_.loaded() ? live_variables_read(run_.session()) : std::vector<LiveVariable>();
}

double LiveSession::engine_throttle()
{
    EngineOutput *engine = engine_of(run_);
    // NaN stands for "off" because 0 is a valid throttle; the window tests it with isnan to choose
    // between "on" and "off".
    return engine ? engine->model().throttle() : std::nan("");
}

Script LiveSession::parse_script(const std::string &path)
{
    ScriptParser parser(commands_);
    return parser.parse_file(path);
}

void LiveSession::play(const Script &script)
{
    say("live: playing " + script.file);
    // Only std::exception is caught. A LiveInterrupt is not one, so it passes through to the
    // window and leaves neither a "done" nor a "stopped" line.
    try {
        run_script(script, run_);
        say("live: " + script.file + " done");
    } catch (const std::exception &e) {
        say("live: " + script.file + " stopped: " + e.what());
    }
}

void LiveSession::save_picture(const std::string &path)
{
    RenderImage img = picture();
    // Tested before the file is written, so a gauge with nothing installed leaves no file behind.
    if (img.width <= 0)
        throw HostError("nothing to draw: the gauge has not installed its elements");
    write_whole_file(path, png_file_bytes(img));
    say("png " + path + " (" + std::to_string(img.width) + "x" + std::to_string(img.height) + ") after update " +
        std::to_string(run_.session().update_number()));
}
