/* live_panel.cpp: a panel window flown live (live_panel.h). */
#include "live/live_panel.h"
#include "live/live_probe.h"

#include "base/host_text.h"
#include "render/panel_render.h"

// Flies one window of a panel.cfg by joining a PanelView, which holds the gauges, to the script
// run inherited from LiveSession. The constructor checks the cfg and builds a view of just one
// window, which is why window() can take the front one. start() then brings the gauges up and
// hands the window to the run. Pointer queries go through gauge_at, which turns window pixels into
// a gauge and a pixel inside it.
LivePanel::LivePanel(std::ostream &trace, const std::string &cfg_path, int window, std::vector<std::string> gauge_dirs,
                     ScriptOptions options)
    : LiveSession(trace, std::move(options), true), cfg_(read_panel_cfg(cfg_path)), trace_(trace)
{
    if (!cfg_.fatal.empty())
        throw HostError(cfg_.fatal);
    if (cfg_.windows.empty())
        throw HostError(cfg_path + ": no [WindowNN] section");
    // Without a requested number the first section in the file is taken, whatever its number: if
    // that is 3, window 3 is flown. The message below pads one digit, so 7 reads [Window07] and 12
    // reads [Window12].
    int number = window >= 0 ? window : cfg_.windows[0].number;
    if (!cfg_.window(number))
        throw HostError(cfg_path + ": no [Window" + std::string(number < 10 ? "0" : "") + std::to_string(number) +
                        "] section");
    PanelOptions panel_options;
    panel_options.gauge_dirs = gauge_dirs.empty() ? default_gauge_dirs(cfg_path) : std::move(gauge_dirs);
    view_ = std::make_unique<PanelView>(cfg_, std::vector<int>{number}, panel_options);
    script_window_ = std::make_unique<PanelScriptWindow>(*view_, view_->windows().front());
}

// The run is a member of the base class, so by itself it would be destroyed only after view_.
LivePanel::~LivePanel()
{
    run().finish(); /* the run's parts end before the gauges they read */
}

std::string LivePanel::title()
{
    const PanelWindowCfg *w = window().cfg;
    return cfg_.path + " [" + w->section + "]" + (w->title.empty() ? "" : " " + w->title);
}

void LivePanel::start()
{
    // Taking the sets empties the list, so when reset() comes through here again they are not
    // applied a second time.
    run_panel_sets(*view_, take_first_sets(), trace_);
    view_->start();
    run().fly_panel(*script_window_);
    say("panel " + title() + ":");
    for (const PanelPlacement &p : window().placements) {
        std::string line = "  " + p.line->key + " " + p.line->reference() + ": ";
        if (p.drawn())
            line += "at " + std::to_string(p.box.x) + "," + std::to_string(p.box.y) + " " +
                    std::to_string(p.box.width) + "x" + std::to_string(p.box.height);
        else
            line += "not shown: " + p.problem();
        say(line);
    }
}

// One started gauge without a problem is enough; a gauge that failed does not ground the others.
bool LivePanel::flying()
{
    for (auto &in : view_->instruments())
        if (in->started && in->problem.empty())
            return true;
    return false;
}

void LivePanel::reset()
{
    view_->kill();
    start();
}

void LivePanel::finish()
{
    if (flying())
        say("kill");
    view_->kill();
}

RenderImage LivePanel::picture()
{
    return view_->picture(window());
}

/* ---------------------------------------------------------------------
** Pointer
*/
const PanelPlacement *LivePanel::gauge_at(int x, int y, int *gx, int *gy)
{
    return view_->placement_at(window(), x, y, gx, gy);
}

int32_t LivePanel::cursor_at(int x, int y)
{
    int gx = 0, gy = 0, row = 0;
    const PanelPlacement *p = gauge_at(x, y, &gx, &gy);
    // No gauge at the point, no registered areas and no area hit all pass down as null and end as
    // -1.
    MouseRects *mouse = p ? &p->instrument->session->mouse() : nullptr;
    const MouseRect *area = mouse && mouse->registered() ? mouse->area_at(gx, gy, &row) : nullptr;
    return area ? area->cursor : -1;
}

std::string LivePanel::area_text(int x, int y)
{
    int gx = 0, gy = 0;
    const PanelPlacement *p = gauge_at(x, y, &gx, &gy);
    if (!p)
        return "";
    // cursor_at maps from window pixels itself, so it gets x and y; gx and gy would be mapped
    // twice.
    int32_t code = cursor_at(x, y);
    return p->line->reference() + " pixel " + std::to_string(gx) + "," + std::to_string(gy) +
           (code >= 0 ? ", cursor " + std::to_string(code) : "");
}

std::string LivePanel::probe(int x, int y)
{
    int gx = 0, gy = 0;
    const PanelPlacement *p = gauge_at(x, y, &gx, &gy);
    std::string text = "element at " + std::to_string(x) + "," + std::to_string(y) + ": ";
    if (!p) {
        text += "no gauge there";
    } else {
        // Element positions are relative to the gauge, so the probe takes the gauge pixel, while
        // the text names both points.
        ElementProbe probe = probe_elements(p->instrument->session->elements(), gx, gy);
        text += p->line->reference() + " pixel " + std::to_string(gx) + "," + std::to_string(gy) + ", " +
                (probe.shown ? describe_element(*probe.shown, probe.shown->name) : "none drawn here");
        for (const HostElement *e : probe.hidden)
            text += "; hidden here: " + describe_element(*e, e->name);
    }
    say(text);
    return text;
}

/* ---------------------------------------------------------------------
** Variables: those of every shown gauge, on the panel's one store
*/
std::vector<LiveVariable> LivePanel::variables()
{
    std::vector<LiveVariable> all;
    for (auto &in : view_->instruments()) {
        if (!in->problem.empty())
            continue;
        // Variables are told apart by token, and the first gauge to list one supplies the entry:
        // two gauges that read 0x51 give one row. The order is therefore that of the instruments.
        for (const LiveVariable &v : live_variables_read(*in->session)) {
            bool known = false;
            for (const LiveVariable &a : all)
                known = known || a.token == v.token;
            if (!known)
                all.push_back(v);
        }
    }
    return all;
}
