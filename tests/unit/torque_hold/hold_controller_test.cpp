/* Unit tests of the hold step: engagement, bands, reloads and the shared
** countdown, run on the gauge's own code. */
#include "torque_fixture.h"

namespace {

class HoldStep : public TorqueFixture {};

TEST_F(HoldStep, OffSendsNothingAndKeepsTheCount)
{
    event_countdown = 5;
    for (double p : {0.0, 49.9, 50.0, 200.0}) {
        set_torques(p, p);
        EXPECT_TRUE(step().empty()) << "p=" << p;
        EXPECT_EQ(lamp, 0.0);
    }
    EXPECT_EQ(event_countdown, 5);
}

TEST_F(HoldStep, ArmedEngagesAtFiftyPercentOnEitherEngine)
{
    hold_mode = HOLD_ARMED;
    set_torques(49.9, 49.9);
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(lamp, 1.0);
    EXPECT_EQ(event_countdown, 0);

    torque_1_var.value.d = 8192.0; /* exactly 50 percent */
    ASSERT_EQ(step().size(), 1u);

    event_countdown = 0;
    set_torques(10.0, 60.0); /* engaged through engine 2, band from engine 1 */
    std::vector<KeyEvent> e = step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].event, KEY_UP_FAST);
    EXPECT_EQ(e[0].value, 0u);
    EXPECT_EQ(event_countdown, 1);
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(step().size(), 1u);
}

TEST_F(HoldStep, OnHoldsWhateverTheTorques)
{
    hold_mode = HOLD_ON;
    EXPECT_EQ(steps_to_next_event(), 1);
    EXPECT_EQ(steps_to_next_event(), 2); /* band 1: every 2nd step */
    EXPECT_EQ(lamp, 0.0);
}

class Bands : public TorqueFixture, public ::testing::WithParamInterface<TorqueBandRow> {};

/* Target 95: the first band whose test holds, tried from the top. */
INSTANTIATE_TEST_SUITE_P(Target95, Bands, ::testing::ValuesIn(torque_band_rows));

TEST_P(Bands, EventReloadAndPeriod)
{
    const TorqueBandRow &c = GetParam();
    for (uint16_t cw : fpu_precisions) {
        SCOPED_TRACE(cw == FPU_PRECISION_53 ? "precision 53" : "precision 64");
        hold_mode = HOLD_ON;
        event_countdown = 0;
        set_torques(c.p1, 0.0);
        set_fpu_control(cw);
        std::vector<KeyEvent> e = step();
        int32_t reloaded = event_countdown;
        int next = c.event ? steps_to_next_event() : 0;
        set_fpu_control(FPU_PRECISION_64);
        if (c.event == 0) {
            EXPECT_TRUE(e.empty());
            EXPECT_EQ(event_countdown, 0);
            continue;
        }
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].event, c.event);
        EXPECT_EQ(e[0].value, 0u);
        EXPECT_EQ(reloaded, c.reload);
        EXPECT_EQ(next, c.reload + 1);
    }
}

/* Torques whose percent is exactly a band edge in double arithmetic,
** although the exact quotient lies just off it: the result must be the
** double one whether the x87 runs at 53 or 64 bits. */
TEST_F(HoldStep, BandEdgesUseDoubleArithmeticAtBothPrecisions)
{
    struct {
        double raw;
        uint32_t event;
    } rows[] = {
        {13926.4, KEY_UP     }, /* 85.0: band 3, not band 2 */
        {10649.6, KEY_UP_FAST}, /* 65.0: band 2 */
        {15564.8, 0          }, /* 95.0: dead band, not band 6 */
    };
    for (uint16_t cw : fpu_precisions)
        for (auto &row : rows) {
            hold_mode = HOLD_ON;
            event_countdown = 0;
            torque_1_var.value.d = row.raw;
            set_fpu_control(cw);
            std::vector<KeyEvent> e = step();
            set_fpu_control(FPU_PRECISION_64);
            if (row.event == 0)
                EXPECT_TRUE(e.empty()) << "raw=" << row.raw << " cw=" << cw;
            else {
                ASSERT_EQ(e.size(), 1u) << "raw=" << row.raw << " cw=" << cw;
                EXPECT_EQ(e[0].event, row.event) << "raw=" << row.raw << " cw=" << cw;
            }
        }
}

TEST_F(HoldStep, OneCountdownServesEveryBand)
{
    hold_mode = HOLD_ON;
    set_torques(90.0, 0.0); /* band 6: reload 50 */
    ASSERT_EQ(step().size(), 1u);
    for (int i = 0; i < 45; i++)
        ASSERT_TRUE(step().empty());
    set_torques(0.0, 0.0); /* band 1 inherits the 5 left over */
    EXPECT_EQ(steps_to_next_event(), 6);
    EXPECT_EQ(event_countdown, 1);
}

TEST_F(HoldStep, CountdownSevenThenBandOne)
{
    hold_mode = HOLD_ON;
    event_countdown = 7;
    EXPECT_EQ(steps_to_next_event(), 8);
    EXPECT_EQ(event_countdown, 1);
}

TEST_F(HoldStep, DeadBandFreezesTheCount)
{
    hold_mode = HOLD_ON;
    event_countdown = 5;
    set_torques(95.5, 0.0);
    for (int i = 0; i < 100; i++)
        ASSERT_TRUE(step().empty());
    EXPECT_EQ(event_countdown, 5);
}

TEST_F(HoldStep, NotANumberTorqueFallsInTheDeadBand)
{
    hold_mode = HOLD_ON;
    torque_1_var.value.d = __builtin_nan("");
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(event_countdown, 0);
}

} // namespace
