/* two_gauges.cpp: a module of two gauges built with the frame, for the
** frame's tests.  The gauges share the module's data, as the gauges of
** one module do on a panel:
**
**   frame.dial  root: static image 48 x 24 (0x1000); a needle at (24, 20)
**               turned by heading (0x51, a module variable refreshed
**               before the elements); one click area over the whole face
**               (cursor CURSOR_BUTTON) that counts clicks
**   frame.lamp  root: an icon (0x2000, 0x2003), image 1 after an odd
**               number of the dial's clicks; a string child showing the
**               count; nav_signal (0x31), a module variable refreshed after
**               the elements; one click area (CURSOR_UP) that also counts
**
** Either gauge's install sets the count to 0.
*/
#include "gauge_frame.h"

#include "win_format.h"

static const FailureRecord failures[] = {
    {FAILURE_KEY_GAUGE, FAILURE_ACTION_GAUGE},
    {0,                 0                   }
};

static int32_t clicks = 0;

/* Each gauge's install starts the count afresh, as a freshly loaded
** module has it. */
static void reset_clicks(void)
{
    clicks = 0;
}

static double GAUGE_CALL needle_angle(ModuleVar *source)
{
    return source->value.d;
}

static int32_t GAUGE_CALL count_click(uint32_t, uint32_t)
{
    clicks++;
    return 1;
}

static double GAUGE_CALL lamp_image(ModuleVar *)
{
    return (double)(clicks & 1);
}

extern StringElement count_text;

static double GAUGE_CALL count_text_callback(double value)
{
    /* At most two digits: the box's max_length. */
    wsprintfA(count_text.text, "%d", (int)(clicks > 99 ? 99 : clicks));
    return value;
}

// clang-format off
/* ---------------------------------------------------------------------
** frame.dial
*/
constinit NeedleElement dial_needle = {
    .header = {.element_kind = ELEMENT_NEEDLE, .resource_id = 0x1100, .position_x = 24, .position_y = 20,
               .offset_x = 1, .offset_y = 9, .gauge = &dial_header, .failures = failures,
               .image_flags = IMAGE_FLAGS_TURNED},
    .callback = needle_angle,
    .needle_param = NEEDLE_PARAM_OF_PIVOT(1),
};
static ElementHeader *const dial_children[] = {&dial_needle.header, nullptr};

constinit StaticImageElement dial_face = {
    .header = {.element_kind = ELEMENT_STATIC_IMAGE, .resource_id = 0x1000, .gauge = &dial_header,
               .children = dial_children, .image_flags = IMAGE_FLAGS_BACKGROUND},
};
static ElementHeader *const dial_list[] = {&dial_face.header, nullptr};

constinit GaugeHeader dial_header = GAUGE_FRAME_HEADER(dial, "frame.dial", dial_list, 20);

constinit ModuleVar dial_heading_var = {.token = 0x51};
static ModuleVar *const dial_vars[] = {&dial_heading_var, nullptr};

constinit MouseRect dial_rects[] = {
    {.rect_kind = RECT_PARENT, .cursor = CURSOR_NONE},
    {RECT_CLICK_AREA, 0, 0, 48, 24, CURSOR_BUTTON, 0, MOUSE_CLICK, 0, count_click, 0},
    {.rect_kind = RECT_END_OF_AREAS, .cursor = CURSOR_NONE},
    {.rect_kind = RECT_END_OF_LIST, .cursor = CURSOR_NONE},
};

const GaugeFrameConfig dial_frame_config = {
    .mouse_rects = dial_rects,
    .module_vars = dial_vars,
    .refresh_order = REFRESH_BEFORE_ELEMENTS,
    .after_install = reset_clicks,
    .after_update = nullptr,
};

/* ---------------------------------------------------------------------
** frame.lamp: the root is an icon, not a static image.
*/
constinit StringElement count_text = {
    .header = {.element_kind = ELEMENT_STRING, .resource_id = -1, .position_x = 2, .position_y = 0,
               .gauge = &lamp_header, .failures = failures, .image_flags = IMAGE_FLAGS_TEXT},
    .sources = {{.token = 0x31}, {}, {}},
    .callback = count_text_callback,
    .box_width = 12,
    .box_height = 8,
    .text_color = 0x00FFFFFF,
    .back_color = 0x00000000,
    .font_face = "Courier New",
    .font_weight = FONT_WEIGHT_NORMAL,
    .font_charset = FONT_CHARSET_DEFAULT,
    .format_flags = TEXT_CENTER | TEXT_VCENTER | TEXT_SINGLE_LINE,
    .max_length = 2,
};
static ElementHeader *const lamp_children[] = {&count_text.header, nullptr};

constinit IconElement lamp_icon = {
    .header = {.element_kind = ELEMENT_ICON, .resource_id = 0x2000, .gauge = &lamp_header,
               .children = lamp_children, .image_flags = IMAGE_FLAGS_BACKGROUND},
    .callback = lamp_image,
    .image_count = 2,
};
static ElementHeader *const lamp_list[] = {&lamp_icon.header, nullptr};

constinit GaugeHeader lamp_header = GAUGE_FRAME_HEADER(lamp, "frame.lamp", lamp_list, 10);

constinit ModuleVar lamp_signal_var = {.token = 0x31};
static ModuleVar *const lamp_vars[] = {&lamp_signal_var, nullptr};

constinit MouseRect lamp_rects[] = {
    {.rect_kind = RECT_PARENT, .cursor = CURSOR_NONE},
    {RECT_CLICK_AREA, 0, 0, 16, 8, CURSOR_UP, 0, MOUSE_CLICK, 0, count_click, 0},
    {.rect_kind = RECT_END_OF_AREAS, .cursor = CURSOR_NONE},
    {.rect_kind = RECT_END_OF_LIST, .cursor = CURSOR_NONE},
};

const GaugeFrameConfig lamp_frame_config = {
    .mouse_rects = lamp_rects,
    .module_vars = lamp_vars,
    .refresh_order = REFRESH_AFTER_ELEMENTS,
    .after_install = reset_clicks,
    .after_update = nullptr,
};
// clang-format on
