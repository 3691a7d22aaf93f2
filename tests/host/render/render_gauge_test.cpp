/* render_gauge_test.cpp: the built gauges drawn by a renderer that keeps
** its pictures between plots (redrawing only what changed) against a
** full drawing of the same state, over flights in which every kind of
** element moves, appears, disappears and changes its text. */
#include "build_paths.h"
#include "hsi_gauge.h"
#include "torque_gauge.h"

#include "render/panel_render.h"
#include "services/gauge_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Step = std::function<void(GaugeSession &)>;

/* Flies steps one update each; after each, the kept renderer's picture
** must be the one-shot renderer's, pixel for pixel. */
static void expect_incremental_equals_full(const std::string &module, const std::vector<Step> &steps, const Step &start)
{
    GaugeSession s(module);
    s.install();
    s.initialize();
    start(s);
    s.update();
    PanelRenderer kept;
    for (size_t k = 0; k < steps.size(); k++) {
        steps[k](s);
        s.update();
        const RenderImage &incremental = kept.plot(s.root(), s.elements());
        const RenderImage full = plot_elements_image(s.root(), s.elements());
        ASSERT_GT(full.width, 0);
        ASSERT_EQ(incremental.width, full.width);
        ASSERT_EQ(incremental.height, full.height);
        size_t first = 0;
        while (first < full.pixels.size() && incremental.pixels[first] == full.pixels[first])
            first++;
        ASSERT_EQ(first, full.pixels.size())
            << "step " << k << ": first differs at " << first % full.width << "," << first / full.width;
    }
    s.kill();
}

static Step set(uint32_t token, double value)
{
    return [=](GaugeSession &s) { s.vars().set_double(token, value); };
}

static Step set_text(uint32_t token, const char *text)
{
    return [=](GaugeSession &s) { s.vars().set_text(token, text); };
}

static Step click(int x, int y)
{
    return [=](GaugeSession &s) { s.click(x, y); };
}

static const Step nothing = [](GaugeSession &) {};

TEST(RenderGauge, HsiRedrawnInPartsEqualsFullDrawing)
{
    const Step start = [](GaugeSession &s) {
        s.vars().set_double(tok::display_power, 1.0);
        s.vars().set_double(tok::heading, 90.4);
        s.vars().set_double(tok::selected_course, 45.9);
        s.vars().set_double(tok::selected_heading, 120.0);
        s.vars().set_double(tok::wind_direction, 270.6);
        s.vars().set_double(tok::wind_speed, 7.6);
        s.vars().set_double(tok::dme_distance, 12.34);
        s.vars().set_double(tok::nav_signal, 1.0);
        s.vars().set_double(tok::bearing_source_valid, 1.0);
        s.vars().set_double(tok::relative_bearing, -30.0);
        s.vars().set_double(tok::glideslope_valid, 1.0);
        s.vars().set_int(tok::to_from, 1);
        s.vars().set_text(tok::nav_ident, "SEA");
    };
    std::vector<Step> steps;
    /* The card, the bug, the pointers and the readouts turn: small steps,
    ** quarter turns, a turn through north and back. */
    for (double heading : {92.1, 93.8, 180.0, 270.0, 359.5, 0.25, 45.0, 44.9})
        steps.push_back(set(tok::heading, heading));
    for (double course : {47.0, 90.0, 300.5})
        steps.push_back(set(tok::selected_course, course));
    steps.push_back(set(tok::selected_heading, 10.0));
    steps.push_back(set(tok::wind_direction, 10.0));
    /* The bars and the glideslope pointer move; elements appear and go. */
    for (double deviation : {-40.0, 0.0, 127.0})
        steps.push_back(set(tok::nav_deviation, deviation));
    steps.push_back(set(tok::glideslope_deviation, 80.0));
    steps.push_back([](GaugeSession &s) { s.vars().set_int(tok::to_from, 2); });
    steps.push_back(set(tok::glideslope_valid, 0.0));
    steps.push_back(set(tok::nav_signal, 0.0));
    steps.push_back(set(tok::nav_signal, 1.0));
    steps.push_back(set(tok::nav_is_localizer, 1.0));
    /* The GPS drives: other readouts, other texts. */
    steps.push_back(set(tok::gps_drives_nav, 1.0));
    steps.push_back(set(tok::gps_distance, 100000.0));
    steps.push_back(set_text(tok::gps_waypoint_ident, "KSEA"));
    steps.push_back(set(tok::display_power, 0.0));
    steps.push_back(nothing);
    steps.push_back(set(tok::display_power, 1.0));
    steps.push_back(nothing);
    expect_incremental_equals_full(module_path("velkaro"), steps, start);
}

TEST(RenderGauge, TorqueStripRedrawnInPartsEqualsFullDrawing)
{
    const Step start = [](GaugeSession &s) {
        s.vars().set_double(TORQUE_1, 8192.0);
        s.vars().set_double(TORQUE_2, 8192.0);
    };
    /* The readout steps up and down (texts that come back), the lamps
    ** light and go out. */
    const std::vector<Step> steps = {click(39, 20),  click(16, 20), click(39, 20),  click(39, 20),
                                     click(113, 21), nothing,       click(113, 21), click(75, 21),
                                     click(75, 21),  click(16, 20), nothing};
    expect_incremental_equals_full(module_path("qorvand"), steps, start);
}
