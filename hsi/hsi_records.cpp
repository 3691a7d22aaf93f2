/* hsi_records.cpp: everything the HSI gauge declares to the host: gauge
** header, the chain of twenty elements, the failure list, the twelve
** module variables and the frame configuration.  All records are
** constant-initialised statics; the host writes only its own words and the
** visibility step only the hidden bit of image_flags.
*/
#include "hsi.h"

/* ---------------------------------------------------------------------
** Failure list, attached to every element but the root.
*/
constinit const FailureRecord hsi_failures[] = {
    {FAILURE_KEY_GAUGE, FAILURE_ACTION_GAUGE},
    {0,                 0                   }
};

// Record tables aligned by hand (the formatter joins the designated
// initialisers of the row macros and splits the rows).
// clang-format off
/* ---------------------------------------------------------------------
** The chain: each element's children list holds exactly the next element
** of the table below, then null; wind_arrow, the last, has none.
*/
#define CHILD_LIST(next) constinit static ElementHeader *const only_##next[] = {&next.header, nullptr}
#define CHILD(next) only_##next
#define NO_CHILDREN nullptr

CHILD_LIST(compass_rose);
CHILD_LIST(rose_overlay);
CHILD_LIST(heading_readout);
CHILD_LIST(wind_readout);
CHILD_LIST(waypoint_readout);
CHILD_LIST(distance_readout);
CHILD_LIST(source_readout);
CHILD_LIST(speed_readout);
CHILD_LIST(course_readout);
CHILD_LIST(heading_bug);
CHILD_LIST(bearing_pointer);
CHILD_LIST(course_pointer);
CHILD_LIST(to_pointer);
CHILD_LIST(from_pointer);
CHILD_LIST(course_deviation_bar);
CHILD_LIST(localizer_deviation_bar);
CHILD_LIST(glideslope_scale);
CHILD_LIST(glideslope_pointer);
CHILD_LIST(wind_arrow);

/* ---------------------------------------------------------------------
** Row helpers: one per record kind, filling in the owning gauge, the
** failure list and the words every row of that kind shares.
*/
#define ELEMENT(kind, resource, at_x, at_y, off_x, off_y, flags, kids, fails) \
    {                                                                         \
        .element_kind = kind,                                                 \
        .resource_id = resource,                                              \
        .position_x = at_x,                                                   \
        .position_y = at_y,                                                   \
        .offset_x = off_x,                                                    \
        .offset_y = off_y,                                                    \
        .gauge = &gauge_header,                                               \
        .children = kids,                                                     \
        .failures = fails,                                                    \
        .image_flags = flags,                                                 \
    }

#define ROOT_IMAGE(resource, kids) \
    {.header = ELEMENT(ELEMENT_STATIC_IMAGE, resource, 0, 0, 0, 0, IMAGE_FLAGS_DISPLAY_BACKGROUND, kids, nullptr)}

#define STATIC_IMAGE(resource, at_x, at_y, flags, kids) \
    {.header = ELEMENT(ELEMENT_STATIC_IMAGE, resource, at_x, at_y, 0, 0, flags, kids, hsi_failures)}

/* needle_param repeats the bitmap pivot's x in every needle. */
#define NEEDLE(resource, at_x, at_y, pivot_x, pivot_y, source_token, fn, kids)                                             \
    {                                                                                                                      \
        .header = ELEMENT(ELEMENT_NEEDLE, resource, at_x, at_y, pivot_x, pivot_y, IMAGE_FLAGS_TURNED, kids, hsi_failures), \
        .source = {.token = source_token},                                                                                 \
        .callback = fn,                                                                                                    \
        .needle_param = NEEDLE_PARAM_OF_PIVOT(pivot_x),                                                                    \
    }

/* A sprite axis: variable, scale, callback (null: the host uses the value). */
#define AXIS(source_token, axis_scale, fn) {.source = {.token = source_token}, .callback = fn, .scale = axis_scale}
#define NO_AXIS {}

#define SPRITE(resource, at_x, at_y, centre_x, centre_y, axis_x, axis_y, axis_rot, texture_scale, kids)                      \
    {                                                                                                                        \
        .header = ELEMENT(ELEMENT_SPRITE, resource, at_x, at_y, centre_x, centre_y, IMAGE_FLAGS_TURNED, kids, hsi_failures), \
        .x = axis_x,                                                                                                         \
        .y = axis_y,                                                                                                         \
        .rot = axis_rot,                                                                                                     \
        .texture_scale_x = texture_scale,                                                                                    \
        .texture_scale_y = texture_scale,                                                                                    \
        .sprite_word_a = SPRITE_WORD_A,                                                                                      \
        .sprite_word_b = SPRITE_WORD_B,                                                                                      \
    }

/* The only slider moves along y alone: its x words stay zero. */
#define SLIDER_Y(resource, at_x, at_y, source_token, pixels_per_unit, kids)                                   \
    {                                                                                                         \
        .header = ELEMENT(ELEMENT_SLIDER, resource, at_x, at_y, 0, 0, IMAGE_FLAGS_STILL, kids, hsi_failures), \
        .source_y = {.token = source_token},                                                                  \
        .callback_y = nullptr,                                                                                \
        .scale_y = pixels_per_unit,                                                                           \
    }

/* Every readout: no bitmap, near-white text on the display face colour,
** the host's "Glass Gauge" face, default character set, centred on one
** line; the host supplies the text buffer. */
#define READOUT_TEXT_COLOR 0x00F7F7F7u
#define DISPLAY_FACE_COLOR 0x00101010u

#define READOUT(at_x, at_y, width, height, length, weight, src0, src1, src2, fn, kids)                 \
    {                                                                                                  \
        .header = ELEMENT(ELEMENT_STRING, -1, at_x, at_y, 0, 0, IMAGE_FLAGS_TEXT, kids, hsi_failures), \
        .sources = {{.token = src0}, {.token = src1}, {.token = src2}},                                \
        .callback = fn,                                                                                \
        .text = nullptr,                                                                               \
        .box_width = width,                                                                            \
        .box_height = height,                                                                          \
        .text_color = READOUT_TEXT_COLOR,                                                              \
        .back_color = DISPLAY_FACE_COLOR,                                                              \
        .alt_color = READOUT_TEXT_COLOR,                                                               \
        .font_face = "Glass Gauge",                                                                    \
        .font_weight = weight,                                                                         \
        .font_charset = FONT_CHARSET_DEFAULT,                                                          \
        .format_flags = TEXT_CENTER | TEXT_VCENTER | TEXT_SINGLE_LINE,                                 \
        .max_length = length,                                                                          \
    }

/* ---------------------------------------------------------------------
** Element chain, one row per element, bottom of the stack first.  Each
** row ends with its only child, the next row.
*/
/*                                                       resource child */
constinit StaticImageElement hsi_background = ROOT_IMAGE(0x1000,  CHILD(compass_rose));

/* The 299-pixel card at half size in its 150 window, turned by heading.
**                                            resource x   y   centre_x centre_y x axis   y axis   rotation                         texture child
*/
constinit SpriteElement compass_rose = SPRITE(0x1100,  44, 53, 118,     127,     NO_AXIS, NO_AXIS, AXIS(VAR_HEADING, 1.0, nullptr), 2.0f,   CHILD(rose_overlay));

/*                                                       resource x   y   flags              child */
constinit StaticImageElement rose_overlay = STATIC_IMAGE(0x1200,  13, 15, IMAGE_FLAGS_STILL, CHILD(heading_readout));

/* Readouts: text box at (x, y), w x h pixels, at most len characters.
**                                                 x    y    w   h   len weight                   sources[0]           sources[1]            sources[2]              callback                child
*/
constinit StringElement heading_readout  = READOUT(103, 22,  34, 13, 3,  FONT_WEIGHT_EXTRA_LIGHT, VAR_HEADING,         NO_VAR,               NO_VAR,                 heading_text_callback,  CHILD(wind_readout));
constinit StringElement wind_readout     = READOUT(15,  201, 54, 12, 6,  FONT_WEIGHT_LIGHT,       VAR_READOUT_TRIGGER, VAR_WIND_DIRECTION,   VAR_WIND_SPEED,         wind_text_callback,     CHILD(waypoint_readout));
constinit StringElement waypoint_readout = READOUT(20,  46,  55, 12, 5,  FONT_WEIGHT_LIGHT,       VAR_READOUT_TRIGGER, VAR_NAV_IDENT,        VAR_GPS_WAYPOINT_IDENT, waypoint_text_callback, CHILD(distance_readout));
constinit StringElement distance_readout = READOUT(20,  33,  65, 12, 7,  FONT_WEIGHT_LIGHT,       VAR_READOUT_TRIGGER, VAR_DME_DISTANCE,     VAR_GPS_DISTANCE,       distance_text_callback, CHILD(source_readout));
constinit StringElement source_readout   = READOUT(20,  20,  42, 12, 4,  FONT_WEIGHT_LIGHT,       NO_VAR,              NO_VAR,               NO_VAR,                 source_text_callback,   CHILD(speed_readout));
constinit StringElement speed_readout    = READOUT(155, 33,  59, 12, 7,  FONT_WEIGHT_LIGHT,       VAR_READOUT_TRIGGER, VAR_GPS_GROUND_SPEED, VAR_DME_GROUND_SPEED,   speed_text_callback,    CHILD(course_readout));
constinit StringElement course_readout   = READOUT(154, 201, 65, 12, 7,  FONT_WEIGHT_LIGHT,       VAR_READOUT_TRIGGER, VAR_GPS_GROUND_SPEED, VAR_SELECTED_COURSE,    course_text_callback,   CHILD(heading_bug));

/* Needles turning about the gauge point (118,126); the pivot is that
** point in the bitmap's own pixels (a negative y lies above the bitmap).
**                                               resource x    y    pivot_x pivot_y source                callback           child
*/
constinit NeedleElement heading_bug     = NEEDLE(0x1400,  118, 126, 7,      -74,    VAR_SELECTED_HEADING, heading_bug_angle, CHILD(bearing_pointer));
constinit NeedleElement bearing_pointer = NEEDLE(0x1300,  118, 126, 6,      73,     NO_VAR,               bearing_angle,     CHILD(course_pointer));
constinit NeedleElement course_pointer  = NEEDLE(0x1500,  118, 126, 37,     66,     VAR_SELECTED_COURSE,  course_angle,      CHILD(to_pointer));
constinit NeedleElement to_pointer      = NEEDLE(0x1600,  118, 126, 8,      -15,    VAR_SELECTED_COURSE,  to_angle,          CHILD(from_pointer));
constinit NeedleElement from_pointer    = NEEDLE(0x1600,  118, 126, 8,      -15,    VAR_SELECTED_COURSE,  from_angle,        CHILD(course_deviation_bar));

/* Deviation bars: 150-pixel textures at full size, shifted across the
** course line by the deviation and turned with the course pointer.
**                                                       resource x   y   centre_x centre_y x axis                                            y axis   rotation                                       texture child
*/
constinit SpriteElement course_deviation_bar    = SPRITE(0x1800,  44, 52, 118,     126,     AXIS(VAR_NAV_DEVIATION, -0.25, course_deviation), NO_AXIS, AXIS(VAR_SELECTED_COURSE, -1.0, course_angle), 1.0f,   CHILD(localizer_deviation_bar));
constinit SpriteElement localizer_deviation_bar = SPRITE(0x1900,  44, 52, 118,     126,     AXIS(VAR_NAV_DEVIATION, -0.25, nullptr),          NO_AXIS, AXIS(VAR_SELECTED_COURSE, -1.0, course_angle), 1.0f,   CHILD(glideslope_scale));

/*                                                           resource x    y   flags             child */
constinit StaticImageElement glideslope_scale = STATIC_IMAGE(0x2100,  205, 83, IMAGE_FLAGS_TEXT, CHILD(glideslope_pointer));

/* The glideslope pointer slides by the deviation times scale pixels.
**                                                    resource x    y    source                    scale child
*/
constinit SliderElement glideslope_pointer = SLIDER_Y(0x2000,  196, 118, VAR_GLIDESLOPE_DEVIATION, 0.4,  CHILD(wind_arrow));

/* The wind arrow turns about its own point, low on the left.
**                                          resource x   y    pivot_x pivot_y source              callback    child
*/
constinit NeedleElement wind_arrow = NEEDLE(0x2200,  33, 178, 2,      15,     VAR_WIND_DIRECTION, wind_angle, NO_CHILDREN);

constinit static ElementHeader *const hsi_element_list[] = {&hsi_background.header, nullptr};

/* ---------------------------------------------------------------------
** Gauge header
*/
constinit GaugeHeader gauge_header = GAUGE_HEADER("velkaro", hsi_element_list, 100);

/* ---------------------------------------------------------------------
** Module variables, read by the callbacks and the visibility step through
** their value fields.  Order matters: bound and refreshed in this order,
** the same order as hsi_module_vars below.
*/
constinit ModuleVar relative_bearing_var     = {.token = VAR_RELATIVE_BEARING};
constinit ModuleVar gps_drives_nav_var       = {.token = VAR_GPS_DRIVES_NAV};
constinit ModuleVar bearing_source_valid_var = {.token = VAR_BEARING_SOURCE_VALID};
constinit ModuleVar gps_desired_track_var    = {.token = VAR_GPS_DESIRED_TRACK};
constinit ModuleVar gps_bearing_var          = {.token = VAR_GPS_BEARING};
constinit ModuleVar heading_var              = {.token = VAR_HEADING};
constinit ModuleVar to_from_var              = {.token = VAR_TO_FROM};
constinit ModuleVar nav_signal_var           = {.token = VAR_NAV_SIGNAL};
constinit ModuleVar gps_cross_track_var      = {.token = VAR_GPS_CROSS_TRACK};
constinit ModuleVar nav_is_localizer_var     = {.token = VAR_NAV_IS_LOCALIZER};
constinit ModuleVar display_power_var        = {.token = VAR_DISPLAY_POWER};
constinit ModuleVar glideslope_valid_var     = {.token = VAR_GLIDESLOPE_VALID};

constinit static ModuleVar *const hsi_module_vars[] = {
    &relative_bearing_var,
    &gps_drives_nav_var,
    &bearing_source_valid_var,
    &gps_desired_track_var,
    &gps_bearing_var,
    &heading_var,
    &to_from_var,
    &nav_signal_var,
    &gps_cross_track_var,
    &nav_is_localizer_var,
    &display_power_var,
    &glideslope_valid_var,
    nullptr,
};
// clang-format on

/* ---------------------------------------------------------------------
** Frame: the elements are updated before the refresh, so the callbacks
** see the previous update's module variables and the visibility step,
** run last, sees this update's.  No click areas.
*/
constinit const GaugeFrameConfig gauge_frame_config = {
    .mouse_rects = nullptr,
    .module_vars = hsi_module_vars,
    .refresh_order = REFRESH_AFTER_ELEMENTS,
    .after_install = nullptr,
    .after_update = update_visibility,
};
