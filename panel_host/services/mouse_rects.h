/* mouse_rects.h: the gauge's mouse rectangles (services 32 to 34) and
** clicks at gauge points.
**
** install takes the list and checks its shape (one parent record, the
** click areas, the end-of-areas record, the end record); register makes it
** live and unregister ends that.  A click at (x, y) goes to the first
** registered click area with box_x <= x < box_x + box_w and
** box_y <= y < box_y + box_h whose click_mask takes the host's click
** event; its handler gets the point (x in the low 16 bits, y in the high
** 16 bits) and the event, HOST_MOUSE_CLICK.
*/
#ifndef PANEL_HOST_MOUSE_RECTS_H
#define PANEL_HOST_MOUSE_RECTS_H

#include "gauge_records.h"
#include "record_values.h"

#include <cstdint>
#include <string>

/* The one mouse event the host sends: a left-button click. */
#define HOST_MOUSE_CLICK MOUSE_CLICK

struct ClickResult {
    int row = 0; /* 1-based row of the area in the list; 0: none */
    const MouseRect *area = nullptr;
    int32_t handler_result = 0;
    std::string outcome; /* "area 2 (28,5 22x30, cursor 1), handler returned 1", or why not */
    bool handled() const { return row != 0; }
};

class MouseRects {
public:
    void install(MouseRect *rects, GaugeHeader *gauge, uint32_t *image_word);
    void register_rects(MouseRect *rects, GaugeHeader *gauge);
    void unregister_rects(MouseRect *rects, GaugeHeader *gauge);

    /* Calls the handler of the area at (x, y), if any. */
    ClickResult click(int x, int y);
    /* The area at (x, y) and its row, without calling it. */
    const MouseRect *area_at(int x, int y, int *row) const;

    MouseRect *list() const { return list_; }
    GaugeHeader *gauge() const { return gauge_; }
    uint32_t *image_word() const { return image_word_; } /* install's third argument */
    bool registered() const { return registered_; }
    int rows() const { return rows_; } /* records in the list, the end record included */

private:
    MouseRect *list_ = nullptr;
    GaugeHeader *gauge_ = nullptr;
    uint32_t *image_word_ = nullptr;
    bool registered_ = false;
    int rows_ = 0;
};

#endif
