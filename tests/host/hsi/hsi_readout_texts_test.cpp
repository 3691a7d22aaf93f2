/* hsi_readout_texts_test.cpp: the seven readout texts of the loaded HSI,
** table by table, for the values where a readout changes form: the edges
** of the ranges, the caps, the dash and blank texts and the cut to the
** buffer.  The values go in as the host's raw variables (radians, metres,
** metres per second), so the gauge's own conversions pick each text; the
** host runs at its default x87 precision.  A failing row prints the host
** values it was given. */
#include "hsi_gauge_fixture.h"
#include "hsi_readout_cases.h"

#include <initializer_list>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double NM_PER_M = 0.000539; /* the gauge's factors, to choose raw values */
constexpr double KTS_PER_MS = 1.936;

/* The raw GPS distance that converts to about nm nautical miles. */
constexpr double metres(double nm)
{
    return nm / NM_PER_M;
}

/* The rows at an edge convert to the intended side of it in double
** arithmetic, as the gauge computes. */
static_assert((metres(10.0) - 1.0) * NM_PER_M < 10.0, "a metre short of 10 stays below 10");
static_assert((metres(10.0) + 1.0) * NM_PER_M > 10.0, "a metre past 10 is above 10");
static_assert(metres(10.0) * NM_PER_M >= 10.0, "10 converts to no less than 10");
static_assert(metres(100.0) * NM_PER_M >= 100.0, "100 converts to no less than 100");
static_assert(metres(9.9999996) * NM_PER_M < 10.0, "just below 10");
static_assert(-150.0 / KTS_PER_MS * KTS_PER_MS <= -150.0, "-150 knots truncates to -150");

class HsiReadoutTexts : public HsiGauge {
protected:
    void SetUp() override
    {
        HsiGauge::SetUp();
        set(tok::display_power, 1.0);
    }

    /* Lets the callbacks catch up with the values set and checks the
    ** readout's text, naming the inputs of the row. */
    void expect_text(const char *readout, const char *expected, std::initializer_list<uint32_t> inputs)
    {
        settle();
        std::string given;
        for (uint32_t token : inputs)
            given += "  " + vars().describe(token);
        EXPECT_EQ(text(readout), expected) << readout << " with" << given;
    }
};

TEST_F(HsiReadoutTexts, Course)
{
    static constexpr struct Row {
        double gps, track_rad, course;
        const char *text;
    } rows[] = {
        /* gps   track     course  text */
        {1.0, -PI / 2, 123.0, "DTK 269"}, /* just below 270: 57.29578 and truncation */
        {1.0, PI / 2,  123.0, "DTK 090"},
        {1.0, -PI,     123.0, "DTK 179"},
        {1.0, 0.0,     123.0, "DTK 000"},
        {1.0, 2 * PI,  123.0, "DTK 360"},
        {0.0, PI / 2,  0.4,   "CRS 000"},
        {0.0, PI / 2,  45.9,  "CRS 045"},
        {0.5, PI / 2,  0.4,   "CRS 000"}, /* 0.5 and 2.0 are not GPS mode */
        {0.5, PI / 2,  45.9,  "CRS 045"},
        {2.0, PI / 2,  0.4,   "CRS 000"},
        {2.0, PI / 2,  45.9,  "CRS 045"},
    };
    for (const Row &r : rows) {
        set(tok::gps_drives_nav, r.gps);
        set(tok::gps_desired_track, r.track_rad);
        set(tok::selected_course, r.course);
        expect_text("course_readout", r.text, {tok::gps_drives_nav, tok::gps_desired_track, tok::selected_course});
    }
}

TEST_F(HsiReadoutTexts, Source)
{
    for (const SourceCase &r : source_cases) {
        set(tok::gps_drives_nav, r.gps);
        set(tok::nav_is_localizer, r.localizer);
        expect_text("source_readout", r.text, {tok::gps_drives_nav, tok::nav_is_localizer});
    }
}

TEST_F(HsiReadoutTexts, Speed)
{
    static constexpr struct Row {
        double gps, signal, gps_ms, dme_kts;
        const char *text;
    } rows[] = {
        /* gps  signal  gps m/s                 dme kts  text */
        {1.0, 0.0, 0.0,                 120.0,  "  0 KTS"},
        {1.0, 0.0, 3.05,                120.0,  "  5 KTS"}, /* 5.90 knots */
        {1.0, 0.0, 129.5,               120.0,  "250 KTS"}, /* 250.7 */
        {1.0, 0.0, 600.0,               120.0,  "999 KTS"}, /* 1161.6, capped */
        {1.0, 0.0, -5.5 / KTS_PER_MS,   120.0,  " -5 KTS"}, /* no lower cap */
        {1.0, 0.0, -150.0 / KTS_PER_MS, 120.0,  "-150 KT"}, /* cut to seven */
        {0.0, 1.0, 600.0,               0.0,    "  0 KTS"}, /* station present: DME speed */
        {0.0, 1.0, 600.0,               1200.0, "999 KTS"},
        {0.0, 1.0, 600.0,               -1.0,   "   "    }, /* negative: blank */
        {0.0, 0.0, 600.0,               250.0,  "   "    }, /* no station */
        {0.5, 1.0, 600.0,               120.0,  "120 KTS"}, /* 0.5 is not GPS mode */
    };
    for (const Row &r : rows) {
        set(tok::gps_drives_nav, r.gps);
        set(tok::nav_signal, r.signal);
        set(tok::gps_ground_speed, r.gps_ms);
        set(tok::dme_ground_speed, r.dme_kts);
        expect_text("speed_readout", r.text,
                    {tok::gps_drives_nav, tok::nav_signal, tok::gps_ground_speed, tok::dme_ground_speed});
    }
}

TEST_F(HsiReadoutTexts, Distance)
{
    static constexpr struct Row {
        double gps, gps_bearing, signal, dme_nm, gps_m;
        const char *text;
    } rows[] = {
        /* gps  bearing  signal  dme nm  gps m                    text */
        {1.0, 0.5, 0.0, 5.0,    0.0,                "GPS 0.0"},
        {1.0, 0.5, 0.0, 5.0,    metres(0.96),       "GPS 0.9"},
        {1.0, 0.5, 0.0, 5.0,    metres(9.99),       "GPS 9.9"},
        {1.0, 0.5, 0.0, 5.0,    metres(10.0) - 1.0, "GPS 9.9"}, /* a metre short of 10 */
        {1.0, 0.5, 0.0, 5.0,    metres(9.9999996),  "GPS 10."}, /* six decimals carry */
        {1.0, 0.5, 0.0, 5.0,    metres(10.0),       "GPS10.0"},
        {1.0, 0.5, 0.0, 5.0,    metres(10.0) + 1.0, "GPS10.0"}, /* a metre past it */
        {1.0, 0.5, 0.0, 5.0,    metres(99.9),       "GPS99.9"},
        {1.0, 0.5, 0.0, 5.0,    metres(100.0),      "GPS 100"},
        {1.0, 0.5, 0.0, 5.0,    metres(123.9),      "GPS 123"},
        {1.0, 0.5, 0.0, 5.0,    metres(999.0),      "GPS 999"},
        {1.0, 0.5, 0.0, 5.0,    1e9,                "GPS 999"}, /* capped */
        {1.0, 0.5, 0.0, 5.0,    metres(-0.5),       "GPS -0."},
        {1.0, 0.0, 1.0, 5.0,    metres(5.0),        "GPS ---"}, /* no waypoint */
        {0.0, 0.5, 1.0, -1.0,   metres(5.0),        "DME ---"},
        {0.0, 0.5, 1.0, 0.0,    metres(5.0),        "DME 0.0"},
        {0.0, 0.5, 1.0, 10.0,   metres(5.0),        "DME10.0"},
        {0.0, 0.5, 1.0, 100.0,  metres(5.0),        "DME 100"},
        {0.0, 0.5, 1.0, 999.0,  metres(5.0),        "DME 999"},
        {0.0, 0.5, 1.0, 5000.0, metres(5.0),        "DME 999"}, /* capped */
        {0.0, 0.5, 0.0, 5.0,    metres(5.0),        "DME ---"}, /* no station */
    };
    for (const Row &r : rows) {
        set(tok::gps_drives_nav, r.gps);
        set(tok::gps_bearing, r.gps_bearing);
        set(tok::nav_signal, r.signal);
        set(tok::dme_distance, r.dme_nm);
        set(tok::gps_distance, r.gps_m);
        expect_text("distance_readout", r.text,
                    {tok::gps_drives_nav, tok::gps_bearing, tok::nav_signal, tok::dme_distance, tok::gps_distance});
    }
}

TEST_F(HsiReadoutTexts, Waypoint)
{
    static constexpr struct Row {
        double gps, gps_bearing, signal;
        const char *nav_ident, *gps_ident, *text;
    } rows[] = {
        /* gps  bearing  signal  nav ident  gps ident  text */
        {1.0, 0.5, 0.0, "SEA",    "KSEA",   " KSEA"},
        {1.0, 0.5, 0.0, "SEA",    "BFI",    "  BFI"},
        {1.0, 0.5, 0.0, "SEA",    "",       "     "},
        {1.0, 0.5, 0.0, "SEA",    "ABCDEF", "ABCDE"}, /* the first five */
        {1.0, 0.0, 1.0, "SEA",    "KSEA",   "-----"}, /* no waypoint */
        {0.0, 0.5, 1.0, "ABCD",   "KSEA",   " ABCD"},
        {0.0, 0.5, 1.0, "SEA",    "KSEA",   "  SEA"},
        {0.0, 0.5, 1.0, "",       "KSEA",   "     "},
        {0.0, 0.5, 1.0, "ABCDEF", "KSEA",   "ABCDE"},
        {0.0, 0.5, 0.0, "SEA",    "KSEA",   " --- "}, /* no station */
    };
    for (const Row &r : rows) {
        set(tok::gps_drives_nav, r.gps);
        set(tok::gps_bearing, r.gps_bearing);
        set(tok::nav_signal, r.signal);
        vars().set_text(tok::nav_ident, r.nav_ident);
        vars().set_text(tok::gps_waypoint_ident, r.gps_ident);
        expect_text("waypoint_readout", r.text,
                    {tok::gps_drives_nav, tok::gps_bearing, tok::nav_signal, tok::nav_ident, tok::gps_waypoint_ident});
    }
}

TEST_F(HsiReadoutTexts, Wind)
{
    for (const WindCase &r : wind_cases) {
        set(tok::wind_direction, r.direction);
        set(tok::wind_speed, r.speed);
        expect_text("wind_readout", r.text, {tok::wind_direction, tok::wind_speed});
    }
}

TEST_F(HsiReadoutTexts, Heading)
{
    for (const HeadingCase &r : heading_cases) {
        set(tok::heading, r.heading);
        expect_text("heading_readout", r.text, {tok::heading});
    }
}

} // namespace
