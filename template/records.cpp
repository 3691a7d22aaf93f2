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

/* The record values are named in gauge_frame/record_values.h, each with
** its meaning. */
constinit StaticImageElement face = {
    .header = {
        .element_kind = ELEMENT_STATIC_IMAGE,
        .resource_id = BITMAP_FACE,
        .gauge = &gauge_header,
        .children = face_children,
        .image_flags = IMAGE_FLAGS_BACKGROUND,
    },
};

/* The readout: a 40 x 14 box, white on the face's grey, bold Courier
** New, centred on one line. */
constinit StringElement speed_readout = {
    .header = {
        .element_kind = ELEMENT_STRING,
        .resource_id = -1,
        .position_x = 40,
        .position_y = 84,
        .gauge = &gauge_header,
        .image_flags = IMAGE_FLAGS_TEXT,
    },
    .sources = {{.token = AIRSPEED_TOKEN}, {}, {}},
    .callback = readout_text,
    .box_width = 40,
    .box_height = 14,
    .text_color = 0x00FFFFFF,
    .back_color = 0x00303030,
    .alt_color = 0x00303030,
    .font_face = "Courier New",
    .font_weight = FONT_WEIGHT_BOLD,
    .font_charset = FONT_CHARSET_DEFAULT,
    .format_flags = TEXT_CENTER | TEXT_VCENTER | TEXT_SINGLE_LINE,
    .max_length = 3,
};

/* The needle turns about the face's centre (60, 60); its pivot is this
** point of its own 7 x 50 bitmap. */
#define NEEDLE_PIVOT_X 3
#define NEEDLE_PIVOT_Y 44

constinit NeedleElement needle = {
    .header = {
        .element_kind = ELEMENT_NEEDLE,
        .resource_id = BITMAP_NEEDLE,
        .position_x = 60,
        .position_y = 60,
        .offset_x = NEEDLE_PIVOT_X,
        .offset_y = NEEDLE_PIVOT_Y,
        .gauge = &gauge_header,
        .image_flags = IMAGE_FLAGS_TURNED,
    },
    .source = {.token = AIRSPEED_TOKEN},
    .callback = needle_angle,
    .needle_param = NEEDLE_PARAM_OF_PIVOT(NEEDLE_PIVOT_X),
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
constinit MouseRect dial_mouse_rects[] = {
    {.rect_kind = RECT_PARENT, .cursor = CURSOR_NONE},
    {RECT_CLICK_AREA, 40, 84, 40, 14, CURSOR_BUTTON, 0, MOUSE_CLICK, 0, unit_toggle_handler, 0},
    {.rect_kind = RECT_END_OF_AREAS, .cursor = CURSOR_NONE},
    {.rect_kind = RECT_END_OF_LIST, .cursor = CURSOR_NONE},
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
