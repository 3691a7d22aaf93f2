/* mouse_rects.cpp: taking, registering and clicking mouse rectangles. */
#include "services/mouse_rects.h"
#include "base/call_timer.h"
#include "base/fault_report.h"
#include "base/gauge_call.h"
#include "base/host_error.h"
#include "base/host_text.h"

/* A list longer than this is taken as one without its end record. */
#define MAX_RECT_ROWS 256

/* Checks the list's shape and returns its number of records. */
static int checked_rows(const MouseRect *rects)
{
    if (!rects)
        throw HostError("install_mouse_rects: null list");
    if (rects[0].rect_kind != RECT_PARENT)
        throw HostError("install_mouse_rects: row 1 has rect_kind " + std::to_string(rects[0].rect_kind) +
                        ", not the parent record (1)");
    // k starts after the parent and stops at the first record that is not a click area, so a list
    // with no click areas passes too.
    int k = 1;
    while (k < MAX_RECT_ROWS && rects[k].rect_kind == RECT_CLICK_AREA)
        k++;
    if (k >= MAX_RECT_ROWS || rects[k].rect_kind != RECT_END_OF_AREAS)
        throw HostError("install_mouse_rects: row " + std::to_string(k + 1) + " has rect_kind " +
                        std::to_string(k < MAX_RECT_ROWS ? rects[k].rect_kind : 0) +
                        " where a click area (2) or the end of the click areas (3) belongs");
    if (rects[k + 1].rect_kind != RECT_END_OF_LIST)
        throw HostError("install_mouse_rects: row " + std::to_string(k + 2) + " has rect_kind " +
                        std::to_string(rects[k + 1].rect_kind) + ", not the end of the list (0)");
    // With a parent and two click areas k stops at 3, and the result is 5: indexes 0 to 4, both
    // end records included.
    return k + 2;
}

void MouseRects::install(MouseRect *rects, GaugeHeader *gauge, uint32_t *image_word)
{
    // The check comes first, so a list it rejects throws before any member changes and the earlier
    // list stays in force.
    rows_ = checked_rows(rects);
    list_ = rects;
    gauge_ = gauge;
    image_word_ = image_word;
    // A new list takes no clicks until it is registered, even if the one before it was.
    registered_ = false;
}

void MouseRects::register_rects(MouseRect *rects, GaugeHeader *gauge)
{
    // The test of list_ matters before any install, when null arguments would otherwise equal the
    // null members.
    if (!list_ || rects != list_ || gauge != gauge_)
        throw HostError("register_mouse_rects: list " + host_hex((uintptr_t)rects) +
                        " was not installed with install_mouse_rects for this gauge");
    registered_ = true;
}

void MouseRects::unregister_rects(MouseRect *rects, GaugeHeader *gauge)
{
    // registered_ is true only after a list was installed, so list_ needs no null test here.
    if (!registered_ || rects != list_ || gauge != gauge_)
        throw HostError("unregister_mouse_rects: list " + host_hex((uintptr_t)rects) + " is not registered");
    // The list itself is kept, so it can be registered again without another install.
    registered_ = false;
}

const MouseRect *MouseRects::area_at(int x, int y, int *row) const
{
    if (!registered_)
        return nullptr;
    // Goes in list order, so where boxes overlap the earlier record wins.
    for (int k = 0; k < rows_; k++) {
        const MouseRect &r = list_[k];
        if (r.rect_kind != RECT_CLICK_AREA)
            continue;
        /* Compared in 64 bits: box_x + box_w may pass the 32-bit range. */
        if ((int64_t)x >= r.box_x && (int64_t)x < (int64_t)r.box_x + r.box_w && (int64_t)y >= r.box_y &&
            (int64_t)y < (int64_t)r.box_y + r.box_h) {
            // row may be null when the caller wants only the area.
            if (row)
                *row = k + 1;
            return &r;
        }
    }
    return nullptr;
}

ClickResult MouseRects::click(int x, int y)
{
    // row stays 0 on each early return below, so handled() is false and outcome tells why.
    ClickResult result;
    if (!registered_) {
        result.outcome = "no mouse rectangles registered";
        return result;
    }
    int row = 0;
    const MouseRect *area = area_at(x, y, &row);
    if (!area) {
        result.outcome = "no click area";
        return result;
    }
    std::string where = "area " + std::to_string(row) + " (" + std::to_string(area->box_x) + "," +
                        std::to_string(area->box_y) + " " + std::to_string(area->box_w) + "x" +
                        std::to_string(area->box_h) + ", cursor " + std::to_string(area->cursor) + ")";
    // Only the area found is tried: if its mask refuses the click, areas under it in the list are
    // not searched.
    if (!(area->click_mask & HOST_MOUSE_CLICK)) {
        result.outcome = where + " does not take clicks (click_mask " + host_hex(area->click_mask) + ")";
        return result;
    }
    if (!area->handler) {
        result.outcome = where + " has no handler";
        return result;
    }
    result.row = row;
    result.area = area;
    // Point (30, 10) gives 0x000A001E. Masking x keeps a negative one from spilling into y's half:
    // -1 becomes 0xFFFF.
    uint32_t point = ((uint32_t)y & 0xFFFFu) << 16 | ((uint32_t)x & 0xFFFFu);
    // The handler's frame is made here because GaugeSession::run opens none for mouse calls, and
    // the row and box are known only now.
    FaultFrame frame;
    frame.kind = FaultFrameKind::Handler;
    frame.area_row = row;
    frame.box[0] = area->box_x, frame.box[1] = area->box_y, frame.box[2] = area->box_w, frame.box[3] = area->box_h;
    FaultScope in_handler(frame);
    {
        // The inner block ends the timing before the outcome text is built.
        TimedCall in_gauge(CallSide::gauge);
        result.handler_result = gauge_call(area->handler, point, HOST_MOUSE_CLICK);
    }
    result.outcome = where + ", handler returned " + std::to_string(result.handler_result);
    return result;
}
