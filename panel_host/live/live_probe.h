/* live_probe.h: which element lies under a gauge point, for the live
** window's modifier click.
**
** An element is under (x, y) where one of its pixels is: the pixel of its
** bitmap that the renderer places there is not black (black is
** transparent, but in the root's bitmap), or, for a string, the point is
** inside its box.  Needles are turned back about their pivot, sliders
** moved by their shift; a sprite counts by its window.  The topmost drawn
** element is the last such in tree order (the drawing order); hidden
** elements there are listed apart, since they are not drawn.
*/
#ifndef PANEL_HOST_LIVE_PROBE_H
#define PANEL_HOST_LIVE_PROBE_H

#include "services/element_services.h"

#include <string>
#include <vector>

struct ElementProbe {
    const HostElement *shown = nullptr;      /* topmost drawn element there, or null */
    std::vector<const HostElement *> hidden; /* hidden elements there, in tree order */
};

ElementProbe probe_elements(const ElementServices &elements, int x, int y);

/* "element 5 needle heading_bug: value 37.5, shown" and the like: kind,
** number, name (when known), value(s), the hidden bit. */
std::string describe_element(const HostElement &e, const std::string &name);

#endif
