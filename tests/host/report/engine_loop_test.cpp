/* engine_loop_test.cpp: the model engine alone (lever steps, limits, lag, the torque it settles at)
** and closing the torque-hold loop with the built qorvand.gau: armed with
** the throttle low the hold waits, the pilot opens the throttle past 50
** percent torque, and the torque settles in the dead band [target,
** target + 1] and stays, also after target clicks up and down. */
#include "base/host_text.h"
#include "report/engine_model.h"
#include "report/run_parts.h"
#include "report_fixture.h"
#include "services/torque_units.h"
#include "torque_gauge.h"

#include <cmath>

/* ---------------------------------------------------------------------
** The model
*/
TEST(EngineModel, LeverStepPerKeyEvent)
{
    struct Row {
        uint32_t event;
        double step;
    };
    static const Row rows[] = {
        /* event      step (percent of full throttle) */
        {KEY_UP_FAST, +2.0},
        {KEY_UP,      +0.5},
        {KEY_DOWN,    -0.5},
        {65599u,      0.0 },
        {0u,          0.0 },
    };
    for (const Row &row : rows) {
        EngineModel engine(50.0);
        EXPECT_EQ(engine.key_event(row.event), row.step != 0.0) << row.event;
        EXPECT_EQ(engine.throttle(), 50.0 + row.step) << row.event;
    }
}

TEST(EngineModel, LeverHeldWithinItsTravel)
{
    EngineModel engine(99.0);
    engine.key_event(KEY_UP_FAST);
    EXPECT_EQ(engine.throttle(), 100.0);
    engine.key_event(KEY_UP);
    EXPECT_EQ(engine.throttle(), 100.0);
    EngineModel low(0.2);
    low.key_event(KEY_DOWN);
    EXPECT_EQ(low.throttle(), 0.0);
    low.set_throttle(130.0);
    EXPECT_EQ(low.throttle(), 100.0);
}

TEST(EngineModel, TorqueFollowsTheLeverWithAFirstOrderLag)
{
    EngineModel engine(20.0, 8.0, 110.0);
    EXPECT_DOUBLE_EQ(engine.torque(), 22.0) << "a running engine starts at steady state";
    EXPECT_DOUBLE_EQ(engine.torque_raw(), 22.0 / 100.0 * 16384.0);
    engine.set_throttle(50.0);
    EXPECT_DOUBLE_EQ(engine.torque(), 22.0) << "the lever alone moves nothing";
    engine.step();
    EXPECT_NEAR(engine.torque(), 55.0 - 33.0 * std::exp(-1.0 / 8.0), 1e-9);
    for (int k = 1; k < 8; k++)
        engine.step();
    EXPECT_NEAR(engine.torque(), 55.0 - 33.0 * std::exp(-1.0), 1e-9) << "after tau updates, 1 - 1/e of the way";

    EngineModel instant(20.0, 0.0, 100.0);
    instant.set_throttle(70.0);
    instant.step();
    EXPECT_EQ(instant.torque(), 70.0) << "lag 0: the torque is the lever's at once";
}

TEST(EngineModel, TorqueArrivesAtItsAimExactly)
{
    EngineModel engine(20.0);
    engine.set_throttle(86.5);
    for (int k = 0; k < 2000; k++)
        engine.step();
    EXPECT_EQ(engine.torque(), engine.aim())
        << host_number(engine.torque()) << " against " << host_number(engine.aim());
    EXPECT_EQ(host_number(torque_percent_of_raw(engine.torque_raw())), "95.15") << "as a :percent column reads it";
}

/* ---------------------------------------------------------------------
** Closing the loop
*/
class EngineLoop : public ReportScript {
protected:
    double torque_1() { return torque_percent_of_raw(session().vars().get(TORQUE_1).d); }
    double torque_2() { return torque_percent_of_raw(session().vars().get(TORQUE_2).d); }
    size_t key_count() { return session().keys().size(); }

    /* Runs updates one at a time until torque_1 has stayed in [low, high]
    ** for `hold` updates in a row with no key event; returns the updates
    ** run, or -1 if that did not happen within `limit`. */
    int settle(double low, double high, int hold, int limit)
    {
        int calm = 0;
        for (int n = 1; n <= limit; n++) {
            size_t keys = key_count();
            run("update\n");
            bool in_band = torque_1() >= low && torque_1() <= high;
            calm = in_band && key_count() == keys ? calm + 1 : 0;
            if (calm == hold)
                return n;
        }
        return -1;
    }

    /* Every further update for `updates` keeps torque_1 in [low, high] and sends nothing. */
    void stays(double low, double high, int updates)
    {
        size_t keys = key_count();
        for (int n = 0; n < updates; n++) {
            run("update\n");
            ASSERT_TRUE(torque_1() >= low && torque_1() <= high)
                << "update " << session().update_number() << ": torque " << torque_1();
        }
        EXPECT_EQ(key_count(), keys) << "no key event once settled";
    }
};

TEST_F(EngineLoop, ArmedHoldWaitsThenSettlesAndFollowsTheTarget)
{
    run("module qorvand.gau\ninstall\ninitialize\nengine on throttle 20\nupdate 5\nclick 75 21\nupdate 200\n");
    EXPECT_EQ(key_count(), 0u) << "armed with both torques at 22 percent: the hold waits";
    EXPECT_DOUBLE_EQ(torque_1(), 22.0);
    EXPECT_DOUBLE_EQ(torque_2(), 22.0);

    /* The pilot opens the throttle: the hold engages in the update whose
    ** torque first reaches 50 percent. */
    run("engine throttle 50\n");
    double before = torque_1();
    int engaged_at = 0;
    for (int n = 0; n < 50 && !engaged_at; n++) {
        double seen = torque_1(); /* what the gauge reads in the coming update */
        run("update\n");
        if (key_count() > 0) {
            engaged_at = session().update_number();
            EXPECT_GE(seen, 50.0);
            EXPECT_LT(before, 50.0);
            EXPECT_EQ(session().keys().events()[0].event, KEY_UP_FAST) << "more than 30 points below 95";
        }
        before = seen;
    }
    ASSERT_NE(engaged_at, 0) << "the hold never engaged";
    EXPECT_NE(trace.str().find("update " + std::to_string(engaged_at) + ": engine throttle 52 percent after 65598"),
              std::string::npos)
        << "the big raise moves the lever 2 percent";

    int settled = settle(95.0, 96.0, 100, 2000);
    ASSERT_GT(settled, 0) << "torque " << torque_1() << " never settled in [95, 96]";
    stays(95.0, 96.0, 600);

    run("repeat 3 click 39 20\n");
    ASSERT_GT(settle(98.0, 99.0, 100, 2000), 0) << "torque " << torque_1() << " never settled in [98, 99]";
    stays(98.0, 99.0, 300);

    run("repeat 6 click 16 20\n");
    ASSERT_GT(settle(92.0, 93.0, 100, 3000), 0) << "torque " << torque_1() << " never settled in [92, 93]";
    stays(92.0, 93.0, 300);
    EXPECT_DOUBLE_EQ(torque_2(), torque_1()) << "one lever, two engines alike";

    /* Every event moved the lever by its own step, from the 50 set by hand. */
    double lever = 50.0;
    int raises = 0, small_raises = 0, lowerings = 0;
    for (const KeyEvent &k : session().keys().events()) {
        lever += engine_throttle_step(k.event);
        raises += k.event == KEY_UP_FAST;
        small_raises += k.event == KEY_UP;
        lowerings += k.event == KEY_DOWN;
    }
    EXPECT_DOUBLE_EQ(engine_of(*script_run)->model().throttle(), lever);
    EXPECT_GT(raises, 0);
    EXPECT_GT(small_raises, 0);
    EXPECT_GT(lowerings, 0);
}

TEST_F(EngineLoop, OnHoldsAtOnceAndEngineOffFreezesTheTorques)
{
    run("module qorvand.gau\ninstall\ninitialize\nengine on throttle 30 lag 4\nclick 113 21\n");
    ASSERT_GT(settle(95.0, 96.0, 100, 3000), 0) << "torque " << torque_1();
    run("engine off\nengine on throttle 30 lag 4\n"); /* a new engine at steady state: torque 33 */
    EXPECT_DOUBLE_EQ(torque_1(), 33.0);
    run("engine off\n");
    size_t keys = key_count();
    run("update 60\n"); /* the countdown left from the hold runs out first */
    EXPECT_DOUBLE_EQ(torque_1(), 33.0) << "no engine: the torques keep their values";
    EXPECT_GT(key_count(), keys) << "the hold still sends, and nothing answers";
}
