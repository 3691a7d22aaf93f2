/* panel_script.h: a panel window flown by a scenario script
** (panelhost panel --script).
**
** PanelScriptWindow hands a ScriptRun the gauges of one window of a
** PanelView: they share its variable store, so `set` reaches all of
** them; `update` updates each; `gauge NAME` (a line key such as gauge03,
** module!gauge, or the gauge's own name) directs clicks, in that gauge's
** pixels, and element references at one gauge; `gauge` alone goes back to
** the window, where a click is in window pixels and goes to the gauge
** drawn on top there, and `png` draws the window.
**
**     PanelScriptWindow window(view, view.windows()[0]);
**     run.fly_panel(window);
*/
#ifndef PANEL_SCRIPT_H
#define PANEL_SCRIPT_H

#include "panel/panel_view.h"
#include "script/script.h"

class PanelScriptWindow : public ScriptPanel {
public:
    PanelScriptWindow(PanelView &view, PanelWindowView &window) : view_(view), window_(window) {}

    std::vector<std::pair<std::string, GaugeSession *>> gauges() override;
    GaugeSession &gauge_named(const std::string &name) override;
    std::string click_window(int x, int y) override;
    RenderImage window_picture() override;

private:
    PanelView &view_;
    PanelWindowView &window_;
};

/* Runs the steps of --set (script/command_line_set.h) on the view's one
** variable store, before any gauge routine has run; each is said on
** trace.  A view with no gauge has nothing to set.  Throws HostError. */
void run_panel_sets(PanelView &view, const std::vector<ScriptStep> &sets, std::ostream &trace);

/* Adds `gauge [NAME]` to a script's commands. */
void add_panel_script_commands(ScriptCommands &commands);

#endif
