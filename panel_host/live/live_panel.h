/* live_panel.h: a window of a panel.cfg flown live (a LiveTarget for the
** live window): its gauges loaded and placed by the panel preview's
** PanelView (panel/panel_view.h), all reading one variable store, the
** picture composed as `panelhost panel` draws it.
**
** It is a LiveSession whose run flies the panel window (ScriptRun's
** fly_panel, panel/panel_script.h) instead of a module of its own, so the
** window's clicks, edits and engine, and a scenario played in it, are the
** lines of a panel's script: a click is in window pixels and goes to the
** gauge drawn on top there, at the gauge pixel under it; `set` reaches
** every gauge; the model engine answers the key events of all of them;
** `gauge NAME` directs a scenario's clicks at one gauge.
*/
#ifndef PANEL_HOST_LIVE_PANEL_H
#define PANEL_HOST_LIVE_PANEL_H

#include "live/live_session.h"
#include "panel/panel_script.h"
#include "panel/panel_view.h"

#include <memory>

class LivePanel : public LiveSession {
public:
    /* Reads the cfg and makes the view of window number `window` (-1: the
    ** first); throws HostError when the cfg cannot be read or has no such
    ** window.  gauge_dirs empty: the cfg's default folders. */
    LivePanel(std::ostream &trace, const std::string &cfg_path, int window, std::vector<std::string> gauge_dirs,
              ScriptOptions options);
    ~LivePanel() override;

    void start(); /* query, install, initialize every gauge; traces the placements */

    std::string title() override;
    bool flying() override;
    void reset() override;
    void finish() override;

    RenderImage picture() override;

    int32_t cursor_at(int x, int y) override;
    std::string area_text(int x, int y) override;
    std::string probe(int x, int y) override;

    std::vector<LiveVariable> variables() override;
    const VariableStore *vars() override { return &view_->vars(); }

private:
    PanelWindowView &window() { return view_->windows().front(); }
    const PanelPlacement *gauge_at(int x, int y, int *gx, int *gy);

    PanelCfg cfg_;
    std::ostream &trace_;
    std::unique_ptr<PanelView> view_;
    std::unique_ptr<PanelScriptWindow> script_window_;
};

#endif
