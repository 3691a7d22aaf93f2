/* hsi_display_test.cpp: what the loaded HSI shows for a few situations,
** read back from the host: the seven texts, the needle angles and sprite
** axes, and which elements are hidden.  The host checks every text against
** its buffer's guard bytes and fails the update on an overrun. */
#include "hsi_gauge_fixture.h"

#include <cfloat>
#include <cmath>

namespace {

// Gives the GPS track and bearing in radians, the unit in which these raw host variables go in;
// the gauge turns them into degrees.
const double PI = 3.14159265358979323846;

// Filled by position, so a row must keep this order, which is also the order in which expect_texts
// checks the readouts.
struct Texts {
    const char *course, *source, *speed, *distance, *waypoint, *wind, *heading;
};

class HsiDisplay : public HsiGauge {
protected:
    // Compares whole strings, padding blanks included, so "   " and "" are different results. The
    // checks are non-fatal: one wrong readout does not keep the others from being reported, and
    // the situation string tells the calls apart.
    void expect_texts(const Texts &t, const char *situation)
    {
        EXPECT_EQ(text("course_readout"), t.course) << situation;
        EXPECT_EQ(text("source_readout"), t.source) << situation;
        EXPECT_EQ(text("speed_readout"), t.speed) << situation;
        EXPECT_EQ(text("distance_readout"), t.distance) << situation;
        EXPECT_EQ(text("waypoint_readout"), t.waypoint) << situation;
        EXPECT_EQ(text("wind_readout"), t.wind) << situation;
        EXPECT_EQ(text("heading_readout"), t.heading) << situation;
    }

    /* The governed elements that are drawn, by name. */
    std::vector<std::string> drawn_governed()
    {
        // Names are collected in the order of governed_elements, so an expected list must follow
        // that order as well as hold the right names.
        std::vector<std::string> drawn;
        for (const char *name : governed_elements)
            if (!hidden(name))
                drawn.push_back(name);
        return drawn;
    }

    // Baseline with the display on. It leaves station signal, TO/FROM flag, GPS mode and GPS
    // bearing to each test, and a test that wants another value for something set here has to set
    // it after this call.
    void common_flight_values()
    {
        set(tok::display_power, 1.0);
        set(tok::heading, 90.4);
        set(tok::selected_course, 45.9);
        set(tok::selected_heading, 120.0);
        set(tok::wind_direction, 270.6);
        set(tok::wind_speed, 7.6);
        set(tok::dme_distance, 12.34);
        set(tok::dme_ground_speed, 250.0);
        set(tok::gps_ground_speed, 129.5);
        set(tok::gps_distance, 100000.0); /* 53.9 nautical miles */
        set(tok::gps_desired_track, -PI / 2);
        vars().set_text(tok::nav_ident, "SEA");
        vars().set_text(tok::gps_waypoint_ident, "KSEA");
    }
};

TEST_F(HsiDisplay, VorWithAStation)
{
    // Worked values: 129.5 m/s times 1.936 is 250.7 knots, and 100000 m times 0.000539 is 53.9
    // nautical miles.
    common_flight_values();
    set(tok::nav_signal, 1.0);
    set(tok::bearing_source_valid, 1.0);
    set(tok::glideslope_valid, 1.0);
    vars().set_int(tok::to_from, 1);
    // Both updates are needed: the first refreshes the module variables, and the second lets the
    // callbacks build texts from them.
    settle();
    // Course 45.9 and heading 90.4 lose their fractions, and so does wind direction 270.6, but the
    // wind speed of 7.6 m/s, a little under 15 knots, shows as 15. The distance 12.34 is cut after
    // one decimal, and the identifier is right-aligned in five characters.
    expect_texts({"CRS 045", "VOR1", "250 KTS", "DME12.3", "  SEA", "270/15", "090"}, "VOR");
    // Thirteen of the fifteen: from_pointer stays hidden because to_from is 1, and the localizer
    // bar because the source is a VOR.
    EXPECT_EQ(drawn_governed(),
              (std::vector<std::string>{"to_pointer", "bearing_pointer", "course_deviation_bar", "glideslope_scale",
                                        "glideslope_pointer", "heading_readout", "wind_readout", "waypoint_readout",
                                        "distance_readout", "source_readout", "speed_readout", "course_readout",
                                        "wind_arrow"}));
    // The callback's return value keeps the fraction that the text drops.
    EXPECT_EQ(value("course_readout"), 45.9) << "the course readout returns its course";
}

TEST_F(HsiDisplay, LocalizerWithoutAStation)
{
    // nav_signal is deliberately not set here, so to_from 1 must not bring up the TO pointer,
    // while the localizer bar is drawn even without a station.
    common_flight_values();
    set(tok::nav_is_localizer, 1.0);
    vars().set_int(tok::to_from, 1);
    settle();
    // Each readout has its own form for a missing station: speed is three blanks, distance has
    // dashes after its label, and the identifier is dashes between blanks.
    expect_texts({"CRS 045", "LOC1", "   ", "DME ---", " --- ", "270/15", "090"}, "localizer");
    EXPECT_EQ(drawn_governed(), (std::vector<std::string>{"localizer_deviation_bar", "heading_readout", "wind_readout",
                                                          "waypoint_readout", "distance_readout", "source_readout",
                                                          "speed_readout", "course_readout", "wind_arrow"}));
}

TEST_F(HsiDisplay, GpsWithAWaypoint)
{
    common_flight_values();
    set(tok::gps_drives_nav, 1.0);
    set(tok::gps_bearing, 0.5);
    set(tok::nav_signal, 1.0);
    set(tok::glideslope_valid, 1.0);
    // With a VOR station this value would show the FROM pointer; in GPS mode both pointers stay
    // hidden, as do the glideslope elements despite glideslope_valid.
    vars().set_int(tok::to_from, 2);
    settle();
    // A track of -PI/2 becomes a hair less than 270 degrees, since the gauge multiplies by
    // 57.29578, and truncation then leaves 269.
    expect_texts({"DTK 269", "GPS ", "250 KTS", "GPS53.9", " KSEA", "270/15", "090"}, "GPS");
    EXPECT_EQ(drawn_governed(),
              (std::vector<std::string>{"bearing_pointer", "course_deviation_bar", "heading_readout", "wind_readout",
                                        "waypoint_readout", "distance_readout", "source_readout", "speed_readout",
                                        "course_readout", "wind_arrow"}));

    set(tok::gps_bearing, 0.0);
    // A GPS bearing of exactly zero means no waypoint. Visibility would react after one update,
    // but the dashes in the texts need the second.
    settle();
    EXPECT_EQ(text("distance_readout"), "GPS ---");
    EXPECT_EQ(text("waypoint_readout"), "-----");
    EXPECT_TRUE(hidden("bearing_pointer"));
    EXPECT_TRUE(hidden("course_deviation_bar"));
}

TEST_F(HsiDisplay, DisplayOffHidesTheFifteen)
{
    // Must come before the display_power line below, because it switches the display on. The other
    // values would draw most elements, so only the power can account for the empty list.
    common_flight_values();
    set(tok::display_power, 0.0);
    set(tok::nav_signal, 1.0);
    set(tok::bearing_source_valid, 1.0);
    set(tok::glideslope_valid, 1.0);
    vars().set_int(tok::to_from, 1);
    settle();
    EXPECT_TRUE(drawn_governed().empty());
    for (const char *name : always_drawn_elements)
        EXPECT_FALSE(hidden(name)) << name;

    set(tok::display_power, -1.0); /* non-zero, not positive */
    settle();
    // Compared with the VOR case at power 1.0, only to_pointer and course_deviation_bar drop out:
    // they need more than a non-zero power, while the other elements listed here accept -1.0.
    EXPECT_EQ(drawn_governed(),
              (std::vector<std::string>{"bearing_pointer", "glideslope_scale", "glideslope_pointer", "heading_readout",
                                        "wind_readout", "waypoint_readout", "distance_readout", "source_readout",
                                        "speed_readout", "course_readout", "wind_arrow"}));
}

/* Needle angles and sprite axes as the host took them from the callbacks
** (or, without a callback, from the source). */
TEST_F(HsiDisplay, AnglesAndAxes)
{
    set(tok::heading, 350.0);
    set(tok::selected_heading, 10.0);
    set(tok::selected_course, 10.0);
    set(tok::relative_bearing, -30.0);
    set(tok::wind_direction, 10.0);
    set(tok::nav_deviation, 40.0);
    set(tok::glideslope_deviation, -91.25);
    set(tok::gps_cross_track, 5000.0);
    settle();
    EXPECT_EQ(el("compass_rose").state.turn, 350.0) << "the heading itself, no callback";
    // (360 - 350) + 10 + 180 = 200.
    EXPECT_EQ(value("heading_bug"), 200.0);
    // (360 - 350) + 10 = 20; the TO pointer below adds half a turn to this, and the FROM pointer
    // does not.
    EXPECT_EQ(value("course_pointer"), 20.0);
    EXPECT_EQ(value("to_pointer"), 200.0);
    EXPECT_EQ(value("from_pointer"), 20.0);
    EXPECT_EQ(value("bearing_pointer"), -30.0) << "relative bearing as it comes";
    EXPECT_EQ(value("wind_arrow"), 20.0);
    // The host state holds the value before the record's scale: the bar's x scale is -0.25, yet 40
    // is expected here. The same goes for the turn (scale -1) and the glideslope shift (scale
    // 0.4).
    EXPECT_EQ(el("course_deviation_bar").state.shift_x, 40.0);
    EXPECT_EQ(el("course_deviation_bar").state.turn, 20.0);
    EXPECT_EQ(el("localizer_deviation_bar").state.shift_x, 40.0);
    EXPECT_EQ(el("localizer_deviation_bar").state.turn, 20.0);
    EXPECT_EQ(el("glideslope_pointer").state.shift_y, -91.25);

    set(tok::gps_drives_nav, 0.5); /* GPS-driven for the value callbacks */
    set(tok::gps_desired_track, PI / 2);
    set(tok::gps_bearing, -PI / 2);
    set(tok::heading, 0.0);
    settle();
    // The tolerance covers the rounded factor: PI/2 times 57.29578 is about 90.0000008, not 90.
    EXPECT_NEAR(value("course_pointer"), 90.0, 1e-5);
    EXPECT_NEAR(el("course_deviation_bar").state.turn, 90.0, 1e-5);
    EXPECT_NEAR(el("course_deviation_bar").state.shift_x, 55.0, 1e-9) << "5000 m of cross-track";
    EXPECT_EQ(el("localizer_deviation_bar").state.shift_x, 40.0) << "no callback: nav_deviation";
    // -PI/2 is -90 degrees, brought into the positive range as 270.
    EXPECT_NEAR(value("bearing_pointer"), 270.0, 1e-5);
    EXPECT_EQ(text("course_readout"), "CRS 010") << "0.5 is not GPS mode for the readouts";
}

/* Texts that would not fit: the host's guard bytes stay intact. */
TEST_F(HsiDisplay, LongAndHugeValuesStayWithinTheBuffers)
{
    set(tok::display_power, 1.0);
    set(tok::gps_drives_nav, 1.0);
    set(tok::gps_bearing, 1.0);
    set(tok::gps_distance, -1e308);
    set(tok::gps_ground_speed, -DBL_MAX);
    set(tok::wind_direction, 1e300);
    set(tok::wind_speed, 1e300);
    set(tok::heading, -1e300);
    // Far longer than the five characters the waypoint readout shows, so the copy itself has to be
    // bounded.
    vars().set_text(tok::gps_waypoint_ident, std::string(3000, 'W'));
    // Fatal on purpose: after a failed update the texts below would tell nothing.
    ASSERT_NO_THROW(settle());
    EXPECT_EQ(text("distance_readout"), "GPS -53");
    // Out-of-range values end up as the 32-bit limit 2147483648, and each readout keeps only what
    // fits: seven characters here, six for the wind and three for the heading.
    EXPECT_EQ(text("speed_readout"), "-214748");
    EXPECT_EQ(text("waypoint_readout"), "WWWWW");
    EXPECT_EQ(text("wind_readout"), "214748");
    EXPECT_EQ(text("heading_readout"), "-21");

    set(tok::gps_drives_nav, 0.0);
    set(tok::nav_signal, 1.0);
    set(tok::dme_distance, -1e308);
    vars().set_null_text(tok::nav_ident);
    ASSERT_NO_THROW(settle());
    // A negative DME distance counts as no distance and gives dashes, whereas the negative GPS
    // distance above was printed and cut.
    EXPECT_EQ(text("distance_readout"), "DME ---");
    EXPECT_EQ(text("waypoint_readout"), "     ") << "a null identifier shows as empty text";
}

} // namespace
