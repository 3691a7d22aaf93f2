/* Unit tests of the pilot's controls: target clicks, mode buttons, the
** readout and the lamps. */
#include "torque_fixture.h"

#include <string>

namespace {

class Controls : public TorqueFixture {
protected:
    // SetUp points target_readout.text at the fixture's text, so the callback's output lands
    // there.
    std::string readout()
    {
        target_text_callback(torque_1_var.value.d);
        return text;
    }
};

TEST_F(Controls, TargetClicksStopAtTheLimitsAndSetTheCount)
{
    EXPECT_EQ(readout(), " 95");
    for (int i = 0; i < 5; i++)
        target_up_handler(0, 0);
    EXPECT_EQ(readout(), "100");
    // Five of these clicks go from 100 to 105; the other five are clamped, yet still return 1 and
    // set the count.
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(target_up_handler(0, 0), 1);
    EXPECT_EQ(readout(), "105");
    EXPECT_EQ(target_torque, 105.0);
    EXPECT_EQ(event_countdown, 20);

    // The range from 105 to 50 takes 55 clicks, so the last five meet the lower limit.
    for (int i = 0; i < 60; i++)
        EXPECT_EQ(target_down_handler(0, 0), 1);
    EXPECT_EQ(readout(), " 50");
    EXPECT_EQ(target_torque, 50.0);
    EXPECT_EQ(event_countdown, 30);
}

TEST_F(Controls, LaterClickWinsTheCount)
{
    // Each click assigns the count rather than adding to it: 20, then 30, not 50. The target goes
    // 95, 96, 95.
    target_up_handler(0, 0);
    target_down_handler(0, 0);
    EXPECT_EQ(target_torque, 95.0);
    EXPECT_EQ(event_countdown, 30);
}

TEST_F(Controls, ReadoutReturnsTheTargetAndIgnoresItsArgument)
{
    EXPECT_EQ(target_text_callback(12345.0), 95.0);
    EXPECT_STREQ(text, " 95");
    EXPECT_EQ(text[3], '\0');
}

TEST_F(Controls, ModeButtons)
{
    struct {
        double before;
        double after_arm;
        double after_on;
    } rows[] = {
        /* before      ARM click   ON click */
        {HOLD_OFF,   HOLD_ARMED, HOLD_ON },
        {HOLD_ARMED, HOLD_OFF,   HOLD_ON },
        {HOLD_ON,    HOLD_ARMED, HOLD_OFF},
        {0.5,        HOLD_ARMED, HOLD_ON }, /* neither 1 nor 2 counts as off */
    };
    for (auto &r : rows) {
        hold_mode = r.before;
        EXPECT_EQ(arm_button_handler(0, 0), 1);
        EXPECT_EQ(hold_mode, r.after_arm) << "before " << r.before;
        // The ARM click changed the mode, so it is put back for the ON click to start from the
        // same state.
        hold_mode = r.before;
        EXPECT_EQ(on_button_handler(0, 0), 1);
        EXPECT_EQ(hold_mode, r.after_on) << "before " << r.before;
    }
    // Unlike target clicks, mode clicks leave a pending count running as it was.
    event_countdown = 4;
    arm_button_handler(0, 0);
    on_button_handler(0, 0);
    EXPECT_EQ(event_countdown, 4);
    EXPECT_EQ(target_torque, 95.0);
}

TEST_F(Controls, AtMostOneLampIsLit)
{
    struct {
        double mode;
        double arm, on;
    } rows[] = {
        {HOLD_OFF,   0.0, 0.0},
        {HOLD_ARMED, 1.0, 0.0},
        {HOLD_ON,    0.0, 1.0}
    };
    ModuleVar lamp_source = {};
    for (auto &r : rows) {
        hold_mode = r.mode;
        // This call also runs a hold step. With both torques at 0, the HOLD_ON row sends an event
        // and reloads the count, neither of which affects the lamps.
        EXPECT_EQ(arm_lamp_callback(&lamp_source), r.arm) << "mode " << r.mode;
        EXPECT_EQ(on_lamp_callback(&lamp_source), r.on) << "mode " << r.mode;
    }
}

/* The count a click leaves only runs in engaged steps outside the dead
** band, so the next event comes at the 21st or 31st such step. */
TEST_F(Controls, ClickHoldsTheNextEventBackByCountingSteps)
{
    struct {
        int32_t(GAUGE_CALL *click)(uint32_t, uint32_t);
        int steps;
    } rows[] = {
        {target_up_handler,   21},
        {target_down_handler, 31}
    };
    for (auto &r : rows) {
        // Puts the target back to 95 and the mode to off, so the second row doesn't inherit the
        // first one's state.
        torque_hold_reset();
        r.click(0, 0);
        set_torques(0.0, 0.0);
        for (int i = 0; i < 40; i++)
            step(); /* off: frozen */
        hold_mode = HOLD_ON;
        // Measured from the clicked target: after a raise, 96.5 lies within the dead band of 96 to
        // 97.
        set_torques(target_torque + 0.5, 0.0);
        for (int i = 0; i < 40; i++)
            step(); /* dead band: frozen */
        set_torques(0.0, 0.0);
        // Torque 0 is in the first band. After a raise, 20 steps bring the count to 0 and the next
        // one sends.
        EXPECT_EQ(steps_to_next_event(), r.steps);
    }
}

} // namespace
