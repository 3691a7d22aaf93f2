/* hsi_gauge.h: the HSI gauge's facts as its tests write them out, once
** for both levels: the host variable tokens it reads, its twelve module
** variables in binding order and its twenty elements in tree order with
** the header fields of each.
**
** The values are written from the gauge's documented behaviour, not taken
** from its headers, so that a changed record in the gauge fails here.
*/
#ifndef TESTS_HSI_GAUGE_H
#define TESTS_HSI_GAUGE_H

#include "gauge_records.h"

#include <cstdint>

/* Host variable tokens, written out from the gauge's documented list. */
namespace tok {
constexpr uint32_t readout_trigger = 0x01, bearing_source_valid = 0x14, dme_distance = 0x1F, dme_ground_speed = 0x20,
                   relative_bearing = 0x27, nav_deviation = 0x28, glideslope_deviation = 0x29, to_from = 0x2B,
                   glideslope_valid = 0x2C, selected_course = 0x2D, nav_ident = 0x2F, nav_signal = 0x31, heading = 0x51,
                   selected_heading = 0x6B, wind_speed = 0x157, wind_direction = 0x158, display_power = 0x2F3,
                   gps_ground_speed = 0x340, gps_distance = 0x343, gps_bearing = 0x344, gps_cross_track = 0x345,
                   gps_desired_track = 0x346, gps_waypoint_ident = 0x347, gps_drives_nav = 0x350,
                   nav_is_localizer = 0x35A;
}

/* The twelve module variables' tokens, in binding order. */
inline constexpr uint32_t module_var_tokens[12] = {
    tok::relative_bearing,  tok::gps_drives_nav, tok::bearing_source_valid,
    tok::gps_desired_track, tok::gps_bearing,    tok::heading,
    tok::to_from,           tok::nav_signal,     tok::gps_cross_track,
    tok::nav_is_localizer,  tok::display_power,  tok::glideslope_valid,
};

/* The elements in tree order, each the only child of the one before:
** the header fields the host reads, as installed (before an update). */
struct HsiElementRow {
    const char *name;
    uint32_t kind;
    int32_t resource_id, x, y, offset_x, offset_y;
    uint32_t image_flags;
};

// clang-format off
inline constexpr HsiElementRow hsi_element_rows[] = {
    /* name                      kind                  resource   x    y  off_x off_y flags */
    {"hsi_background",          ELEMENT_STATIC_IMAGE, 0x1000,   0,   0,    0,    0, 0x11},
    {"compass_rose",            ELEMENT_SPRITE,       0x1100,  44,  53,  118,  127, 0x87},
    {"rose_overlay",            ELEMENT_STATIC_IMAGE, 0x1200,  13,  15,    0,    0, 0x07},
    {"heading_readout",         ELEMENT_STRING,       -1,     103,  22,    0,    0, 0x06},
    {"wind_readout",            ELEMENT_STRING,       -1,      15, 201,    0,    0, 0x06},
    {"waypoint_readout",        ELEMENT_STRING,       -1,      20,  46,    0,    0, 0x06},
    {"distance_readout",        ELEMENT_STRING,       -1,      20,  33,    0,    0, 0x06},
    {"source_readout",          ELEMENT_STRING,       -1,      20,  20,    0,    0, 0x06},
    {"speed_readout",           ELEMENT_STRING,       -1,     155,  33,    0,    0, 0x06},
    {"course_readout",          ELEMENT_STRING,       -1,     154, 201,    0,    0, 0x06},
    {"heading_bug",             ELEMENT_NEEDLE,       0x1400, 118, 126,    7,  -74, 0x87},
    {"bearing_pointer",         ELEMENT_NEEDLE,       0x1300, 118, 126,    6,   73, 0x87},
    {"course_pointer",          ELEMENT_NEEDLE,       0x1500, 118, 126,   37,   66, 0x87},
    {"to_pointer",              ELEMENT_NEEDLE,       0x1600, 118, 126,    8,  -15, 0x87},
    {"from_pointer",            ELEMENT_NEEDLE,       0x1600, 118, 126,    8,  -15, 0x87},
    {"course_deviation_bar",    ELEMENT_SPRITE,       0x1800,  44,  52,  118,  126, 0x87},
    {"localizer_deviation_bar", ELEMENT_SPRITE,       0x1900,  44,  52,  118,  126, 0x87},
    {"glideslope_scale",        ELEMENT_STATIC_IMAGE, 0x2100, 205,  83,    0,    0, 0x06},
    {"glideslope_pointer",      ELEMENT_SLIDER,       0x2000, 196, 118,    0,    0, 0x07},
    {"wind_arrow",              ELEMENT_NEEDLE,       0x2200,  33, 178,    2,   15, 0x87},
};
// clang-format on

#endif
