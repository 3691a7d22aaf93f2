/* torque_sweep_test.cpp: the torque-hold gauge (qorvand.gau) under a long
** hostile-value sweep in the panel host.
**
** Both torques take special doubles, values a few ulps either side of
** every band edge of the current target (t - 30, t - 10, t - 5, t, t + 1,
** t + 5, in percent as the gauge computes it) and of 50 percent, and
** ordinary values; clicks land on each area's centre and edges and at
** random points; kills and re-installs come now and then.
**
** Besides the frame's checks (gauge_sweep.h) a model of the hold, kept
** from the clicks alone, predicts every update's key event: with one
** countdown that only counts in engaged steps outside the dead band and
** is reloaded at each event, a count that went below 0, or an event sent
** while counting, shows as an event at the wrong update.  The lamps and
** the readout are checked against the model's mode and target.
*/
#include "gauge_sweep.h"
#include "sweep_values.h"
#include "torque_gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

/* Rows of the click areas in the gauge's list (row 1 is the parent). */
enum { ROW_TARGET_UP = 2, ROW_TARGET_DOWN = 3, ROW_ARM = 4, ROW_ON = 5 };

/* ---------------------------------------------------------------------
** The hold as the pilot's clicks and the torques determine it.
*/
struct HoldBandRow {
    bool below; /* p1 < t + offset, else p1 > t + offset */
    double offset;
    int reload;
    uint32_t event;
};

/* The controller's bands, tried from the top; none: the dead band. */
const HoldBandRow hold_band_rows[] = {
    /* below  offset  reload  event */
    {true,  -30.0, 1,  65598},
    {true,  -10.0, 10, 65598},
    {true,  -5.0,  30, 65600},
    {false, +5.0,  30, 65602},
    {false, +1.0,  50, 65602},
    {true,  0.0,   50, 65600},
};

struct HoldModel {
    double target = 95.0;
    double mode = 0.0; /* 0 off, 1 armed, 2 on */
    int countdown = 0;

    void install() { *this = HoldModel(); }

    void click(int row)
    {
        if (row == ROW_TARGET_UP) {
            target = std::fmin(target + 1.0, 105.0);
            countdown = 20;
        } else if (row == ROW_TARGET_DOWN) {
            target = std::fmax(target - 1.0, 50.0);
            countdown = 30;
        } else if (row == ROW_ARM) {
            mode = mode == 1.0 ? 0.0 : 1.0;
        } else if (row == ROW_ON) {
            mode = mode == 2.0 ? 0.0 : 2.0;
        }
    }

    /* One hold step; the event it sends, or 0. */
    uint32_t step(double p1, double p2)
    {
        bool engaged = mode == 2.0 || (mode == 1.0 && (p1 >= 50.0 || p2 >= 50.0));
        if (!engaged)
            return 0;
        for (const HoldBandRow &band : hold_band_rows) {
            double bound = target + band.offset;
            if (band.below ? p1 < bound : p1 > bound) {
                if (countdown > 0) {
                    countdown--;
                    return 0;
                }
                countdown = band.reload;
                return band.event;
            }
        }
        return 0; /* dead band: the count stands still */
    }
};

/* The click areas' boxes, as the gauge declares them. */
struct Box {
    int row, x, y, w, h;
};
const Box click_boxes[] = {
    /* row              x   y  w   h */
    {ROW_TARGET_UP,   28, 5, 22, 30},
    {ROW_TARGET_DOWN, 5,  5, 22, 30},
    {ROW_ARM,         59, 8, 33, 27},
    {ROW_ON,          97, 8, 33, 27},
};

class TorqueSweep : public GaugeSweep {
public:
    explicit TorqueSweep(uint64_t seed) : GaugeSweep(built_file("qorvand.gau"), seed) {}

    /* One round: a few variable changes and clicks, now and then a kill
    ** and re-install or a lone routine, then an update. */
    bool round()
    {
        SweepRandom &r = random();
        /* Now and then a calm stretch, in which the torques stay in one
        ** band long enough for the countdown to run out again and again. */
        if (calm > 0) {
            calm--;
            return update();
        }
        if (r.chance(10))
            calm = (int)r.below(300);
        for (uint32_t n = r.below(3); n > 0; n--)
            set_double(r.chance(500) ? TORQUE_1 : TORQUE_2, torque_value());
        if (r.chance(40) && !click_somewhere())
            return false;
        if (r.chance(1)) {
            if (!kill())
                return false;
            for (uint32_t n = r.below(3); n > 0; n--)
                if (!click_somewhere())
                    return false;
            if (!install())
                return false;
        }
        return query_generate_draw_update();
    }

    /* The model's view, for failure messages. */
    std::string model_state(double p1, double p2) const
    {
        char text[160];
        std::snprintf(text, sizeof text, "target %g, mode %g, countdown %d, p1 %s, p2 %s", model.target, model.mode,
                      model.countdown, describe_double(p1).c_str(), describe_double(p2).c_str());
        return text;
    }

    HoldModel model;
    long events_sent = 0, clicks_handled = 0;
    int calm = 0;

protected:
    void after_install() override { model.install(); }

    void after_update(const std::vector<KeyEvent> &events) override
    {
        double p1 = torque_percent_of_raw(session().vars().get(TORQUE_1).d);
        double p2 = torque_percent_of_raw(session().vars().get(TORQUE_2).d);
        std::string before = model_state(p1, p2);
        uint32_t expected = model.step(p1, p2);
        uint32_t sent = events.empty() ? 0 : events[0].event;
        events_sent += sent != 0;
        if (sent != expected) {
            fail("key event " + std::to_string(sent) + " where the hold sends " + std::to_string(expected) +
                 " (before: " + before + ")");
            return;
        }
        ElementServices &el = session().elements();
        double arm = el.element(ARM_LAMP)->state.value, on = el.element(ON_LAMP)->state.value;
        if (arm != (model.mode == 1.0 ? 1.0 : 0.0) || on != (model.mode == 2.0 ? 1.0 : 0.0)) {
            fail("lamps ARM " + describe_double(arm) + ", ON " + describe_double(on) + " for mode " +
                 describe_double(model.mode));
            return;
        }
        char readout[16];
        std::snprintf(readout, sizeof readout, "%3d", (int)model.target);
        const ElementState &target = el.element(TARGET_READOUT)->state;
        if (target.value != model.target || std::string(target.text) != readout)
            fail("target readout " + host_quoted(target.text) + ", value " + describe_double(target.value) +
                 ", for target " + describe_double(model.target));
    }

private:
    /* A raw torque (16384 = 100 percent). */
    double torque_value()
    {
        SweepRandom &r = random();
        uint32_t kind = r.below(10);
        if (kind < 2)
            return special_double(r);
        if (kind < 7) {
            /* A band edge of the current target, or the arming edge. */
            static const double offsets[] = {-30.0, -10.0, -5.0, 0.0, 1.0, 5.0};
            double percent = r.chance(150) ? 50.0 : model.target + r.pick(offsets);
            return ulps_from(torque_raw_for_percent(percent), r);
        }
        if (kind < 9)
            return torque_raw_for_percent(r.uniform(-20.0, 160.0));
        return (double)(int32_t)r.next(); /* whole numbers, 16384 and 8192 among them now and then */
    }

    bool click_somewhere()
    {
        SweepRandom &r = random();
        const Box &b = r.pick(click_boxes);
        int x, y;
        uint32_t where = r.below(4);
        if (where == 0) {
            x = b.x + b.w / 2, y = b.y + b.h / 2;
        } else if (where == 1) {
            const int xs[] = {b.x - 1, b.x, b.x + b.w - 1, b.x + b.w};
            const int ys[] = {b.y - 1, b.y, b.y + b.h - 1, b.y + b.h};
            x = r.pick(xs), y = r.pick(ys);
        } else if (where == 2) {
            x = (int)r.below(150) - 5, y = (int)r.below(50) - 5;
        } else {
            x = (int32_t)r.next(), y = (int32_t)r.next();
        }
        ClickResult result;
        if (!click(x, y, &result))
            return false;
        if (result.handled() && !installed()) {
            fail("a click reached a handler while the gauge was killed");
            return false;
        }
        bool inside = false;
        for (const Box &box : click_boxes)
            if (installed() && (int64_t)x >= box.x && (int64_t)x < (int64_t)box.x + box.w && (int64_t)y >= box.y &&
                (int64_t)y < (int64_t)box.y + box.h) {
                inside = true;
                if (result.row != box.row) {
                    fail("click " + std::to_string(x) + "," + std::to_string(y) + " went to row " +
                         std::to_string(result.row) + ", not " + std::to_string(box.row));
                    return false;
                }
            }
        if (!inside && result.handled()) {
            fail("click " + std::to_string(x) + "," + std::to_string(y) + " outside every area reached row " +
                 std::to_string(result.row));
            return false;
        }
        if (result.handled() && result.handler_result != 1) {
            fail("handler of row " + std::to_string(result.row) + " returned " + std::to_string(result.handler_result));
            return false;
        }
        model.click(result.row);
        clicks_handled += result.handled();
        return true;
    }
};

TEST(TorqueSweep, HostileValuesClicksKillsAndReinstalls)
{
    SweepPlan plan = sweep_plan(0x70E5EED1ull);
    TorqueSweep sweep(plan.seed);
    ASSERT_TRUE(sweep.install());
    while (sweep.updates() < plan.updates && sweep.round()) {
    }
    EXPECT_FALSE(sweep.failed());
    /* The comparison with the model means something only if the hold
    ** acted and the pilot's clicks reached it. */
    EXPECT_GT(sweep.events_sent, plan.updates / 100);
    EXPECT_GT(sweep.clicks_handled, plan.updates / 1000);
    /* The gauge's own state is the target and mode (doubles), the
    ** countdown and the hold's seven bounds worked out from the target
    ** (64-bit ranks): 19 words at most may change outside the records. */
    EXPECT_LE(sweep.watch().state_changes().size(), 19u);
    std::printf("torque sweep (%s): seed 0x%llX, %d updates, %ld key events, %ld clicks handled, %zu words watched, "
                "%zu of them in records, %zu state words changed\n",
                plan.tier, (unsigned long long)plan.seed, sweep.updates(), sweep.events_sent, sweep.clicks_handled,
                sweep.watch().watched_words(), sweep.watch().record_words(), sweep.watch().state_changes().size());
}

} // namespace
