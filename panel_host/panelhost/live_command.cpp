/* live_command.cpp: panelhost live, which flies a gauge or a panel
** window in a window of its own (its options: the command table,
** panelhost_main.cpp).
**
** A module is looked up as `run` looks up a script's module; a panel's
** modules as `panelhost panel` looks them up.  The gauges start as the
** simulator starts them and show in the live window (live/live_window.h)
** until it is closed; a scenario given with --script plays in it, --speed
** N times faster than real time.  Each --set VAR=VALUE sets a variable as
** a script's `set VAR VALUE` does, before the gauges' first routine (and
** before the scenario).  The trace goes to standard output.
** Exit status: 0 when the window was closed, 2 for bad usage (a bad
** --set), a scenario that does not parse, a module, cfg or window that cannot be started, or
** no display to open the window on.
*/
#include "panelhost/panelhost_commands.h"

#include "live/live_panel.h"
#include "live/live_session.h"
#include "live/live_trace.h"
#include "live/live_window.h"
#include "script/command_line_set.h"

#include <cctype>
#include <iostream>
#include <memory>

struct LiveArgs {
    std::string module, script, build_dir, out_dir, dump_prefix, gauges;
    int window = -1; /* a panel's window; -1: its first */
    int zoom = 0;    /* 0: the largest up to 2 that fits the screen */
    int speed = 1;
    std::vector<std::string> sets; /* --set, in order given: read once the modules' names are */
};

/* A panel.cfg, told by its extension (any case), else a module. */
static bool is_panel_cfg(const std::string &path)
{
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char &c : tail)
        c = (char)std::tolower((unsigned char)c);
    return tail == ".cfg";
}

static LiveArgs live_args(const CommandLine &line)
{
    LiveArgs a;
    if (line.operands().empty())
        throw line.usage_error("which module or panel.cfg?");
    if (line.operands().size() > 1)
        throw line.usage_error("one module only (" + line.operands()[0] + " and " + line.operands()[1] + ")");
    a.module = line.operands()[0];
    a.script = line.text("--script");
    a.build_dir = line.text("--build-dir");
    a.out_dir = line.text("--out");
    a.dump_prefix = line.text("--selftest-dump");
    a.gauges = line.text("--gauges");
    a.window = line.given("--window") ? (int)line.whole("--window", 0) : -1;
    a.zoom = (int)line.whole("--zoom", 0);
    a.speed = (int)line.whole("--speed", 1);
    a.sets = line.texts("--set");
    if (!is_panel_cfg(a.module) && (a.window >= 0 || !a.gauges.empty()))
        throw line.usage_error("--window and --gauges are for a panel.cfg");
    if (is_panel_cfg(a.module) && !a.build_dir.empty())
        throw line.usage_error("--build-dir is for a module; a panel's modules come from --gauges");
    return a;
}

/* The steps of the --set texts; throws ScriptError for a bad one. */
static std::vector<ScriptStep> command_line_sets(const std::vector<std::string> &texts)
{
    std::vector<ScriptStep> steps;
    for (const std::string &text : texts)
        steps.push_back(parse_command_line_set(text));
    return steps;
}

/* The gauge or the panel window, started, and the scenario read; throws
** like their start. */
static std::unique_ptr<LiveTarget> start_target(const LiveArgs &a, std::ostream &trace, Script *script)
{
    ScriptOptions options;
    options.output_dir = a.out_dir;
    std::unique_ptr<LiveSession> live;
    if (is_panel_cfg(a.module)) {
        std::vector<std::string> dirs;
        if (!a.gauges.empty())
            dirs.push_back(a.gauges);
        auto panel = std::make_unique<LivePanel>(trace, a.module, a.window, dirs, options);
        if (!a.script.empty())
            *script = panel->parse_script(a.script); /* checked whole before any gauge starts */
        panel->set_first_sets(command_line_sets(a.sets));
        panel->start();
        live = std::move(panel);
    } else {
        options.search_dirs = panelhost_module_folders(a.build_dir);
        read_script_module_catalogue(a.module, options); /* for the scenario's names */
        live = std::make_unique<LiveSession>(trace, options);
        if (!a.script.empty())
            *script = live->parse_script(a.script);
        live->set_first_sets(command_line_sets(a.sets));
        live->start(a.module);
    }
    return live;
}

int panelhost_live_command(const CommandLine &line)
{
    panelhost_read_vars(line);
    LiveArgs a = live_args(line);
    LiveTraceBuffer buffer(std::cout);
    std::ostream trace(&buffer);
    std::unique_ptr<LiveTarget> target;
    Script script;
    try {
        target = start_target(a, trace, &script);
    } catch (...) {
        rethrow_as(EXIT_USAGE);
    }
    LiveWindowOptions window_options{a.zoom ? a.zoom : 2, a.zoom == 0, a.speed, a.dump_prefix, a.out_dir};
    try {
        LiveWindow window(*target, window_options);
        buffer.set_listener([&window](const std::string &line) { window.trace_line(line); });
        int status = window.run(a.script.empty() ? nullptr : &script);
        buffer.set_listener(nullptr);
        return status;
    } catch (...) {
        buffer.set_listener(nullptr);
        target->finish(); /* the gauges were started: their kill is due */
        rethrow_as(EXIT_USAGE);
    }
}
