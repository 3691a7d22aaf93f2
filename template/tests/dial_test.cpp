/* dial_test.cpp: the dial's callbacks and click handler, called directly
** as the host would call them, without a host.
*/
#include "gauge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

struct AngleCase {
    double knots;
    double degrees;
};

// The unit flag and the readout record are globals that outlive a test, so each test starts by
// resetting the unit and pointing the record at its own buffer.
class DialTest : public ::testing::Test {
protected:
    char text[4] = {};

    void SetUp() override
    {
        dial_reset();
        speed_readout.text = text; /* the host's buffer: max_length + 1 */
    }

    double angle_at(double knots)
    {
        ModuleVar airspeed = {.token = AIRSPEED_TOKEN};
        airspeed.value.d = knots;
        return needle_angle(&airspeed);
    }
};

TEST_F(DialTest, NeedleSweepsTheDialAndStopsAtItsEnds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 40 knots gives -135 + 40 * 270 / 200 = -81. NaN fails the >= 0 comparison and so rests at
    // the zero mark.
    const AngleCase cases[] = {
        {0.0,   -135.0},
        {100.0, 0.0   },
        {200.0, 135.0 },
        {40.0,  -81.0 },
        {-5.0,  -135.0},
        {250.0, 135.0 },
        {inf,   135.0 },
        {-inf,  -135.0},
        {nan,   -135.0},
    };
    for (const AngleCase &c : cases)
        EXPECT_DOUBLE_EQ(angle_at(c.knots), c.degrees) << "at " << c.knots << " knots";
}

TEST_F(DialTest, ReadoutShowsKnotsThenKilometresAnHourAfterAClick)
{
    // The fraction is cut, not rounded, and the return value equals the number shown.
    EXPECT_EQ(readout_text(120.9), 120.0);
    EXPECT_STREQ(text, "120");
    EXPECT_EQ(unit_toggle_handler(0, 0), 1);
    EXPECT_EQ(readout_text(120.0), 222.0); /* 222.24 */
    EXPECT_STREQ(text, "222");
    unit_toggle_handler(0, 0);
    readout_text(7.0);
    EXPECT_STREQ(text, "  7");
}

TEST_F(DialTest, ReadoutNeverOutgrowsItsThreeCharacters)
{
    // Kilometres an hour give the widest numbers; the speed is limited to 200 knots before it is
    // converted.
    unit_toggle_handler(0, 0);
    const double knots_cases[] = {1e9, std::numeric_limits<double>::quiet_NaN(), -1e9, 200.0};
    for (double knots : knots_cases) {
        readout_text(knots);
        EXPECT_LE(std::strlen(text), 3u) << "at " << knots << " knots";
    }
    // Relies on 200.0 being the last case: 200 * 1.852 = 370.4, shown as 370.
    EXPECT_STREQ(text, "370"); /* the dial's top, 200 knots */
}

TEST_F(DialTest, InstallGoesBackToKnots)
{
    // Switching first makes the reset visible: without it, 50 knots would read 92.
    unit_toggle_handler(0, 0);
    dial_reset();
    readout_text(50.0);
    EXPECT_STREQ(text, " 50");
}

} // namespace
