/* check_shape_mouse.cpp: the mouse rectangle list's order, boxes and
** handlers (check_shape_mouse.h). */
#include "check/check_shape_mouse.h"

#include "base/host_text.h"

/* A list longer than this is taken as one without its end. */
#define CHECK_MAX_MOUSE_RECTS 256u

namespace {

// Holds what is the same for every record of one list. It keeps references to the caller's
// findings and gauge name, so it must not outlive the call.
struct RectFindings {
    CheckFindings &findings;
    const std::string &gauge;
    CheckModuleRange module;
    void add(CheckSeverity severity, const char *code, const MouseRect *at, size_t k, std::string detail,
             std::string why)
    {
        CheckFinding f;
        f.severity = severity;
        f.code = code;
        f.gauge = gauge;
        f.where = "mouse rectangle " + std::to_string(k + 1);
        // Offset 0 stands for a record that starts outside the module. One byte is enough to ask
        // for: a record that starts inside but runs over the end still gets its offset.
        f.module_offset = module.holds((uintptr_t)at, 1) ? (uint32_t)((uintptr_t)at - module.base) : 0;
        f.detail = std::move(detail);
        f.why = std::move(why);
        findings.add(std::move(f));
    }
};

} // namespace

/* The kind due at record k after the kinds seen so far, as a text. */
static const char *kinds_due(size_t k, bool areas_ended)
{
    // Must choose by the same cases as due in check_mouse_rects, or the text names a kind other
    // than the one tested for.
    return k == 0 ? "kind 1 (the parent)" : areas_ended ? "kind 0 (the end of the list)" : "kind 2 or kind 3";
}

static void check_click_area(const MouseRect &r, const MouseRect *at, size_t k, size_t bitmap_w, size_t bitmap_h,
                             RectFindings &out)
{
    // The sign tests come first because a negative value cast to size_t would turn huge. Touching
    // the edge is allowed: with bitmap_w 200, box_x 150 and box_w 50 pass, box_w 51 does not.
    bool inside = r.box_w > 0 && r.box_h > 0 && r.box_x >= 0 && r.box_y >= 0 &&
                  (size_t)r.box_x + (size_t)r.box_w <= bitmap_w && (size_t)r.box_y + (size_t)r.box_h <= bitmap_h;
    if (!inside)
        out.add(CheckSeverity::Warning, "rect-outside", at, k,
                "box (" + std::to_string(r.box_x) + ", " + std::to_string(r.box_y) + ") " + std::to_string(r.box_w) +
                    " x " + std::to_string(r.box_h) + " does not lie inside the " + std::to_string(bitmap_w) + " x " +
                    std::to_string(bitmap_h) + " background",
                "clicks reach a gauge only on its background; the part outside can never be clicked");
    if (!out.module.holds((uintptr_t)r.handler, 1))
        out.add(CheckSeverity::Error, "rect-handler", at, k,
                "handler is " + host_hex((uintptr_t)r.handler) + ", not an address in the module",
                "the simulator calls the handler on a click in the box and would jump outside the gauge");
}

void check_mouse_rects(const MouseRect *rects, size_t bitmap_w, size_t bitmap_h, CheckModuleRange module,
                       const std::string &gauge, CheckFindings &findings)
{
    RectFindings out{findings, gauge, module};
    bool areas_ended = false;
    for (size_t k = 0;; k++) {
        const MouseRect *at = rects + k;
        // Tested before the record is read, and for its whole size. Indexes 0 to 255 may be read,
        // so an end in record 256 still counts; at k = 256 the walk gives up.
        if (k == CHECK_MAX_MOUSE_RECTS || !module.holds((uintptr_t)at, sizeof *at)) {
            out.add(CheckSeverity::Error, "rect-order", at, k,
                    "the list at " + host_hex((uintptr_t)rects) + " has no kind-0 end " +
                        (k == CHECK_MAX_MOUSE_RECTS ? "within " + std::to_string(k) + " records" : "inside the module"),
                    "the simulator reads rectangles until the kind-0 record and would read past the list");
            return;
        }
        const MouseRect &r = *at;
        // Kinds 1, 2, 3, 0 are each due in turn; in 1, 2, 0 the last is not, as areas_ended is
        // still false.
        bool due = k == 0        ? r.rect_kind == RECT_PARENT
                   : areas_ended ? r.rect_kind == RECT_END_OF_LIST
                                 : r.rect_kind == RECT_CLICK_AREA || r.rect_kind == RECT_END_OF_AREAS;
        if (!due) {
            out.add(CheckSeverity::Error, "rect-order", at, k,
                    "record " + std::to_string(k + 1) + " is kind " + std::to_string(r.rect_kind) + " where " +
                        kinds_due(k, areas_ended) + " is due",
                    "the simulator reads the list as parent, click areas, end of areas, end of list");
            // A kind-0 record ends the list even when it comes too early. After another misplaced
            // kind the walk goes on, so later records are still checked.
            if (r.rect_kind == RECT_END_OF_LIST)
                return;
        }
        // A click area in first place or after the kind-3 record already has its rect-order
        // finding, and its box and handler are not looked at.
        if (r.rect_kind == RECT_CLICK_AREA && k > 0 && !areas_ended)
            check_click_area(r, at, k, bitmap_w, bitmap_h, out);
        areas_ended = areas_ended || (k > 0 && r.rect_kind == RECT_END_OF_AREAS);
        if (k > 0 && r.rect_kind == RECT_END_OF_LIST)
            return;
    }
}
