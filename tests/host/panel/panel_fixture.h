/* panel_fixture.h: where the panel preview's tests find their modules and
** cfg files, and the single-gauge pictures they compare windows with. */
#ifndef PANEL_FIXTURE_H
#define PANEL_FIXTURE_H

#include "panel/panel_view.h"
#include "render/panel_render.h"
#include "services/gauge_session.h"

#include <cstdlib>
#include <string>
#include <vector>

inline std::string build_dir(void)
{
    const char *dir = std::getenv("GAUGE_BUILD_DIR");
    return dir ? dir : ".";
}

inline std::string cfg_file(const char *name)
{
    return std::string(PANEL_CFG_DIR) + "/" + name;
}

/* Our gauges' folder, then the fixture modules'. */
inline PanelOptions fixture_options(void)
{
    PanelOptions o;
    o.gauge_dirs = {build_dir(), PANEL_FIXTURE_DIR, PANEL_HOST_FIXTURE_DIR};
    return o;
}

/* The HSI's variables for a picture with something on it. */
inline void set_hsi_flight(VariableStore &vars)
{
    vars.set_double(0x2f3, 1.0); /* display power */
    vars.set_double(0x51, 0.7);  /* heading, radians */
    vars.set_double(0x31, 1.0);  /* nav signal */
}

/* What the single-gauge renderer draws for a module's first gauge after
** query, install, initialize and one update, on its own. */
inline RenderImage single_gauge_picture(const std::string &module)
{
    GaugeSession s(module);
    set_hsi_flight(s.vars());
    s.query();
    s.install();
    s.initialize();
    s.update();
    RenderImage img = plot_elements_image(s.root(), s.elements());
    s.kill();
    return img;
}

#endif
