/* panel_command.cpp: panelhost panel, the preview of a panel.cfg.
**
**   panelhost panel PANEL.CFG [--window N|--all] [--gauges DIR] [--out DIR]
**                   [--scale N] [--updates N]
**
** Loads the gauges of the window (the cfg's first window unless --window
** N or --all), runs them as the simulator would (query, install,
** initialize, N updates, one unless --updates; kill at the end) and
** writes one PNG per window, STEM_windowNN.png, and the page STEM.html
** (STEM: the cfg's file name without its extension) under --out (default
** the current folder).  --scale enlarges the pictures by a whole factor.
** Standard output lists each gauge line with its box and state.
** Exit status: 0 every gauge drawn, 1 some placeholders (or a background
** that could not be read), 2 bad usage, a cfg that cannot be read or one
** without the window asked for.
*/
#include "panelhost/panelhost_commands.h"

#include "panel/panel_page.h"
#include "panel/panel_view.h"
#include "report/file_bytes.h"

#include <charconv>
#include <iostream>

namespace {
struct PanelArgs {
    std::string cfg, gauges, out = ".";
    int window = -1; /* -1: the first window */
    bool all = false;
    int scale = 1, updates = 1;
};
}

static int usage(const std::string &why)
{
    std::cerr << "panelhost panel: " << why << "\n"
              << "usage: panelhost panel PANEL.CFG [--window N|--all] [--gauges DIR] [--out DIR] [--scale N] "
                 "[--updates N]\n";
    return 2;
}

static bool whole(const std::string &text, int low, int high, int *out)
{
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    *out = v;
    return true;
}

/* Fills a from the arguments; returns the fault, or "". */
static std::string parse_args(const PanelhostArgs &args, PanelArgs &a)
{
    for (size_t k = 0; k < args.size(); k++) {
        const std::string &o = args[k];
        bool has_value = k + 1 < args.size();
        if (o == "--all") {
            a.all = true;
        } else if (o == "--window" && has_value) {
            if (!whole(args[++k], 0, 999, &a.window))
                return "--window wants a window number, not '" + args[k] + "'";
        } else if (o == "--scale" && has_value) {
            if (!whole(args[++k], 1, 16, &a.scale))
                return "--scale wants a whole number from 1 to 16, not '" + args[k] + "'";
        } else if (o == "--updates" && has_value) {
            if (!whole(args[++k], 1, 1000000, &a.updates))
                return "--updates wants a whole number from 1 on, not '" + args[k] + "'";
        } else if ((o == "--gauges" || o == "--out") && has_value) {
            (o == "--gauges" ? a.gauges : a.out) = args[++k];
        } else if (o.size() > 1 && o[0] == '-') {
            return "unknown option or missing value: " + o;
        } else if (a.cfg.empty()) {
            a.cfg = o;
        } else {
            return "more than one cfg file: " + o;
        }
    }
    if (a.cfg.empty())
        return "no cfg file";
    if (a.all && a.window >= 0)
        return "--window and --all exclude each other";
    return "";
}

static std::string file_stem(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

static void print_window(const PanelWindowView &w)
{
    const PanelWindowCfg &c = *w.cfg;
    std::cout << "[" << c.section << "]" << (c.title.empty() ? "" : " " + c.title) << ": "
              << w.background.width << " x " << w.background.height << " px"
              << (c.file.empty() ? ", no background" : ", background " + c.file) << "\n";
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
        char number[8];
        std::snprintf(number, sizeof number, "%02d", w.cfg->number);
        std::string file = stem + "_window" + number + ".png";
        write_whole_file(a.out + "/" + file, png_file_bytes(image_scaled(view.picture(w), a.scale)));
        pictures.push_back({&w, file, a.scale});
        std::cout << "wrote " << a.out << "/" << file << "\n";
    }
    write_whole_file(a.out + "/" + stem + ".html", panel_page_html(cfg, view, pictures));
    std::cout << "wrote " << a.out << "/" << stem << ".html\n";
    return 0;
}

int panelhost_panel_command(const PanelhostArgs &args)
{
    PanelArgs a;
    std::string fault = parse_args(args, a);
    if (!fault.empty())
        return usage(fault);
    PanelCfg cfg;
    try {
        cfg = read_panel_cfg(a.cfg);
    } catch (const std::exception &e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    if (cfg.windows.empty()) {
        std::cerr << a.cfg << ": no [WindowNN] section\n";
        return 2;
    }
    int first = cfg.windows[0].number;
    if (a.window >= 0 && !cfg.window(a.window)) {
        std::cerr << a.cfg << ": no [Window" << (a.window < 10 ? "0" : "") << a.window << "] section\n";
        return 2;
    }
    for (const std::string &p : cfg.problems)
        std::cout << p << "\n";
    for (const PanelCfgIgnored &i : cfg.ignored)
        std::cout << cfg.path << ":" << i.line << ": not used (" << i.reason << "): " << i.text << "\n";

    PanelOptions options;
    options.gauge_dirs = a.gauges.empty() ? default_gauge_dirs(a.cfg) : std::vector<std::string>{a.gauges};
    PanelView view(cfg, a.all ? std::vector<int>{} : std::vector<int>{a.window >= 0 ? a.window : first}, options);
    view.start();
    for (int k = 0; k < a.updates; k++)
        view.update();
    for (const PanelWindowView &w : view.windows())
        print_window(w);
    try {
        write_outputs(a, cfg, view);
    } catch (const std::exception &e) {
        std::cerr << e.what() << "\n";
        view.kill();
        return 2;
    }
    view.kill();
    bool background_missing = false;
    for (const PanelWindowView &w : view.windows())
        background_missing |= !w.background_problem.empty();
    return view.placeholder_count() > 0 || background_missing ? 1 : 0;
}
