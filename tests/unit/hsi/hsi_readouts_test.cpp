/* Unit tests of the seven readouts: each text for the cases that pick a
** form, the dash and blank texts, the caps, and the cut to max_length,
** with guard bytes behind every buffer.  Tables run at both x87
** precisions where the text depends on floating-point arithmetic. */
#include "hsi_fixture.h"
#include "hsi_readout_cases.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Rows write tracks as multiples of it, so their degrees come out slightly off the round number:
// PI / 2 * 57.29578 is about 90.0000008, not 90.
const double PI = 3.14159265358979323846;
// Distance rows divide by this factor, so the metres they feed in come back to the miles written
// in the row: 9.99 / NM_PER_M is about 18534 m, which reads as 9.99 again once multiplied.
const double NM_PER_M = 0.000539;
const double KTS_PER_MS = 1.936;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// A test writes the module variables and the readout's own sources, then has text_of or text_at
// call the callback and compares the stored text. SetUp zeroes everything between tests, but not
// between the rows of a table, so a row must write every input that an earlier row changed.
class Readouts : public HsiFixture {
protected:
    /* The module variables that pick a readout's form. */
    void set_source(double gps, double localizer, double signal, double gps_bearing)
    {
        // The four are written together so that no row inherits its form from the row before it.
        gps_drives_nav_var.value.d = gps;
        nav_is_localizer_var.value.d = localizer;
        nav_signal_var.value.d = signal;
        gps_bearing_var.value.d = gps_bearing;
    }

    // Does what text_of does, but under control word cw and inside the update scope. The
    // terminator and guard checks of text_of run there too, and the 64-bit word is back before the
    // caller compares the text.
    std::string text_at(StringElement &readout, uint16_t cw, double *result = nullptr)
    {
        return in_an_update(cw, [&] { return text_of(readout, result); });
    }
};

TEST_F(Readouts, AllVariablesZeroShowVorWithoutAStation)
{
    // Nothing is set here: the expectations rest on the zeroes from SetUp. A zero nav signal
    // counts as no station, hence dashes or blanks for speed, distance and waypoint, while course,
    // wind and heading print their zeroes.
    EXPECT_EQ(text_of(course_readout), "CRS 000");
    EXPECT_EQ(text_of(source_readout), "VOR1");
    EXPECT_EQ(text_of(speed_readout), "   ");
    EXPECT_EQ(text_of(distance_readout), "DME ---");
    EXPECT_EQ(text_of(waypoint_readout), " --- ");
    EXPECT_EQ(text_of(wind_readout), "000/00");
    EXPECT_EQ(text_of(heading_readout), "000");
}

TEST_F(Readouts, CourseShowsDesiredTrackInGpsModeAndCourseOtherwise)
{
    /* Radians whose degrees are subnormal; rounded to 53 bits first they end in ...7fe. */
    const double TINY_RAD = 0x0.0368e3ca38ea5p-1022, TINY_DEG = 0x0.c35ce6f6757ffp-1022;
    // The text is truncated, so the inexact factor can cost a whole degree: -PI / 2 gives about
    // -90.0000008, plus 360 is 269.9999992, printed as 269. The error grows to about 3e-6 at 2 *
    // PI, which the tolerance of 1e-5 covers. A full turn is printed as 360, not folded to 000.
    struct Row {
        double gps, track_rad, course;
        const char *text;
        double result, tolerance;
    } rows[] = {
        /* gps   track       course   text        result */
        {1.0, -PI / 2,  123.0,  "DTK 269", 270.0,    1e-5}, /* just below 270: 57.29578 and truncation */
        {1.0, PI / 2,   123.0,  "DTK 090", 90.0,     1e-5},
        {1.0, -PI,      123.0,  "DTK 179", 180.0,    1e-5},
        {1.0, 0.0,      123.0,  "DTK 000", 0.0,      0.0 },
        {1.0, 2 * PI,   123.0,  "DTK 360", 360.0,    1e-5},
        {1.0, TINY_RAD, 123.0,  "DTK 000", TINY_DEG, 0.0 }, /* the IEEE product, not rounded twice */
        {0.5, PI / 2,   45.9,   "CRS 045", 45.9,     0.0 }, /* 0.5 is not GPS mode */
        {2.0, PI / 2,   0.4,    "CRS 000", 0.4,      0.0 },
        {0.0, 0.0,      359.99, "CRS 359", 359.99,   0.0 },
        {0.0, 0.0,      1e300,  "CRS 214", 1e300,    0.0 }, /* 2147483647, cut to seven */
        {0.0, 0.0,      -1e300, "CRS -21", -1e300,   0.0 },
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            gps_drives_nav_var.value.d = r.gps;
            gps_desired_track_var.value.d = r.track_rad;
            course_readout.sources[2].value.d = r.course;
            // No row expects -1.0, so a result that was never filled in fails the comparison
            // below.
            double result = -1.0;
            EXPECT_EQ(text_at(course_readout, cw, &result), r.text)
                << "gps " << r.gps << " track " << r.track_rad << " course " << r.course;
            // Must follow the text comparison, whose text_at call fills result. The first row
            // shows why both are checked: the text says 269 while the returned number is within
            // 1e-5 of 270. A tolerance of 0.0 demands the exact double.
            EXPECT_NEAR(result, r.result, r.tolerance) << "returns the number printed, before truncation";
        }
}

TEST_F(Readouts, CourseOfNaNShowsZero)
{
    // GPS mode is off after SetUp, so source 2 is the number shown. A bare x87 conversion turns
    // NaN into INT32_MIN, which would read "CRS -21" as in the -1e300 row above; the readout must
    // show zero instead.
    course_readout.sources[2].value.d = NaN;
    EXPECT_EQ(text_of(course_readout), "CRS 000");
}

TEST_F(Readouts, SourceTakesGpsModeBeforeTheLocalizer)
{
    // Signal and bearing stay 0, so the text has to follow from the GPS and localizer values
    // alone.
    for (const SourceCase &r : source_cases) {
        set_source(r.gps, r.localizer, 0.0, 0.0);
        EXPECT_EQ(text_of(source_readout), r.text) << "gps " << r.gps << " localizer " << r.localizer;
    }
}

TEST_F(Readouts, SpeedConvertsAndCapsTheGpsSpeedAndBlanksWithoutAStation)
{
    // Truncation is toward zero, so -5.5 knots shows as -5. Texts longer than seven characters
    // lose their end: "-150 KTS" has eight and becomes "-150 KT".
    struct Row {
        double gps, signal, gps_ms, dme_kts;
        const char *text;
    } rows[] = {
        /* gps  signal  gps m/s              dme kts  text */
        {1.0, 0.0,  0.0,                 -5.0,   "  0 KTS"},
        {1.0, 0.0,  3.05,                0.0,    "  5 KTS"}, /* 5.90 */
        {1.0, 0.0,  129.5,               0.0,    "250 KTS"}, /* 250.7 */
        {1.0, 0.0,  600.0,               0.0,    "999 KTS"}, /* capped */
        {1.0, 0.0,  -5.5 / KTS_PER_MS,   0.0,    " -5 KTS"}, /* no lower cap */
        {1.0, 0.0,  -150.5 / KTS_PER_MS, 0.0,    "-150 KT"},
        {1.0, 0.0,  -1e308,              0.0,    "-214748"}, /* INT32_MIN, cut */
        {0.0, 1.0,  600.0,               0.0,    "  0 KTS"}, /* station present: DME speed */
        {0.0, 0.5,  600.0,               120.0,  "120 KTS"},
        {0.0, 1.0,  0.0,                 99.9,   " 99 KTS"},
        {0.0, 1.0,  0.0,                 1200.0, "999 KTS"},
        {0.0, 1.0,  0.0,                 INF,    "999 KTS"},
        {0.0, 1.0,  0.0,                 -1.0,   "   "    }, /* negative: blank */
        {0.0, 1.0,  0.0,                 NaN,    "   "    },
        {0.0, 0.0,  0.0,                 250.0,  "   "    }, /* no station */
        {0.0, -1.0, 0.0,                 250.0,  "   "    },
        {0.5, 1.0,  600.0,               120.0,  "120 KTS"}, /* 0.5 is not GPS mode */
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            set_source(r.gps, 0.0, r.signal, 1.0);
            // Both speeds are loaded whichever one is in use, so the text proves which was picked:
            // with 600 m/s and 120 knots set, "120 KTS" can only be the DME speed.
            speed_readout.sources[1].value.d = r.gps_ms;
            speed_readout.sources[2].value.d = r.dme_kts;
            EXPECT_EQ(text_at(speed_readout, cw), r.text)
                << "gps " << r.gps << " signal " << r.signal << " gps m/s " << r.gps_ms << " dme kts " << r.dme_kts;
        }
}

TEST_F(Readouts, DistanceFormsByRangeWithDashesForNoSource)
{
    // Below 10 the number follows a space, from 10 up to 100 it takes the space's place, and from
    // 100 on it is whole. The form is picked before the digits are rounded: 9.9999996 still gets
    // the space, prints as 10.000000 and is cut to "GPS 10.". One metre is 0.000539 miles, enough
    // to keep the rows around 10 clear of rounding in the division.
    struct Row {
        double gps, signal, gps_bearing, dme_nm, gps_m;
        const char *text;
    } rows[] = {
        /* gps  signal  bearing  dme nm   gps m                          text */
        {1.0, 0.0, 1.0,  0.0,    0.0,                   "GPS 0.0"},
        {1.0, 0.0, 1.0,  0.0,    0.96 / NM_PER_M,       "GPS 0.9"},
        {1.0, 0.0, 1.0,  0.0,    9.99 / NM_PER_M,       "GPS 9.9"},
        {1.0, 0.0, 1.0,  0.0,    10.0 / NM_PER_M - 1.0, "GPS 9.9"}, /* a metre short of 10 */
        {1.0, 0.0, 1.0,  0.0,    10.0 / NM_PER_M + 1.0, "GPS10.0"}, /* a metre past it */
        {1.0, 0.0, 1.0,  0.0,    9.9999996 / NM_PER_M,  "GPS 10."}, /* six decimals carry */
        {1.0, 0.0, 1.0,  0.0,    99.9 / NM_PER_M,       "GPS99.9"},
        {1.0, 0.0, 1.0,  0.0,    100.001 / NM_PER_M,    "GPS 100"},
        {1.0, 0.0, 1.0,  0.0,    123.9 / NM_PER_M,      "GPS 123"},
        {1.0, 0.0, 1.0,  0.0,    999.0 / NM_PER_M,      "GPS 999"},
        {1.0, 0.0, 1.0,  0.0,    1e9,                   "GPS 999"}, /* capped */
        {1.0, 0.0, 1.0,  0.0,    -0.5 / NM_PER_M,       "GPS -0."},
        {1.0, 0.0, 0.0,  5.0,    1000.0,                "GPS ---"}, /* no waypoint */
        {1.0, 0.0, -0.0, 5.0,    1000.0,                "GPS ---"},
        {0.0, 1.0, 1.0,  0.0,    0.0,                   "DME 0.0"},
        {0.0, 1.0, 1.0,  0.96,   0.0,                   "DME 0.9"},
        {0.0, 1.0, 1.0,  9.99,   0.0,                   "DME 9.9"},
        {0.0, 1.0, 1.0,  10.0,   0.0,                   "DME10.0"},
        {0.0, 1.0, 1.0,  99.9,   0.0,                   "DME99.9"},
        {0.0, 1.0, 1.0,  100.0,  0.0,                   "DME 100"},
        {0.0, 1.0, 1.0,  999.0,  0.0,                   "DME 999"},
        {0.0, 1.0, 1.0,  5000.0, 0.0,                   "DME 999"},
        {0.0, 1.0, 1.0,  -1.0,   0.0,                   "DME ---"},
        {0.0, 1.0, 1.0,  -1e308, 0.0,                   "DME ---"},
        {0.0, 0.0, 1.0,  5.0,    0.0,                   "DME ---"}, /* no station */
        {0.5, 1.0, 1.0,  10.0,   1e9,                   "DME10.0"}, /* 0.5 is not GPS mode */
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            set_source(r.gps, 0.0, r.signal, r.gps_bearing);
            distance_readout.sources[1].value.d = r.dme_nm;
            distance_readout.sources[2].value.d = r.gps_m;
            EXPECT_EQ(text_at(distance_readout, cw), r.text)
                << "gps " << r.gps << " signal " << r.signal << " bearing " << r.gps_bearing << " dme " << r.dme_nm
                << " gps m " << r.gps_m;
        }
}

/* The most negative distances format to hundreds of characters; only the
** first seven may reach the host's buffer. */
TEST_F(Readouts, HugeNegativeGpsDistanceStaysWithinTheBuffer)
{
    // The bearing must be non-zero, or the readout would show dashes and never format the number.
    set_source(1.0, 0.0, 0.0, 1.0);
    for (double metres : {-1e308, -DBL_MAX, -INF, NaN}) {
        // Only the length and prefix are common to these four values, so the remaining characters
        // are left to the check after the loop.
        distance_readout.sources[2].value.d = metres;
        std::string t = text_of(distance_readout);
        EXPECT_EQ(t.size(), 7u) << metres;
        EXPECT_EQ(t.substr(0, 4), "GPS ") << metres;
    }
    // The loop ended on NaN, so the value is set again. -1e308 * 0.000539 is -5.39e304, whose 305
    // digits begin with 53; after "GPS -" only those two fit.
    distance_readout.sources[2].value.d = -1e308;
    EXPECT_EQ(text_of(distance_readout), "GPS -53");
}

TEST_F(Readouts, WaypointRightAlignsAndCutsTheIdentifier)
{
    // Far longer than the five characters shown, and also than the 1024 bytes wsprintfA writes at
    // most. It is static, and the rows hold only pointers into it.
    static const std::string long_ident(5000, 'Q');
    struct Row {
        double gps, signal, gps_bearing;
        const char *nav_ident, *gps_ident, *text;
    } rows[] = {
        /* gps  signal  bearing  nav ident  gps ident  text */
        {1.0, 0.0, 1.0, "VOR",              "KSEA",             " KSEA"},
        {1.0, 0.0, 1.0, "VOR",              "SEA",              "  SEA"},
        {1.0, 0.0, 1.0, "VOR",              "",                 "     "},
        {1.0, 0.0, 1.0, "VOR",              "ABCDEF",           "ABCDE"},
        {1.0, 0.0, 1.0, "VOR",              nullptr,            "     "}, /* null text: shown empty */
        {1.0, 0.0, 1.0, "VOR",              long_ident.c_str(), "QQQQQ"},
        {1.0, 1.0, 0.0, "VOR",              "KSEA",             "-----"}, /* no waypoint */
        {0.0, 1.0, 0.0, "SEA",              "KSEA",             "  SEA"},
        {0.0, 1.0, 0.0, "ABCD",             "KSEA",             " ABCD"},
        {0.0, 1.0, 0.0, nullptr,            "KSEA",             "     "},
        {0.0, 1.0, 0.0, long_ident.c_str(), "KSEA",             "QQQQQ"},
        {0.0, 0.0, 1.0, "SEA",              "KSEA",             " --- "}, /* no station */
        {0.5, 1.0, 1.0, "SEA",              "KSEA",             "  SEA"}, /* 0.5 is not GPS mode */
    };
    for (const Row &r : rows) {
        set_source(r.gps, 0.0, r.signal, r.gps_bearing);
        waypoint_readout.sources[1].value.s = r.nav_ident;
        waypoint_readout.sources[2].value.s = r.gps_ident;
        // The message tests for null first, because a std::string cannot be built from a null
        // pointer, and clips to eight characters so that a failure does not print all 5000.
        EXPECT_EQ(text_of(waypoint_readout), r.text)
            << "gps " << r.gps << " signal " << r.signal << " bearing " << r.gps_bearing << " nav "
            << (r.nav_ident ? std::string(r.nav_ident).substr(0, 8) : "(null)") << " gps "
            << (r.gps_ident ? std::string(r.gps_ident).substr(0, 8) : "(null)");
    }
}

TEST_F(Readouts, WindShowsDirectionAndTwiceTheSpeedCappedAt99)
{
    for (uint16_t cw : fpu_precisions)
        for (const WindCase &r : wind_cases) {
            // The argument text_of passes is source 0, which stays 0 here; direction and speed
            // reach the callback through sources 1 and 2.
            wind_readout.sources[1].value.d = r.direction;
            wind_readout.sources[2].value.d = r.speed;
            EXPECT_EQ(text_at(wind_readout, cw), r.text) << "direction " << r.direction << " speed " << r.speed;
        }
}

TEST_F(Readouts, HeadingTruncatesItsArgument)
{
    for (const HeadingCase &r : heading_cases) {
        // Source 0 is what text_of hands to the callback as its argument, so this is the only
        // input to set.
        heading_readout.sources[0].value.d = r.heading;
        EXPECT_EQ(text_of(heading_readout), r.text) << "heading " << r.heading;
    }
}

TEST_F(Readouts, CallbacksOtherThanCourseReturnTheirArgument)
{
    // The course readout is left out because it returns the number it printed. The sources are all
    // 0 here, so 12.5 can only come back from the argument, and it is exact in binary, which
    // allows EXPECT_EQ.
    for (StringElement *r :
         {&heading_readout, &wind_readout, &waypoint_readout, &distance_readout, &source_readout, &speed_readout}) {
        EXPECT_EQ(r->callback(12.5), 12.5) << r->max_length;
        // The callback is called directly rather than through text_of, so the guard bytes have to
        // be checked here.
        EXPECT_TRUE(buffer_of(*r).guard_intact());
    }
}

} // namespace
