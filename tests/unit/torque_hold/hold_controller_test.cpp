/* Unit tests of the hold step: engagement, bands, reloads and the shared
** countdown, run on the gauge's own code. */
#include "torque_fixture.h"

#include <cmath>
#include <cstring>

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

/* The IEEE percent of a raw torque, from SSE2 (by pointers: a local
** function taking doubles would pass them in SSE registers, which its x87
** callers lack). */
__attribute__((target("sse2,fpmath=sse"), noinline, used)) void sse2_percent(const double *raw, double *percent)
{
    *percent = *raw / 16384.0 * 100.0;
}

double double_below(double x) /* x positive */
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits--;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

/* The least raw torque whose IEEE percent is >= bound, or > bound. */
double least_raw_reaching(double bound, bool strictly)
{
    auto reaches = [&](double raw) {
        double percent;
        sse2_percent(&raw, &percent);
        return strictly ? percent > bound : percent >= bound;
    };
    double raw = bound * 163.84;
    while (!reaches(raw))
        raw = std::nextafter(raw, HUGE_VAL);
    while (reaches(double_below(raw)))
        raw = double_below(raw);
    return raw;
}

/* At every target, each band edge's least raw torque and the double just
** below it, whose percents lie on either side of the edge in double
** arithmetic: many of those percents, rounded to 64 bits, would fall on
** the other side. */
TEST_F(HoldStep, EveryTargetsEdgesAreTheIeeeOnesAtBothPrecisions)
{
    struct Edge {
        double offset;
        bool strictly; /* the upper band holds above target + offset, not from it */
        uint32_t event_below;
        int reload_below;
        uint32_t event_from;
        int reload_from;
    } edges[] = {
        /* offset  strictly  below             from */
        {-30.0, false, KEY_UP_FAST, 1,  KEY_UP_FAST, 10},
        {-10.0, false, KEY_UP_FAST, 10, KEY_UP,      30},
        {-5.0,  false, KEY_UP,      30, KEY_UP,      50},
        {0.0,   false, KEY_UP,      50, 0,           0 },
        {+1.0,  true,  0,           0,  KEY_DOWN,    50},
        {+5.0,  true,  KEY_DOWN,    50, KEY_DOWN,    30},
    };
    while (target_torque > 50.0)
        target_down_handler(0, 0);
    hold_mode = HOLD_ON;
    for (int target = 50; target <= 105; target++, target_up_handler(0, 0)) {
        ASSERT_EQ(target_torque, target);
        for (const Edge &edge : edges) {
            const double from = least_raw_reaching(target + edge.offset, edge.strictly);
            const struct {
                double raw;
                uint32_t event;
                int reload;
            } sides[] = {
                {double_below(from), edge.event_below, edge.reload_below},
                {from,               edge.event_from,  edge.reload_from },
            };
            for (uint16_t cw : fpu_precisions)
                for (const auto &side : sides) {
                    torque_1_var.value.d = side.raw;
                    event_countdown = 0;
                    set_fpu_control(cw);
                    std::vector<KeyEvent> e = step();
                    set_fpu_control(FPU_PRECISION_64);
                    SCOPED_TRACE(::testing::Message() << std::hexfloat << "target " << target << ", raw " << side.raw
                                                      << std::hex << ", control word " << cw);
                    if (side.event == 0) {
                        EXPECT_TRUE(e.empty());
                        continue;
                    }
                    ASSERT_EQ(e.size(), 1u);
                    EXPECT_EQ(e[0].event, side.event);
                    EXPECT_EQ(event_countdown, side.reload);
                }
        }
    }
}

/* The host's values that no percent orders as a number would: NaN (quiet
** or signalling) lies in no band and engages nothing; infinities, zeros
** and subnormals fall where their values do.  Under a host word that
** unmasks every exception the step leaves no flag set (it touches the
** host's values with no x87 instruction) and the word as it was. */
TEST_F(HoldStep, SpecialTorquesAtEveryControlWord)
{
    const double quiet_nan = __builtin_nan(""), signalling_nan = __builtin_nans("");
    const double engage = least_raw_reaching(50.0, false);
    EXPECT_EQ(engage, 8192.0);
    struct {
        double mode, raw_1, raw_2;
        uint32_t event;
    } rows[] = {
        /* mode     torque 1               torque 2              event */
        {HOLD_ON,    signalling_nan,           0.0,                  0          },
        {HOLD_ON,    -quiet_nan,               0.0,                  0          },
        {HOLD_ON,    -HUGE_VAL,                0.0,                  KEY_UP_FAST},
        {HOLD_ON,    -0.0,                     0.0,                  KEY_UP_FAST},
        {HOLD_ON,    0x0.0000000000001p-1022,  0.0,                  KEY_UP_FAST},
        {HOLD_ON,    -0x0.0000000000001p-1022, 0.0,                  KEY_UP_FAST},
        {HOLD_ON,    HUGE_VAL,                 0.0,                  KEY_DOWN   },
        {HOLD_ARMED, double_below(engage),     double_below(engage), 0          },
        {HOLD_ARMED, engage,                   signalling_nan,       KEY_UP_FAST},
        {HOLD_ARMED, signalling_nan,           engage,               0          }, /* engaged, no band */
        {HOLD_ARMED, 0x0.0000000000001p-1022,  HUGE_VAL,             KEY_UP_FAST},
        {HOLD_ARMED, quiet_nan,                -quiet_nan,           0          },
        {HOLD_ARMED, HUGE_VAL,                 quiet_nan,            KEY_DOWN   },
    };
    const uint16_t words[] = {FPU_PRECISION_53, FPU_PRECISION_64, FPU_PRECISION_53 & ~0x3F, FPU_PRECISION_64 & ~0x3F};
    for (uint16_t cw : words)
        for (const auto &row : rows) {
            hold_mode = row.mode;
            event_countdown = 0;
            torque_1_var.value.d = row.raw_1;
            torque_2_var.value.d = row.raw_2;
            events.clear();
            ModuleVar source = {};
            uint16_t status, after;
            __asm__ volatile("fnclex");
            set_fpu_control(cw);
            arm_lamp_callback(&source);
            __asm__ volatile("fnstsw %0" : "=m"(status));
            after = fpu_control();
            __asm__ volatile("fnclex");
            set_fpu_control(FPU_PRECISION_64);
            SCOPED_TRACE(::testing::Message() << std::hexfloat << "mode " << row.mode << ", raws " << row.raw_1 << ", "
                                              << row.raw_2 << std::hex << ", control word " << cw);
            EXPECT_EQ(status & 0x3F, 0) << "exception flags left set";
            EXPECT_EQ(after, cw);
            if (row.event == 0)
                EXPECT_TRUE(events.empty());
            else {
                ASSERT_EQ(events.size(), 1u);
                EXPECT_EQ(events[0].event, row.event);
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
