/* hold_timing_test.cpp: when the torque-hold controller sends its key
** events, counted in updates, as the built gauge does it in the host. */
#include "torque_fixture.h"

/* Updates from one event to the next while the torque stays in a band. */
static int period_of(int reload)
{
    // The update that sends an event loads the countdown, the next reload updates count it to 0,
    // and the one after that sends again: a reload of 10 puts events 11 updates apart.
    return reload + 1;
}

TEST_F(TorqueGauge, BandsEventsAndPeriods)
{
    for (const TorqueBandRow &row : torque_band_rows) {
        SCOPED_TRACE("p1 " + host_number(row.p1));
        // A fresh module for each row brings back countdown 0 and target 95, so no row inherits
        // the count of the one before.
        reload_module();
        click(ON_BUTTON);
        set_torques(row.p1, 0.0);
        // The percentage must survive the trip to raw units and back exactly, or a row on a band
        // edge would test the wrong side of it.
        ASSERT_EQ(torque_percent_of_raw(torque_raw_for_percent(row.p1)), row.p1);
        // A row without an event is the dead band. 120 updates are more than twice the longest
        // period, 51.
        if (!row.event) {
            EXPECT_EQ(events_in(120), Sent{});
            continue;
        }
        /* Countdown 0: the first engaged step sends at once. */
        int period = period_of(row.reload);
        // The window closes on the update of the third event, so a period one too long loses that
        // event and one too short moves it.
        EXPECT_EQ(events_in(1 + 2 * period),
                  (Sent{
                      {1,              row.event},
                      {1 + period,     row.event},
                      {1 + 2 * period, row.event}
        }));
    }
}

TEST_F(TorqueGauge, OneCountdownCarriedAcrossBands)
{
    click(ON_BUTTON);
    set_torques(10.0); /* band 1, reload 1 */
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST});
    // The target is 95, so 70 is below t - 10 = 85 but not below t - 30 = 65. The first step takes
    // the count from 1 to 0 and the second sends, loading 10.
    set_torques(70.0); /* band 2: the 1 left from band 1 counts first */
    EXPECT_EQ(steps(2), (std::vector<uint32_t>{0, KEY_UP_FAST}));
    set_torques(98.0); /* band 5: the 10 left from band 2 counts first */
    EXPECT_EQ(events_in(11), (Sent{
                                 {11, KEY_DOWN}
    }));
    /* Now band 5's own reload, 50. */
    int next = first_event_within(60);
    EXPECT_EQ(next, 51);
}

TEST_F(TorqueGauge, CountdownSevenThenBandOne)
{
    click(ON_BUTTON);
    set_torques(70.0); /* band 2: event, countdown 10 */
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST});
    EXPECT_EQ(steps(3), std::vector<uint32_t>(3, 0u)); /* countdown 7 */
    // 5 percent is in band 1, but its reload of 1 applies only after the next event. The 7 left
    // take seven silent steps, the eighth sends, and from then on every second step does.
    set_torques(5.0);
    std::vector<uint32_t> sent = steps(10);
    EXPECT_EQ(sent, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, KEY_UP_FAST, 0, KEY_UP_FAST}));
}

TEST_F(TorqueGauge, DeadBandFreezesTheCount)
{
    click(ON_BUTTON);
    set_torques(70.0);
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST});
    EXPECT_EQ(steps(5), std::vector<uint32_t>(5, 0u)); /* countdown 5 */
    // 95.5 is neither below the target 95 nor above t + 1 = 96, so no band matches and the count
    // stays at 5.
    set_torques(95.5);
    EXPECT_EQ(events_in(200), Sent{});
    set_torques(70.0);
    EXPECT_EQ(first_event_within(20), 6) << "the 5 left, then the event";
}

struct ClickDelayRow {
    const char *name;
    GaugePoint target_click;
    // One more than the countdown the click sets: 20 for a raise, 30 for a lower.
    int first_event;  /* counting steps up to the first event */
    int idle_updates; /* before counting: off, or in the dead band */
    bool idle_in_dead_band;
};

static const ClickDelayRow click_delay_rows[] = {
    /* name                         click        first  idle  dead band */
    {"raise",                        TARGET_UP,   21, 0,  false},
    {"lower",                        TARGET_DOWN, 31, 0,  false},
    {"raise, then off a while",      TARGET_UP,   21, 75, false},
    {"lower, then off a while",      TARGET_DOWN, 31, 75, false},
    {"raise, then in the dead band", TARGET_UP,   21, 75, true },
    {"lower, then in the dead band", TARGET_DOWN, 31, 75, true },
};

TEST_F(TorqueGauge, FirstEventAfterATargetClick)
{
    for (const ClickDelayRow &row : click_delay_rows) {
        SCOPED_TRACE(row.name);
        reload_module();
        click(row.target_click);
        // The x coordinate is enough to tell the two buttons apart. One click moves the target
        // from 95 to 96 or 94.
        double target = row.target_click.x == TARGET_UP.x ? 96.0 : 94.0;
        if (row.idle_in_dead_band) {
            click(ON_BUTTON);
            // Half a percent above the moved target is inside the dead band, which reaches from t
            // to t + 1.
            set_torques(target + 0.5);
        } else {
            set_torques(0.0);
        }
        EXPECT_EQ(events_in(row.idle_updates), Sent{});
        // The dead-band rows are already on, and a second click on ON would switch the hold off.
        if (!row.idle_in_dead_band)
            click(ON_BUTTON);
        // 0 percent is in band 1 for either target, so the wait measured next is the countdown
        // left by the click, not a band's reload.
        set_torques(0.0);
        uint32_t event = 0;
        EXPECT_EQ(first_event_within(40, &event), row.first_event);
        EXPECT_EQ(event, KEY_UP_FAST);
    }
}

TEST_F(TorqueGauge, LaterTargetClickWins)
{
    // The lower click replaces the raise's countdown of 20 with 30 rather than adding to it, and
    // brings the target back from 96 to 95.
    click(TARGET_UP);
    click(TARGET_DOWN);
    click(ON_BUTTON);
    set_torques(0.0);
    EXPECT_EQ(first_event_within(40), 31);
    EXPECT_EQ(readout(), " 95");
}

TEST_F(TorqueGauge, ClickAtALimitStillSetsTheCountdown)
{
    click(TARGET_UP, 10); /* 105 */
    click(ON_BUTTON);
    set_torques(0.0);
    click(TARGET_UP);
    EXPECT_EQ(first_event_within(40), 21);
    EXPECT_EQ(readout(), "105");
}

TEST_F(TorqueGauge, ModeClicksLeaveTheCountdown)
{
    click(ON_BUTTON);
    set_torques(70.0);
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST}); /* countdown 10 */
    // Goes from on to armed and back to on with no update between, so the 10 left must still be
    // there and the event comes on step 11.
    click(ARM_BUTTON);
    click(ON_BUTTON);
    EXPECT_EQ(first_event_within(20), 11);
}

struct ArmedRow {
    double p1, p2;
    bool engaged;
};

static const ArmedRow armed_rows[] = {
    /* p1     p2     engaged */
    {49.9,  49.9,  false},
    {0.0,   0.0,   false},
    {50.0,  0.0,   true }, /* exactly 50 counts */
    {0.0,   50.0,  true }, /* through torque_2 */
    {10.0,  60.0,  true },
    {49.99, 49.99, false},
};

TEST_F(TorqueGauge, ArmedEngagesAtFiftyPercentOnEitherTorque)
{
    for (const ArmedRow &row : armed_rows) {
        SCOPED_TRACE("p1 " + host_number(row.p1) + ", p2 " + host_number(row.p2));
        reload_module();
        click(ARM_BUTTON);
        // Either torque can engage the armed hold, but the band is chosen from p1 alone: in the
        // row with p1 0 and p2 50, p2 engages and p1 selects band 1.
        set_torques(row.p1, row.p2);
        std::vector<uint32_t> sent = steps(5);
        /* Target 95: both p1 values lie in band 1 (reload 1). */
        std::vector<uint32_t> expected = row.engaged
                                             ? std::vector<uint32_t>{KEY_UP_FAST, 0, KEY_UP_FAST, 0, KEY_UP_FAST}
                                             : std::vector<uint32_t>(5, 0u);
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(lamp(ARM_LAMP), 1.0) << "the lamp shows the mode, engaged or not";
    }
}

TEST_F(TorqueGauge, RawHalfScaleIsFiftyPercent)
{
    click(ARM_BUTTON);
    // Raw values are written directly, with 16384 as 100 percent, so the arming edge is 8192 and
    // this lies just under it. A waiting hold does not count, so the countdown is still 0 when
    // 8192 arrives and the event goes out at once.
    session->vars().set_double(TORQUE_1, 8191.999);
    EXPECT_EQ(steps(3), std::vector<uint32_t>(3, 0u));
    session->vars().set_double(TORQUE_1, 8192.0);
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST});
    // The event above left a countdown of 1, which would make the next single step silent; a fresh
    // module clears it.
    reload_module();
    click(ARM_BUTTON);
    session->vars().set_double(TORQUE_2, 8192.0);
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST});
    /* 16384 is 100 percent: band 5 above target 95 (more than t + 1, not
    ** more than t + 5). */
    reload_module();
    click(ON_BUTTON);
    session->vars().set_double(TORQUE_1, 16384.0);
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_DOWN});
    EXPECT_EQ(first_event_within(60), 51);
}

TEST_F(TorqueGauge, OffSendsNothingAndFreezesTheCount)
{
    click(ON_BUTTON);
    set_torques(70.0);
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST});
    EXPECT_EQ(steps(5), std::vector<uint32_t>(5, 0u)); /* countdown 5 */
    click(ON_BUTTON);                                  /* off */
    // These would fall into bands 1 and 2, the dead band and the two upper bands if the hold were
    // on. Forty updates each would also use up the 5 left if it still counted.
    for (double p : {0.0, 70.0, 95.0, 100.0, 200.0}) {
        set_torques(p, p);
        EXPECT_EQ(events_in(40), Sent{}) << "off, p " << p;
    }
    click(ON_BUTTON);
    set_torques(70.0);
    EXPECT_EQ(first_event_within(20), 6);
}

TEST_F(TorqueGauge, KillThenInstallResetsTheHoldState)
{
    click(TARGET_UP, 3); /* 98, countdown 20 */
    click(ON_BUTTON);
    set_torques(0.0);
    // One engaged step leaves 19 of the 20, so mode, target and countdown all differ from their
    // starting values before the kill.
    step();
    session->kill();
    session->install();
    session->initialize();
    step();
    EXPECT_EQ(readout(), " 95");
    EXPECT_EQ(lamp(ARM_LAMP), 0.0);
    EXPECT_EQ(lamp(ON_LAMP), 0.0);
    // The torque is still far under the target and a reset countdown is 0, so an engaged hold
    // would send on the first of these steps.
    EXPECT_EQ(steps(3), std::vector<uint32_t>(3, 0u)) << "mode off";
    click(ON_BUTTON);
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST}) << "countdown 0";
}

/* The simulator's answer to the events, roughly: each raises or lowers
** the first engine's torque.  The hold must bring it into the dead band
** and then stop sending. */
TEST_F(TorqueGauge, ClosedLoopSettlesInTheDeadBand)
{
    click(ARM_BUTTON);
    double p1 = 40.0;
    set_torques(p1, p1);
    EXPECT_EQ(events_in(50), Sent{}) << "armed below 50 percent waits";
    p1 = 55.0;
    int last_event_update = 0;
    // From 55 percent band 1 takes p1 to 65 by about update 9 of the loop, band 2 to 85 by 110,
    // band 3 to 90 by 710 and the last band to 95 by 1710. That leaves nearly 1300 quiet updates,
    // which the final check needs; slower steps or longer reloads need a longer loop.
    for (int k = 0; k < 3000; k++) {
        set_torques(p1, p1);
        std::vector<uint32_t> sent = steps(1);
        if (sent[0] == KEY_UP_FAST)
            p1 += 2.0;
        else if (sent[0] == KEY_UP)
            p1 += 0.25;
        else if (sent[0] == KEY_DOWN)
            p1 -= 0.25;
        if (sent[0])
            last_event_update = session->update_number();
    }
    EXPECT_GE(p1, 95.0);
    EXPECT_LE(p1, 96.0);
    EXPECT_LT(last_event_update, session->update_number() - 1000) << "events stopped in the dead band";
}
