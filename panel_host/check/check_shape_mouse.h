/* check_shape_mouse.h: the form of a gauge's mouse rectangle list, which
** a gauge hands the host only at install (install_mouse_rects,
** register_mouse_rects): the run-time checks call check_mouse_rects with
** what install registered.
**
** A list is one kind-1 record, the kind-2 click areas, one kind-3 record
** and one kind-0 record that ends it; each click area's box lies inside
** the gauge's background bitmap and its handler inside the module.  The
** list is read only within the module's range, so a list without its end
** ends in a finding, not in a read beyond the module.
*/
#ifndef PANEL_HOST_CHECK_SHAPE_MOUSE_H
#define PANEL_HOST_CHECK_SHAPE_MOUSE_H

#include "check/check_finding.h"
#include "gauge_records.h"

#include <cstddef>
#include <cstdint>
#include <string>

/* The loaded module's memory: [base, base + size). */
struct CheckModuleRange {
    uintptr_t base = 0;
    size_t size = 0;
    bool holds(uintptr_t address, size_t bytes) const
    {
        return address >= base && address - base <= size && size - (address - base) >= bytes;
    }
};

void check_mouse_rects(const MouseRect *rects, size_t bitmap_w, size_t bitmap_h, CheckModuleRange module,
                       const std::string &gauge, CheckFindings &findings);

#endif
