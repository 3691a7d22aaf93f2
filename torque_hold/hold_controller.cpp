/* hold_controller.cpp: the torque-hold controller.
**
** One hold step runs inside the ARM lamp's callback at every update, after
** the update routine has refreshed both torques.  Engaged, it places the
** first engine's torque in a band around the target and, when the shared
** countdown has run out, sends that band's key event and reloads the count.
**
** The step does no floating-point arithmetic: a torque's percent,
** (raw / 16384) * 100 in double arithmetic, is a nondecreasing function
** of raw, so each bound on the percent is a least raw torque, found once
** per target (hold_bounds_set, under the precision scope) and kept as the
** rank of its bits.  The step compares the ranks of the host's values
** with those, in integers: the same results as the percents' comparisons
** at any x87 precision control, with no x87 instruction on the host's
** values, so no control word to read and no exception flag to raise.
*/
#include "gauge_math.h"
#include "torque_hold.h"

/* This file is built without -ffloat-store (gauge_math.h): the stores
** it adds to every double here buy nothing.  hold_bounds_set computes
** percents of raws from 0 to about 2e4 only, which are doubles of normal
** range (or 0): under the scope's 53-bit precision each x87 result is the
** double one. */
#pragma GCC optimize("no-float-store")

double target_torque = TARGET_AT_INSTALL;
double hold_mode = HOLD_OFF;
int32_t event_countdown = 0;

/* Bands, tried from the top; p1 falls in the first whose test holds.
** Bound is target + offset; BELOW tests p1 < bound, ABOVE p1 > bound.
** None holding is the dead band [target, target + 1]. */
enum BandTest { BELOW, ABOVE };

struct HoldBand {
    BandTest test;
    double offset;
    int32_t reload;
    uint32_t event;
};

static const HoldBand hold_bands[] = {
    /* test  offset reload event */
    {BELOW, -30.0, 1,  KEY_TORQUE_UP_FAST},
    {BELOW, -10.0, 10, KEY_TORQUE_UP_FAST},
    {BELOW, -5.0,  30, KEY_TORQUE_UP     },
    {ABOVE, +5.0,  30, KEY_TORQUE_DOWN   },
    {ABOVE, +1.0,  50, KEY_TORQUE_DOWN   },
    {BELOW, 0.0,   50, KEY_TORQUE_UP     },
};
#define BAND_COUNT (sizeof hold_bands / sizeof hold_bands[0])

/* ARMED engages once either engine's percent reaches this. */
#define ENGAGE_PERCENT 50.0

/* A double's rank: integers in the order of the values (-0 and +0 one
** rank), from its bits alone.  NaN, which no comparison holds for, has
** the rank NAN_RANK, below every other. */
#define NAN_RANK INT64_MIN

static inline int64_t double_rank(const double *x)
{
    int64_t bits;
    __builtin_memcpy(&bits, x, sizeof bits); /* integer moves: no x87 load */
    const int64_t size = bits & INT64_MAX;
    if (size > 0x7FF0000000000000)
        return NAN_RANK;
    return bits < 0 ? -size : size;
}

static inline double double_of_rank(int64_t rank)
{
    double x; /* ranks of positive doubles only */
    __builtin_memcpy(&x, &rank, sizeof x);
    return x;
}

/* The least raws, as ranks: band i holds for p1 exactly when
** (rank(raw) < band_ranks[i]) == (test == BELOW); engage_rank for the
** percent ENGAGE_PERCENT. */
static int64_t band_ranks[BAND_COUNT];
static int64_t engage_rank;

static double percent_of_raw(double raw)
{
    double fraction = raw / 16384.0;
    double percent = fraction * 100.0;
    return percent;
}

/* The least positive raw whose percent is >= bound (BELOW) or > bound
** (ABOVE), bound from 20 to 110: from an estimate a few units off, a
** unit's step at a time (the next double up from a positive one is the
** next rank). */
static int64_t least_raw_rank(double bound, BandTest test)
{
    auto reaches = [bound, test](int64_t rank) {
        double percent = percent_of_raw(double_of_rank(rank));
        return test == BELOW ? percent >= bound : percent > bound;
    };
    double estimate = bound / 100.0 * 16384.0;
    int64_t rank = double_rank(&estimate);
    while (!reaches(rank))
        rank++;
    while (reaches(rank - 1))
        rank--;
    return rank;
}

/* Cold: run at install and at target clicks only, and placed apart from
** the update's code. */
__attribute__((cold)) void hold_bounds_set(void)
{
    FpuDoubleScope fpu;
    for (size_t i = 0; i < BAND_COUNT; i++)
        band_ranks[i] = least_raw_rank(target_torque + hold_bands[i].offset, hold_bands[i].test);
    engage_rank = least_raw_rank(ENGAGE_PERCENT, BELOW);
}

/* The install routine's last step. */
void torque_hold_reset(void)
{
    target_torque = TARGET_AT_INSTALL;
    hold_mode = HOLD_OFF;
    event_countdown = 0;
    hold_bounds_set();
}

static bool hold_engaged(int64_t rank_1)
{
    if (hold_mode == HOLD_ON)
        return true;
    if (hold_mode == HOLD_ARMED)
        return rank_1 >= engage_rank || double_rank(&torque_2_var.value.d) >= engage_rank;
    return false;
}

static const HoldBand *band_of(int64_t rank)
{
    if (rank == NAN_RANK)
        return nullptr;
    for (size_t i = 0; i < BAND_COUNT; i++) {
        if ((rank < band_ranks[i]) == (hold_bands[i].test == BELOW))
            return &hold_bands[i];
    }
    return nullptr;
}

static void hold_step(void)
{
    const int64_t rank_1 = double_rank(&torque_1_var.value.d);
    if (!hold_engaged(rank_1))
        return;
    const HoldBand *band = band_of(rank_1);
    if (!band)
        return; /* dead band: the countdown is frozen */
    if (event_countdown > 0) {
        event_countdown--;
        return;
    }
    event_countdown = band->reload;
    ImportTable.entries[0].services->send_key_event(band->event, 0);
}

/* Callback of arm_lamp: one hold step, then the lamp (1.0 while armed).
** hold_mode is one of three whole numbers, so its tests are exact and
** raise no flag at any control word: the callback needs no scope. */
double GAUGE_CALL arm_lamp_callback(ModuleVar *)
{
    hold_step();
    return hold_mode == HOLD_ARMED ? 1.0 : 0.0;
}
