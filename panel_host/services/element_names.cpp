/* element_names.cpp: the element names of the known gauges, in tree order. */
#include "services/element_names.h"

#include <cstring>

static const char *const torque_elements[] = {
    "panel_background", "target_readout", "arm_lamp", "on_lamp", nullptr};

static const char *const hsi_elements[] = {
    "hsi_background",       "compass_rose",            "rose_overlay",     "heading_readout",
    "wind_readout",         "waypoint_readout",        "distance_readout", "source_readout",
    "speed_readout",        "course_readout",          "heading_bug",      "bearing_pointer",
    "course_pointer",       "to_pointer",              "from_pointer",     "course_deviation_bar",
    "localizer_deviation_bar", "glideslope_scale",     "glideslope_pointer", "wind_arrow",
    nullptr};

struct KnownGauge {
    const char *gauge_name;
    const char *const *elements;
};

static const KnownGauge known_gauges[] = {
    /* gauge name   elements in tree order */
    {"QOR.vand",    torque_elements},
    {"velkaro",     hsi_elements},
};

std::vector<std::string> known_element_names(const char *gauge_name)
{
    std::vector<std::string> names;
    if (!gauge_name)
        return names;
    for (const KnownGauge &gauge : known_gauges) {
        if (std::strcmp(gauge.gauge_name, gauge_name) != 0)
            continue;
        for (const char *const *name = gauge.elements; *name; name++)
            names.push_back(*name);
    }
    return names;
}
