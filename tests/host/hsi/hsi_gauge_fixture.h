/* hsi_gauge_fixture.h: the built velkaro.gau loaded into the panel host,
** as the simulator would load it, with helpers in the gauge's own terms.
**
** HsiGauge installs and initializes the gauge in SetUp.  Host variables
** are set by token; element state is read by element name (the host
** knows the HSI's names in tree order).  settle() runs two updates, so
** that the callbacks, which see the module variables of the update
** before, have caught up with what was set.
*/
#ifndef HSI_GAUGE_FIXTURE_H
#define HSI_GAUGE_FIXTURE_H

#include "build_paths.h"
#include "services/panel_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

/* Host variable tokens, written out from the gauge's documented list. */
namespace tok {
constexpr uint32_t readout_trigger = 0x01, bearing_source_valid = 0x14, dme_distance = 0x1F,
                   dme_ground_speed = 0x20, relative_bearing = 0x27, nav_deviation = 0x28,
                   glideslope_deviation = 0x29, to_from = 0x2B, glideslope_valid = 0x2C, selected_course = 0x2D,
                   nav_ident = 0x2F, nav_signal = 0x31, heading = 0x51, selected_heading = 0x6B,
                   wind_speed = 0x157, wind_direction = 0x158, display_power = 0x2F3, gps_ground_speed = 0x340,
                   gps_distance = 0x343, gps_bearing = 0x344, gps_cross_track = 0x345, gps_desired_track = 0x346,
                   gps_waypoint_ident = 0x347, gps_drives_nav = 0x350, nav_is_localizer = 0x35A;
}

/* The twelve module variables' tokens, in binding order. */
inline constexpr uint32_t module_var_tokens[12] = {
    tok::relative_bearing, tok::gps_drives_nav, tok::bearing_source_valid, tok::gps_desired_track,
    tok::gps_bearing,      tok::heading,        tok::to_from,              tok::nav_signal,
    tok::gps_cross_track,  tok::nav_is_localizer, tok::display_power,      tok::glideslope_valid,
};

/* The fifteen elements the visibility step governs. */
inline const char *const governed_elements[15] = {
    "to_pointer",      "from_pointer",   "bearing_pointer",  "course_deviation_bar", "localizer_deviation_bar",
    "glideslope_scale", "glideslope_pointer", "heading_readout", "wind_readout",      "waypoint_readout",
    "distance_readout", "source_readout", "speed_readout",    "course_readout",       "wind_arrow",
};

inline const char *const always_drawn_elements[5] = {
    "hsi_background", "compass_rose", "rose_overlay", "heading_bug", "course_pointer",
};

class HsiGauge : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<GaugeSession>(built_file("velkaro.gau"));
        session->install();
        session->initialize();
    }

    VariableStore &vars() { return session->vars(); }
    void set(uint32_t token, double value) { vars().set_double(token, value); }

    HostElement &el(const std::string &name)
    {
        HostElement *e = session->elements().element_named(name);
        if (!e)
            throw HostError("no element named " + name);
        return *e;
    }
    std::string text(const std::string &name) { return el(name).state.text ? el(name).state.text : "(null)"; }
    double value(const std::string &name) { return el(name).state.value; }
    bool hidden(const std::string &name) { return el(name).hidden(); }

    void settle()
    {
        session->update();
        session->update();
    }

    std::unique_ptr<GaugeSession> session;
};

#endif
