/* panel_layout.cpp: the place and size rule of panel_layout.h. */
#include "panel/panel_layout.h"

#include <algorithm>
#include <cmath>

// Turns a window's bitmap size and its size_mm into pixels per unit, then scales a gauge line's
// place and size by those factors into a pixel box; pixels_to_units divides a factor out again.
// Nothing is kept between calls.
PanelUnits window_units(const PanelWindowCfg &w, int bitmap_width, int bitmap_height)
{
    PanelUnits u;
    if (bitmap_width <= 0 || bitmap_height <= 0 || !w.size_mm_width)
        return u;
    u.x = (double)bitmap_width / *w.size_mm_width;
    u.y = w.size_mm_height ? (double)bitmap_height / *w.size_mm_height : u.x;
    return u;
}

/* floor(v + 0.5): halves up, the same way on both sides of zero. */
static int rounded(double v)
{
    return (int)std::floor(v + 0.5);
}

PanelBox gauge_box(const PanelGaugeLine &g, const PanelUnits &units, int gauge_width, int gauge_height,
                   uint32_t size_mm)
{
    PanelBox box;
    box.x = rounded(g.x * units.x);
    box.y = rounded(g.y * units.y);
    if (g.width)
        box.width = rounded(*g.width * units.x);
    else if (size_mm > 0)
        box.width = rounded(size_mm * units.x);
    else
        box.width = gauge_width;
    box.width = std::max(box.width, 1);
    // A height without a width is passed over and the gauge's aspect decides: a box 200 wide for a
    // 100 x 50 gauge becomes 100 tall.
    if (g.width && g.height)
        box.height = rounded(*g.height * units.y);
    else if (gauge_width > 0)
        box.height = rounded((double)box.width * gauge_height / gauge_width);
    box.height = std::max(box.height, 1);
    return box;
}

double pixels_to_units(int pixels, double per_unit)
{
    return per_unit > 0 ? pixels / per_unit : pixels;
}
