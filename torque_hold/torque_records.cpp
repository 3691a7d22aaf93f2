/* torque_records.cpp: everything the torque-hold gauge declares to the host:
** gauge header, element tree, module variables, failure list and mouse
** rectangles.  All records are constant-initialised statics.
*/
#include "torque_hold.h"

/* ---------------------------------------------------------------------
** Module variables: 16384 is 100 percent torque.
*/
constinit ModuleVar torque_1_var = {.token = 0x88};
constinit ModuleVar torque_2_var = {.token = 0xab};

static ModuleVar *const torque_module_vars[] = {&torque_1_var, &torque_2_var, nullptr};

static const FailureRecord torque_gauge_failures[] = {
    {FAILURE_KEY_GAUGE, FAILURE_ACTION_GAUGE},
    {0,                 0                   }
};

// Record tables aligned by hand (the formatter joins the designated
// initialisers of the row macros and splits the rows).
// clang-format off
/* ---------------------------------------------------------------------
** Element tree: panel_background with three children, no grandchildren.
*/
#define TORQUE_ELEMENT(kind, resource, x, y, fails, flags) \
    {                                                      \
        .element_kind = kind,                              \
        .resource_id = resource,                           \
        .position_x = x,                                   \
        .position_y = y,                                   \
        .gauge = &gauge_header,                            \
        .failures = fails,                                 \
        .image_flags = flags,                              \
    }

extern StaticImageElement panel_background;
extern IconElement arm_lamp;
extern IconElement on_lamp;

static ElementHeader *const panel_children[] = {
    &target_readout.header, &arm_lamp.header, &on_lamp.header, nullptr};

constinit StaticImageElement panel_background = {
    .header = {
        .element_kind = ELEMENT_STATIC_IMAGE,
        .resource_id = 0x1000,
        .gauge = &gauge_header,
        .children = panel_children,
        .image_flags = IMAGE_FLAGS_BACKGROUND,
    },
};

constinit StringElement target_readout = {
    .header = TORQUE_ELEMENT(ELEMENT_STRING, -1, 5, 5, torque_gauge_failures, IMAGE_FLAGS_TEXT),
    .sources = {{.token = 0x88}, {}, {}},
    .callback = target_text_callback,
    .box_width = 45,
    .box_height = 30,
    .text_color = 0x00F0F0F0,
    .back_color = 0x00000000,
    .alt_color = 0x005C5C5C,
    .font_face = "Courier New",
    .font_weight = FONT_WEIGHT_NORMAL,
    .font_charset = FONT_CHARSET_DEFAULT,
    .format_flags = TEXT_CENTER | TEXT_VCENTER | TEXT_SINGLE_LINE,
    .max_length = 3,
};

/* Image 0 (0x2000) is the dark bar, image 1 (0x2003) the green one. */
#define LAMP(x, lamp_callback)                                                                           \
    {                                                                                                    \
        .header = TORQUE_ELEMENT(ELEMENT_ICON, 0x2000, x, 28, torque_gauge_failures, IMAGE_FLAGS_STILL), \
        .callback = lamp_callback,                                                                       \
        .image_count = 2,                                                                                \
    }

constinit IconElement arm_lamp = LAMP(66, arm_lamp_callback);
constinit IconElement on_lamp = LAMP(105, on_lamp_callback);

static ElementHeader *const torque_element_list[] = {&panel_background.header, nullptr};

/* ---------------------------------------------------------------------
** Gauge header
*/
constinit GaugeHeader gauge_header = GAUGE_HEADER("QOR.vand", torque_element_list, 40);

/* ---------------------------------------------------------------------
** Mouse rectangles.  The readout's halves leave column x = 27 between
** them; the button areas are the button boxes of the face.
*/
#define RECT_MARK(kind) {.rect_kind = kind, .cursor = CURSOR_NONE}
#define CLICK_AREA(x, y, w, h, cursor_code, fn) \
    {RECT_CLICK_AREA, x, y, w, h, cursor_code, 0, MOUSE_CLICK, 0, fn, 0}

constinit MouseRect torque_mouse_rects[] = {
    /*         x   y   w   h   cursor         handler */
    RECT_MARK(RECT_PARENT),
    CLICK_AREA(28, 5,  22, 30, CURSOR_UP,     target_up_handler),
    CLICK_AREA(5,  5,  22, 30, CURSOR_DOWN,   target_down_handler),
    CLICK_AREA(59, 8,  33, 27, CURSOR_BUTTON, arm_button_handler),
    CLICK_AREA(97, 8,  33, 27, CURSOR_BUTTON, on_button_handler),
    RECT_MARK(RECT_END_OF_AREAS),
    RECT_MARK(RECT_END_OF_LIST),
};

/* ---------------------------------------------------------------------
** Frame: torques refreshed before the elements, so the hold step sees
** this update's values; the hold state is reset at every install.
*/
const GaugeFrameConfig gauge_frame_config = {
    .mouse_rects = torque_mouse_rects,
    .module_vars = torque_module_vars,
    .refresh_order = REFRESH_BEFORE_ELEMENTS,
    .after_install = torque_hold_reset,
    .after_update = nullptr,
};
// clang-format on
