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
    EXPECT_EQ(e[0].event, KEY_TORQUE_UP_FAST);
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

struct BandCase {
    double p1;
    uint32_t event; /* 0: dead band */
    int32_t reload;
};

std::ostream &operator<<(std::ostream &os, const BandCase &c)
{
    return os << "p1=" << c.p1 << " event=" << c.event << " reload=" << c.reload;
}

class Bands : public TorqueFixture, public ::testing::WithParamInterface<BandCase> {};

/* Target 95: the first band whose test holds, tried from the top. */
INSTANTIATE_TEST_SUITE_P(Target95, Bands,
                         ::testing::Values(
                             /*  p1       event               reload */
                             BandCase{0.0, KEY_TORQUE_UP_FAST, 1},
                             BandCase{64.99, KEY_TORQUE_UP_FAST, 1},
                             BandCase{65.0, KEY_TORQUE_UP_FAST, 10},
                             BandCase{84.99, KEY_TORQUE_UP_FAST, 10},
                             BandCase{85.0, KEY_TORQUE_UP, 30},
                             BandCase{90.0, KEY_TORQUE_UP, 50},
                             BandCase{94.99, KEY_TORQUE_UP, 50},
                             BandCase{95.0, 0, 0},
                             BandCase{95.5, 0, 0},
                             BandCase{96.0, 0, 0},
                             BandCase{96.01, KEY_TORQUE_DOWN, 50},
                             BandCase{100.0, KEY_TORQUE_DOWN, 50},
                             BandCase{100.01, KEY_TORQUE_DOWN, 30},
                             BandCase{250.0, KEY_TORQUE_DOWN, 30}));

TEST_P(Bands, EventReloadAndPeriod)
{
    const BandCase &c = GetParam();
    hold_mode = HOLD_ON;
    set_torques(c.p1, 0.0);
    std::vector<KeyEvent> e = step();
    if (c.event == 0) {
        EXPECT_TRUE(e.empty());
        EXPECT_EQ(event_countdown, 0);
        return;
    }
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].event, c.event);
    EXPECT_EQ(e[0].value, 0u);
    EXPECT_EQ(event_countdown, c.reload);
    EXPECT_EQ(steps_to_next_event(), c.reload + 1);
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
        {13926.4, KEY_TORQUE_UP},      /* 85.0: band 3, not band 2 */
        {10649.6, KEY_TORQUE_UP_FAST}, /* 65.0: band 2 */
        {15564.8, 0},                  /* 95.0: dead band, not band 6 */
    };
    for (uint16_t cw : {FPU_PRECISION_53, FPU_PRECISION_64})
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
