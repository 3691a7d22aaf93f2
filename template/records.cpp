/* records.cpp: everything the dial declares to the host: the gauge
** header, its element tree (face, needle, readout), its click area.
** The frame (gauge_frame.cpp) supplies the routines that hand them over.
*/
#include "gauge.h"

// The records laid out by hand, one field a line, as a reader ticks them
// off (the formatter would spread the nested initialisers).
// clang-format off
/* ---------------------------------------------------------------------
** Element tree: the face, with the readout and the needle over it (the
** needle drawn last, on top).
*/
extern StaticImageElement face;
extern StringElement speed_readout;
extern NeedleElement needle;

static ElementHeader *const face_children[] = {&speed_readout.header, &needle.header, nullptr};

/* image_flags as our own gauges use them for each kind of element. */
constinit StaticImageElement face = {
    .header = {
        .element_kind = ELEMENT_STATIC_IMAGE,
        .resource_id = BITMAP_FACE,
        .gauge = &gauge_header,
        .children = face_children,
        .image_flags = 0x1,
    },
};

/* The readout: a 40 x 14 box, white on the face's grey, Courier New in
** the default character set (1), centred on one line (0x25). */
constinit StringElement speed_readout = {
    .header = {
        .element_kind = ELEMENT_STRING,
        .resource_id = -1,
        .position_x = 40,
        .position_y = 84,
        .gauge = &gauge_header,
        .image_flags = 0x6,
    },
    .sources = {{.token = AIRSPEED_TOKEN}, {}, {}},
    .callback = readout_text,
    .box_width = 40,
    .box_height = 14,
    .text_color = 0x00FFFFFF,
    .back_color = 0x00303030,
    .alt_color = 0x00303030,
    .font_face = "Courier New",
    .font_weight = 700,
    .font_charset = 1,
    .format_flags = 0x25,
    .max_length = 3,
};

/* The needle turns about the face's centre (60, 60); its pivot is at
** (3, 44) in its own 7 x 50 bitmap. */
constinit NeedleElement needle = {
    .header = {
        .element_kind = ELEMENT_NEEDLE,
        .resource_id = BITMAP_NEEDLE,
        .position_x = 60,
        .position_y = 60,
        .offset_x = 3,
        .offset_y = 44,
        .gauge = &gauge_header,
        .image_flags = 0x87,
    },
    .source = {.token = AIRSPEED_TOKEN},
    .callback = needle_angle,
};

static ElementHeader *const dial_element_list[] = {&face.header, nullptr};

/* ---------------------------------------------------------------------
** Gauge header: 40 millimetres wide on the panel by default.
*/
constinit GaugeHeader gauge_header = GAUGE_HEADER(GAUGE_NAME, dial_element_list, 40);

/* ---------------------------------------------------------------------
** Click areas: the readout's box switches the unit.  A list is the
** parent mark, the areas, then the two end marks.
*/
#define LEFT_CLICK 0x20000000u

constinit MouseRect dial_mouse_rects[] = {
    {.rect_kind = RECT_PARENT, .cursor = -1},
    {RECT_CLICK_AREA, 40, 84, 40, 14, 5, 0, LEFT_CLICK, 0, unit_toggle_handler, 0},
    {.rect_kind = RECT_END_OF_AREAS, .cursor = -1},
    {.rect_kind = RECT_END_OF_LIST, .cursor = -1},
};
// clang-format on

/* ---------------------------------------------------------------------
** Frame: no module variables of its own (the elements read the
** airspeed); the unit goes back to knots at every install.
*/
static ModuleVar *const dial_module_vars[] = {nullptr};

const GaugeFrameConfig gauge_frame_config = {
    .mouse_rects = dial_mouse_rects,
    .module_vars = dial_module_vars,
    .refresh_order = REFRESH_BEFORE_ELEMENTS,
    .after_install = dial_reset,
    .after_update = nullptr,
};
