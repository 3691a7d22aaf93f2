/* panel_layout.h: where a gauge line puts its gauge on the window, and
** how big.
**
** panel.cfg places gauges in the window's own units: size_mm (width[,
** height]) spans the window's background bitmap, so a unit is
** bitmap width / size_mm width pixels across (height likewise, or the
** same factor when size_mm gives no height).  A window without size_mm
** or without a bitmap has one pixel per unit; the common panel, whose
** size_mm is its bitmap's size, is placed in plain pixels.
**
**   - The box's top-left pixel is (x, y) in units, in pixels rounded.
**   - Width and height given: the box is that size; the gauge's picture
**     is scaled into it, both ways independently.
**   - Width alone: the box is that wide and as tall as keeps the gauge's
**     own aspect (its root bitmap's width to height).
**   - Neither: the box is the gauge header's size_mm wide in units (its
**     default width), and tall by the gauge's aspect; a header with
**     size_mm 0 shows at its bitmap's width.
**
** Rounding: a unit value v becomes the pixel count floor(v x factor +
** 0.5) (halves up, negative places too); the height that keeps the
** aspect is floor(width_px x gauge_height / gauge_width + 0.5), computed
** from the rounded pixel width.  A box is at least 1 x 1 pixel.
*/
#ifndef PANEL_LAYOUT_H
#define PANEL_LAYOUT_H

#include "panel/panel_cfg.h"

#include <cstdint>

/* A box of window pixels: left, top, width, height. */
struct PanelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

/* Pixels per window unit, across and down. */
struct PanelUnits {
    double x = 1.0, y = 1.0;
};

/* The units of window w drawn on a background of bitmap_width x
** bitmap_height pixels (0 x 0: no background). */
PanelUnits window_units(const PanelWindowCfg &w, int bitmap_width, int bitmap_height);

/* The box of gauge line g for a gauge whose root bitmap is gauge_width x
** gauge_height and whose header says size_mm. */
PanelBox gauge_box(const PanelGaugeLine &g, const PanelUnits &units, int gauge_width, int gauge_height,
                   uint32_t size_mm);

/* A length in pixels back in window units, for the page's size column. */
double pixels_to_units(int pixels, double per_unit);

#endif
