/* live_command.cpp: panelhost live, which flies a gauge in a window.
**
**   panelhost live MODULE.gau [--script SCENARIO] [--speed N] [--zoom N]
**                  [--build-dir DIR] [--out DIR] [--selftest-dump PREFIX]
**
** Loads the module (looked up as `run` looks up a script's module), starts
** the gauge as the simulator does and shows it in the live window
** (live/live_window.h) until the window is closed; a scenario given with
** --script plays in the window, --speed N times faster than real time.
** The trace goes to standard output.  Exit status: 0 when the window was
** closed, 2 for bad usage, a scenario that does not parse, a module that
** cannot be started, or no display to open the window on.
*/
#include "panelhost/panelhost_commands.h"

#include "live/live_trace.h"
#include "live/live_window.h"

#include <cstdlib>
#include <iostream>

#define MAX_ZOOM 16
#define MAX_SPEED 1000

struct LiveArgs {
    std::string module, script, build_dir, out_dir, dump_prefix;
    int zoom = 2;
    int speed = 1;
};

static int usage(const std::string &why)
{
    std::cerr << "panelhost live: " << why << "\nusage: panelhost live "
              << "MODULE.gau [--script SCENARIO] [--speed N] [--zoom N] [--build-dir DIR] [--out DIR]\n";
    return 2;
}

/* A whole number from low to high, else -1. */
static int whole_number(const std::string &text, int low, int high)
{
    char *end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && n >= low && n <= high ? (int)n : -1;
}

/* Fills a; returns "" or what is wrong. */
static std::string parse_live_args(const PanelhostArgs &args, LiveArgs &a)
{
    for (size_t k = 0; k < args.size(); k++) {
        const std::string &w = args[k];
        bool has_value = k + 1 < args.size();
        if (w == "--zoom" || w == "--speed") {
            int high = w == "--zoom" ? MAX_ZOOM : MAX_SPEED;
            int n = has_value ? whole_number(args[k + 1], 1, high) : -1;
            if (n < 0)
                return w + " takes a whole number from 1 to " + std::to_string(high);
            (w == "--zoom" ? a.zoom : a.speed) = n;
            k++;
        } else if (w == "--script" || w == "--build-dir" || w == "--out" || w == "--selftest-dump") {
            if (!has_value)
                return w + " needs a value";
            (w == "--script" ? a.script : w == "--build-dir" ? a.build_dir : w == "--out" ? a.out_dir : a.dump_prefix) =
                args[++k];
        } else if (w.size() > 1 && w[0] == '-') {
            return "unknown option " + w;
        } else if (a.module.empty()) {
            a.module = w;
        } else {
            return "one module only (" + a.module + " and " + w + ")";
        }
    }
    return a.module.empty() ? "which module?" : "";
}

int panelhost_live_command(const PanelhostArgs &args)
{
    LiveArgs a;
    std::string wrong = parse_live_args(args, a);
    if (!wrong.empty())
        return usage(wrong);
    ScriptOptions options;
    options.output_dir = a.out_dir;
    if (!a.build_dir.empty())
        options.search_dirs.push_back(a.build_dir);
    if (const char *env = std::getenv("GAUGE_BUILD_DIR"))
        options.search_dirs.push_back(env);
    options.search_dirs.push_back(panelhost_exe_directory());

    LiveTraceBuffer buffer(std::cout);
    std::ostream trace(&buffer);
    LiveSession session(trace, options);
    Script script;
    try {
        if (!a.script.empty())
            script = session.parse_script(a.script);
        session.start(a.module);
    } catch (const std::exception &e) {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return 2;
    }
    LiveWindowOptions window_options{a.zoom, a.speed, a.dump_prefix, a.out_dir};
    try {
        LiveWindow window(session, window_options);
        buffer.set_listener([&window](const std::string &line) { window.trace_line(line); });
        int status = window.run(a.script.empty() ? nullptr : &script);
        buffer.set_listener(nullptr);
        return status;
    } catch (const std::exception &e) {
        buffer.set_listener(nullptr);
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return 2;
    }
}
