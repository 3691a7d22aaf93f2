/* panel_page.h: the HTML page of a panel preview: each window's picture
** with an image map (hovering a gauge names it, its module, its box and
** its size in the window's units, millimetres), and the list of gauge
** lines with their state and problems, the cfg's problems and what of it
** was not used. */
#ifndef PANEL_PAGE_H
#define PANEL_PAGE_H

#include "panel/panel_view.h"

#include <string>
#include <vector>

struct PanelPagePicture {
    const PanelWindowView *window;
    std::string file; /* the PNG, relative to the page */
    int scale = 1;    /* the picture is the window enlarged this much */
};

/* The page's text. */
std::string panel_page_html(const PanelCfg &cfg, const PanelView &view, const std::vector<PanelPagePicture> &pictures);

/* One line per placement, for the command's output and the page:
** "gauge03 velkaro!velkaro at 260,180 238x239 px (238 x 239 mm): drawn". */
std::string placement_summary(const PanelWindowView &w, const PanelPlacement &p);

/* Its state: "drawn", "warning: outside the 800 × 300 window", or
** "placeholder: why". */
std::string placement_state(const PanelPlacement &p);

/* What of the cfg is not used, as listed: "[Vcockpit01], 43 lines". */
std::string ignored_text(const PanelCfgIgnored &i);

#endif
