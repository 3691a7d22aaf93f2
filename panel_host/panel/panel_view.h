/* panel_view.h: the windows of a panel.cfg with their gauges loaded and
** running, and the picture of each window.
**
** PanelView runs the gauges as the simulator would: each module once
** (module_set.h), each gauge once per panel (a gauge placed twice is one
** gauge drawn at both places), all of them reading one variable store.
** start() calls query, install and initialize of every gauge, update()
** one update (update routine, generate, draw) of each, in the order of
** their first gauge lines; kill() ends them.  A gauge that cannot be
** shown (module missing, gauge name not in it, not a gauge module, a
** failure in one of its routines) and a malformed gauge line stay in the
** list as placeholders with their reason; the rest of the window is
** drawn all the same.  A drawn gauge whose box lies wholly or partly
** off its window says so (`outside`).  Backgrounds and grounds keep to
** PANEL_MAX_SIDE a side and PANEL_MAX_PIXELS together (panel_cfg.h).
**
**     PanelCfg cfg = read_panel_cfg(path);
**     PanelOptions options;
**     options.gauge_dirs = default_gauge_dirs(path);
**     PanelView view(cfg, {0}, options);   // window 0; {} for all
**     view.start();
**     view.update();
**     RenderImage picture = view.picture(view.windows()[0]);
**
** Placement and size: panel_layout.h.  The sessions' call logs, key
** events and mouse rectangles are each gauge's own (instrument->session).
*/
#ifndef PANEL_VIEW_H
#define PANEL_VIEW_H

#include "panel/module_set.h"
#include "panel/panel_cfg.h"
#include "panel/panel_layout.h"
#include "render/panel_render.h"
#include "services/gauge_session.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PanelOptions {
    std::vector<std::string> gauge_dirs; /* module folders, searched in order */
    /* Gauges (by the reference of their first line) that faulted in an
    ** earlier run of the same panel, with the fault: they are not run
    ** again but shown as placeholders with that reason. */
    std::vector<std::pair<std::string, std::string>> faulted;
};

/* One gauge of a module, running, drawn wherever the panel places it. */
struct PanelInstrument {
    std::string reference;   /* "velkaro!velkaro" as the first line wrote it */
    std::string module_path; /* the file loaded */
    std::unique_ptr<GaugeSession> session;
    PanelRenderer renderer;
    RenderImage picture;  /* as the last draw routine plotted it */
    std::string problem;  /* why it stopped; it is then a placeholder */
    bool started = false; /* install has run (kill is then due) */

    const char *name() const { return session->gauge()->name; }
    uint32_t size_mm() const { return session->gauge()->size_mm; }
};

/* One gauge line on its window. */
struct PanelPlacement {
    const PanelGaugeLine *line = nullptr;
    PanelInstrument *instrument = nullptr; /* null: nothing to run */
    std::string own_problem;               /* the line's or its module's */
    PanelBox box;
    bool placed = false; /* false: a line without x, y */
    std::string outside; /* "" when the box lies wholly on the window, else how far off */

    bool drawn() const { return instrument && instrument->problem.empty() && own_problem.empty(); }
    /* Drawn and wholly on the window: nothing to warn of. */
    bool drawn_whole() const { return drawn() && outside.empty(); }
    /* Why it is a placeholder, "" when drawn. */
    std::string problem() const { return !own_problem.empty() ? own_problem : instrument ? instrument->problem : ""; }
};

struct PanelWindowView {
    const PanelWindowCfg *cfg = nullptr;
    RenderImage background;         /* the ground the gauges are drawn on */
    std::string background_problem; /* "" when the file= bitmap was read */
    PanelUnits units;
    std::vector<PanelPlacement> placements; /* in the order of the lines */
};

class PanelView {
public:
    /* Windows numbered in `windows` ({} for all), gauges resolved and
    ** their sessions made; nothing of a gauge runs yet. */
    PanelView(const PanelCfg &cfg, const std::vector<int> &windows, const PanelOptions &options);
    ~PanelView();
    PanelView(const PanelView &) = delete;
    PanelView &operator=(const PanelView &) = delete;

    void start();  /* query, install, initialize; then the boxes */
    void update(); /* one update of each running gauge */
    void kill();   /* the kill routine of each started gauge, once */

    /* The window's picture: background, then each placement in order. */
    RenderImage picture(const PanelWindowView &w) const;

    /* The placement drawn on top at window pixel (x, y), with the gauge
    ** pixel there in *gx, *gy; null when no drawn gauge is there. */
    const PanelPlacement *placement_at(const PanelWindowView &w, int x, int y, int *gx, int *gy) const;

    std::vector<PanelWindowView> &windows() { return windows_; }
    const std::vector<PanelWindowView> &windows() const { return windows_; }
    std::vector<std::unique_ptr<PanelInstrument>> &instruments() { return instruments_; }
    const std::vector<std::unique_ptr<PanelInstrument>> &instruments() const { return instruments_; }
    VariableStore &vars() { return vars_; }
    ModuleSet &modules() { return modules_; }
    const ModuleSet &modules() const { return modules_; }
    /* Placements that are not drawn, over all windows. */
    int placeholder_count() const;
    /* Drawn placements lying wholly or partly outside their window. */
    int outside_count() const;

private:
    PanelInstrument *instrument_for(const PanelGaugeLine &line, std::string *problem);
    void place(PanelWindowView &w);
    void read_background(PanelWindowView &w);
    /* Takes width x height pixels of the panel's budget; false, with
    ** w.background_problem set, when they would pass it. */
    bool take_pixels(PanelWindowView &w, int width, int height);
    template <typename Call> void run_step(PanelInstrument &in, Call call);

    const PanelCfg &cfg_;
    PanelOptions options_;
    ModuleSet modules_;
    VariableStore vars_;
    std::vector<std::unique_ptr<PanelInstrument>> instruments_;
    std::vector<PanelWindowView> windows_;
    long long pixels_left_ = PANEL_MAX_PIXELS; /* of all windows' pictures */
};

/* Text for the placeholder of p: its line key and reference, and why. */
std::string placeholder_label(const PanelPlacement &p);

#endif
