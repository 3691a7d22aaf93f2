/* live_command.cpp: panelhost live, which flies a gauge or a panel
** window in a window of its own.
**
**   panelhost live MODULE.gau [--build-dir DIR]             COMMON
**   panelhost live PANEL.CFG [--window N] [--gauges DIR]    COMMON
**   COMMON: [--script SCENARIO] [--speed N] [--zoom N] [--out DIR] [--selftest-dump PREFIX]
**           [--set VAR=VALUE]...
**
** A module is looked up as `run` looks up a script's module; a panel's
** modules as `panelhost panel` looks them up.  The gauges start as the
** simulator starts them and show in the live window (live/live_window.h)
** until it is closed; a scenario given with --script plays in it, --speed
** N times faster than real time.  Each --set VAR=VALUE sets a variable as
** a script's `set VAR VALUE` does, before the gauges' first routine (and
** before the scenario).  The trace goes to standard output.
** Exit status: 0 when the window was closed, 2 for bad usage (a bad --set), a scenario
** that does not parse, a module, cfg or window that cannot be started, or
** no display to open the window on.
*/
#include "panelhost/panelhost_commands.h"

#include "live/live_panel.h"
#include "live/live_session.h"
#include "live/live_trace.h"
#include "live/live_window.h"
#include "script/command_line_set.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <memory>

#define MAX_ZOOM  16
#define MAX_SPEED 1000

struct LiveArgs {
    std::string module, script, build_dir, out_dir, dump_prefix, gauges;
    int window = -1; /* a panel's window; -1: its first */
    int zoom = 0;    /* 0: the largest up to 2 that fits the screen */
    int speed = 1;
    std::vector<std::string> sets; /* --set, in order given: read once the modules' names are */
};

static int usage(const std::string &why)
{
    std::cerr << "panelhost live: " << why << "\nusage: panelhost live "
              << "(MODULE.gau [--build-dir DIR] | PANEL.CFG [--window N] [--gauges DIR])\n"
              << "                      [--script SCENARIO] [--speed N] [--zoom N] [--out DIR] [--set VAR=VALUE]...\n";
    return EXIT_USAGE;
}

/* A whole number from low to high, else -1. */
static int whole_number(const std::string &text, int low, int high)
{
    char *end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && n >= low && n <= high ? (int)n : -1;
}

/* A panel.cfg, told by its extension (any case), else a module. */
static bool is_panel_cfg(const std::string &path)
{
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char &c : tail)
        c = (char)std::tolower((unsigned char)c);
    return tail == ".cfg";
}

/* Fills a; returns "" or what is wrong. */
static std::string parse_live_args(const PanelhostArgs &args, LiveArgs &a)
{
    for (size_t k = 0; k < args.size(); k++) {
        const std::string &w = args[k];
        bool has_value = k + 1 < args.size();
        if (w == "--zoom" || w == "--speed" || w == "--window") {
            int low = w == "--window" ? 0 : 1;
            int high = w == "--zoom" ? MAX_ZOOM : w == "--speed" ? MAX_SPEED : 99;
            int n = has_value ? whole_number(args[k + 1], low, high) : -1;
            if (n < 0)
                return w + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            (w == "--zoom" ? a.zoom : w == "--speed" ? a.speed : a.window) = n;
            k++;
        } else if (w == "--set") {
            if (!has_value)
                return w + " needs a value";
            a.sets.push_back(args[++k]);
        } else if (w == "--script" || w == "--build-dir" || w == "--out" || w == "--selftest-dump" || w == "--gauges") {
            if (!has_value)
                return w + " needs a value";
            std::string &value = w == "--script"      ? a.script
                                 : w == "--build-dir" ? a.build_dir
                                 : w == "--out"       ? a.out_dir
                                 : w == "--gauges"    ? a.gauges
                                                      : a.dump_prefix;
            value = args[++k];
        } else if (w.size() > 1 && w[0] == '-') {
            return "unknown option " + w + panelhost_option_hint("live", w);
        } else if (a.module.empty()) {
            a.module = w;
        } else {
            return "one module only (" + a.module + " and " + w + ")";
        }
    }
    if (a.module.empty())
        return "which module or panel.cfg?";
    if (!is_panel_cfg(a.module) && (a.window >= 0 || !a.gauges.empty()))
        return "--window and --gauges are for a panel.cfg";
    return "";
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
        if (!a.build_dir.empty())
            options.search_dirs.push_back(a.build_dir);
        if (const char *env = std::getenv("GAUGE_BUILD_DIR"))
            options.search_dirs.push_back(env);
        options.search_dirs.push_back(panelhost_exe_directory());
        read_script_module_catalogue(a.module, options); /* for the scenario's names */
        live = std::make_unique<LiveSession>(trace, options);
        if (!a.script.empty())
            *script = live->parse_script(a.script);
        live->set_first_sets(command_line_sets(a.sets));
        live->start(a.module);
    }
    return live;
}

int panelhost_live_command(const PanelhostArgs &given)
{
    PanelhostArgs args = given;
    if (!panelhost_take_vars("live", args))
        return EXIT_USAGE;
    LiveArgs a;
    std::string wrong = parse_live_args(args, a);
    if (!wrong.empty())
        return usage(wrong);
    LiveTraceBuffer buffer(std::cout);
    std::ostream trace(&buffer);
    std::unique_ptr<LiveTarget> target;
    Script script;
    try {
        target = start_target(a, trace, &script);
    } catch (const std::exception &e) {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return EXIT_USAGE;
    }
    LiveWindowOptions window_options{a.zoom ? a.zoom : 2, a.zoom == 0, a.speed, a.dump_prefix, a.out_dir};
    try {
        LiveWindow window(*target, window_options);
        buffer.set_listener([&window](const std::string &line) { window.trace_line(line); });
        int status = window.run(a.script.empty() ? nullptr : &script);
        buffer.set_listener(nullptr);
        return status;
    } catch (const std::exception &e) {
        buffer.set_listener(nullptr);
        target->finish(); /* the gauges were started: their kill is due */
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return EXIT_USAGE;
    }
}
