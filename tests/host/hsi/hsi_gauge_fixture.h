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
#include "hsi_gauge.h"
#include "services/panel_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

/* The fifteen elements the visibility step governs. */
inline const char *const governed_elements[15] = {
    "to_pointer",       "from_pointer",       "bearing_pointer", "course_deviation_bar", "localizer_deviation_bar",
    "glideslope_scale", "glideslope_pointer", "heading_readout", "wind_readout",         "waypoint_readout",
    "distance_readout", "source_readout",     "speed_readout",   "course_readout",       "wind_arrow",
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
