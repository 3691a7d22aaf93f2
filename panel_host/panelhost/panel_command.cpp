/* panel_command.cpp: panelhost panel, the preview of a panel.cfg (its
** options: the command table, panelhost_main.cpp).
**
** Loads the gauges of the window (the cfg's first window unless --window
** N or --all), runs them as the simulator would (query, install,
** initialize, N updates, one unless --updates; kill at the end), with
** modules from the --gauges folders (each may be given several times,
** searched in order; default: default_gauge_dirs in module_set.h), and
** writes one PNG per window, STEM_windowNN.png, and the page STEM.html
** (STEM: the cfg's file name without its extension) under --out (default
** the current folder).  --scale enlarges the pictures by a whole factor.
** --script flies the window with a scenario script in place of the
** updates (panel_script.h): its png and frame steps draw the window, and
** its failures keep run's exit statuses.
** A gauge that faults (an access violation, ...) in a preview without a
** script is shown as a placeholder with the fault as its reason: the
** preview runs in a child process, again without each faulting gauge.
** --smooth off draws turned and scaled bitmaps, and gauges shown at
** another size, unfiltered (nearest pixel).  Each --set VAR=VALUE sets a
** variable as a script's `set VAR VALUE` does, before the gauges' first
** routine (and before a --script).  Standard output names the cfg once,
** then lists its problems, what it does not use, and each gauge line with
** its box and state.
** Exit status: 0 every gauge drawn, 1 some placeholders, gauges off their
** window, a background that could not be read or problems in the cfg, 2 bad usage (a bad
** --set), a cfg that cannot be read, is past a bound or lacks the window
** asked for (or, with --script, a script whose outputs name the command's
** own picture or page), 5 a picture or the page could not be written.
** Each file has its name only once complete.
*/
#include "panelhost/panelhost_commands.h"

#include "panelhost/panel_fault_retry.h"

#include "base/exit_status.h"
#include "base/host_paths.h"
#include "base/output_file.h"
#include "panel/panel_page.h"
#include "panel/panel_script.h"
#include "panel/panel_view.h"
#include "render/panel_render.h"
#include "report/report_commands.h"
#include "script/command_line_set.h"
#include "script/script.h"

#include <iostream>

namespace {
struct PanelArgs {
    std::string cfg, out, script;
    std::vector<std::string> gauges; /* --gauges, in order given */
    std::vector<std::string> sets;   /* --set, in order given: read once the modules' names are */
    int window = -1;                 /* -1: the first window */
    bool all = false;
    int scale = 1, updates = 1;
};
} // namespace

static PanelArgs panel_args(const CommandLine &line)
{
    PanelArgs a;
    if (line.operands().empty())
        throw line.usage_error("no cfg file");
    if (line.operands().size() > 1)
        throw line.usage_error("more than one cfg file: " + line.operands()[1]);
    a.cfg = line.operands()[0];
    a.out = line.text("--out", ".");
    a.script = line.text("--script");
    a.gauges = line.texts("--gauges");
    a.sets = line.texts("--set");
    a.window = line.given("--window") ? (int)line.whole("--window", 0) : -1;
    a.all = line.given("--all");
    a.scale = (int)line.whole("--scale", 1);
    a.updates = (int)line.whole("--updates", 1);
    if (line.given("--smooth"))
        set_render_smoothing(line.text("--smooth") == "on");
    if (a.all && a.window >= 0)
        throw line.usage_error("--window and --all exclude each other");
    if (!a.script.empty() && a.all)
        throw line.usage_error("--script flies one window: give --window N, not --all");
    if (!a.script.empty() && line.given("--updates"))
        throw line.usage_error("--script and --updates exclude each other: the script's updates are the run's");
    return a;
}

/* The largest side of a picture the command writes. */
#define MAX_PICTURE_SIDE 16384

static std::string file_stem(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

static std::string window_picture_name(const std::string &stem, int window)
{
    char number[8];
    std::snprintf(number, sizeof number, "%02d", window);
    return stem + "_window" + number + ".png";
}

/* 0x00RRGGBB as the cfg writes it: "R,G,B". */
static std::string color_text(uint32_t c)
{
    return std::to_string(c >> 16 & 0xFF) + "," + std::to_string(c >> 8 & 0xFF) + "," + std::to_string(c & 0xFF);
}

static void print_window(const PanelWindowView &w)
{
    const PanelWindowCfg &c = *w.cfg;
    std::cout << "[" << c.section << "]" << (c.title.empty() ? "" : " " + c.title) << ": " << w.background.width
              << " x " << w.background.height << " px"
              << (!c.file.empty()      ? ", background " + c.file
                  : c.background_color ? ", ground of Background_color " + color_text(*c.background_color)
                                       : ", no background")
              << "\n";
    if (!w.background_problem.empty())
        std::cout << "  " << w.background_problem << "\n";
    for (const PanelPlacement &p : w.placements)
        std::cout << "  " << placement_summary(w, p) << "\n";
}

static int write_outputs(const PanelArgs &a, const PanelCfg &cfg, PanelView &view)
{
    std::string stem = file_stem(a.cfg);
    std::vector<PanelPagePicture> pictures;
    for (const PanelWindowView &w : view.windows()) {
        std::string file = window_picture_name(stem, w.cfg->number);
        RenderImage picture = view.picture(w);
        if ((long long)picture.width * a.scale > MAX_PICTURE_SIDE ||
            (long long)picture.height * a.scale > MAX_PICTURE_SIDE)
            throw HostError("--scale " + std::to_string(a.scale) + ": [" + w.cfg->section + "] would be over " +
                                std::to_string(MAX_PICTURE_SIDE) + " pixels a side",
                            EXIT_USAGE);
        write_whole_file(a.out + "/" + file, png_file_bytes(image_scaled(picture, a.scale)));
        pictures.push_back({&w, file, a.scale});
        std::cout << "wrote " << a.out << "/" << file << "\n";
    }
    write_whole_file(a.out + "/" + stem + ".html", panel_page_html(cfg, view, pictures));
    std::cout << "wrote " << a.out << "/" << stem << ".html\n";
    return EXIT_DONE;
}

/* The script of --script, checked whole, the command's own picture of
** the window and page among its outputs; throws its errors. */
static Script read_panel_script(const std::string &path, const std::string &stem, int window)
{
    ScriptCommands commands = builtin_script_commands();
    add_report_commands(commands);
    add_panel_script_commands(commands);
    ScriptParser parser(commands);
    std::string picture = window_picture_name(stem, window), page = stem + ".html";
    parser.claim_output(picture, "panelhost panel's picture of the window, " + picture + ",");
    parser.claim_output(page, "panelhost panel's page, " + page + ",");
    Script script = parser.parse_file(path);
    if (script.steps.empty())
        throw HostError(shown_path(path) + ": the script has no commands; nothing was done");
    return script;
}

/* Flies the window with the script; 0 done, 1 a step failed. */
static int fly_window(const Script &script, const PanelArgs &a, PanelView &view)
{
    ScriptOptions options;
    options.output_dir = a.out;
    /* The window outlives the run, whose end may still ask it for gauges. */
    PanelScriptWindow window(view, view.windows().at(0));
    ScriptRun run(std::cout, options);
    return run_to_end(run, [&] {
        run.fly_panel(window);
        run_script(script, run);
    });
}

/* The cfg, with its problems and unused lines listed; throws for one
** that cannot be used. */
static PanelCfg read_cfg(const PanelArgs &a)
{
    PanelCfg cfg = read_panel_cfg(a.cfg);
    if (!cfg.fatal.empty())
        throw HostError(cfg.fatal, EXIT_USAGE);
    if (cfg.windows.empty())
        throw HostError(shown_path(a.cfg) + ": no [WindowNN] section", EXIT_USAGE);
    if (a.window >= 0 && !cfg.window(a.window))
        throw HostError(shown_path(a.cfg) + ": no [Window" + (a.window < 10 ? "0" : "") + std::to_string(a.window) +
                            "] section",
                        EXIT_USAGE);
    std::cout << "cfg " << shown_path(cfg.path) << "\n";
    for (const std::string &p : cfg.problems)
        std::cout << p << "\n";
    if (cfg.problems_beyond)
        std::cout << cfg.name << ": and " << cfg.problems_beyond << " more problems\n";
    for (const PanelCfgIgnored &i : cfg.ignored)
        std::cout << cfg.name << ":" << i.line << ": " << ignored_text(i) << ": " << i.reason << "\n";
    if (cfg.ignored_beyond)
        std::cout << cfg.name << ": and " << cfg.ignored_beyond << " more lines not used\n";
    return cfg;
}

int panelhost_panel_command(const CommandLine &line)
{
    panelhost_read_vars(line);
    PanelArgs a = panel_args(line);
    if (a.script.empty() && !is_preview_child())
        return preview_in_children();
    PanelCfg cfg = read_cfg(a);
    PanelOptions options;
    options.gauge_dirs = a.gauges.empty() ? default_gauge_dirs(a.cfg) : a.gauges;
    options.faulted = faulted_from_environment();
    int window = a.window >= 0 ? a.window : cfg.windows[0].number;
    PanelView view(cfg, a.all ? std::vector<int>{} : std::vector<int>{window}, options);
    /* Read once the modules are, so that it can use their catalogues' names. */
    Script script;
    try {
        if (!a.script.empty())
            script = read_panel_script(a.script, file_stem(a.cfg), window);
        std::vector<ScriptStep> sets;
        for (const std::string &text : a.sets)
            sets.push_back(parse_command_line_set(text));
        run_panel_sets(view, sets, std::cout);
    } catch (...) {
        rethrow_as(EXIT_USAGE);
    }
    view.start();
    int script_status = 0;
    if (!a.script.empty())
        script_status = fly_window(script, a, view);
    else
        for (int k = 0; k < a.updates; k++)
            view.update();
    for (const PanelWindowView &w : view.windows())
        print_window(w);
    try {
        write_outputs(a, cfg, view);
    } catch (...) {
        view.kill();
        throw;
    }
    view.kill();
    bool background_missing = false;
    for (const PanelWindowView &w : view.windows())
        background_missing |= !w.background_problem.empty();
    if (script_status)
        return script_status;
    bool findings =
        view.placeholder_count() > 0 || view.outside_count() > 0 || background_missing || !cfg.problems.empty();
    return findings ? EXIT_FINDINGS : EXIT_DONE;
}
