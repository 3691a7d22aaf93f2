/* live_panel.h: a window of a panel.cfg flown live (a LiveTarget for the
** live window): its gauges loaded and placed by the panel preview's
** PanelView (panel/panel_view.h), all reading one variable store, the
** picture composed as `panelhost panel` draws it.
**
** Points are window pixels: a click goes to the gauge drawn on top there,
** at the gauge pixel under it, through that gauge's mouse rectangles.  The
** variables are those every shown gauge reads; the model engine answers
** the key events of all of them.  Scenarios are for single gauges and are
** refused here.
*/
#ifndef PANEL_HOST_LIVE_PANEL_H
#define PANEL_HOST_LIVE_PANEL_H

#include "live/live_target.h"
#include "panel/panel_view.h"
#include "report/engine_model.h"

#include <map>
#include <memory>

class LivePanel : public LiveTarget {
public:
    /* Reads the cfg and makes the view of window number `window` (-1: the
    ** first); throws HostError when the cfg cannot be read or has no such
    ** window.  gauge_dirs empty: the cfg's default folders. */
    LivePanel(std::ostream &trace, const std::string &cfg_path, int window, std::vector<std::string> gauge_dirs);
    ~LivePanel() override;

    void start(); /* query, install, initialize every gauge; traces the placements */

    void say(const std::string &line) override { trace_ << line << "\n"; }
    std::string title() override;
    void set_update_listener(std::function<void()> listener) override { listener_ = std::move(listener); }
    bool flying() override;
    void update() override;
    void reset() override;
    void finish() override;

    RenderImage picture() override;
    void save_picture(const std::string &path) override;

    void click(int x, int y) override;
    int32_t cursor_at(int x, int y) override;
    std::string area_text(int x, int y) override;
    std::string probe(int x, int y) override;

    std::vector<LiveVariable> variables() override;
    const VariableStore *vars() override { return &view_->vars(); }
    void set_variable(const LiveVariable &var, const std::string &typed) override;
    void set_null(const LiveVariable &var) override;
    void nudge(const LiveVariable &var, double steps) override;

    void engine(const std::string &what) override;
    double engine_throttle() override;

    Script parse_script(const std::string &path) override;
    void play(const Script &script) override;

private:
    PanelWindowView &window() { return view_->windows().front(); }
    const PanelPlacement *gauge_at(int x, int y, int *gx, int *gy);
    void store(const std::string &set_line);
    void engine_after_update();
    void write_engine_torques();

    std::ostream &trace_;
    PanelCfg cfg_;
    std::unique_ptr<PanelView> view_;
    std::function<void()> listener_;
    std::unique_ptr<EngineModel> engine_;
    std::map<const GaugeSession *, size_t> keys_seen_; /* key events traced (and answered) */
    int updates_ = 0;
};

#endif
