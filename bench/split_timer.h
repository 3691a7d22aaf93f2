/* split_timer.h: the benchmark's CallTimer, which adds each stretch of time
** between two changes of side to the side that ran it.
**
** Sides are the host, the gauge's own code, and (with FormatterHooks in
** place) the formatters the gauge calls.  Every change reads the time
** stamp counter once; what that costs between two readings is measured
** by calibrate() on empty calls and subtracted per stretch.
*/
#ifndef BENCH_SPLIT_TIMER_H
#define BENCH_SPLIT_TIMER_H

#include "base/call_timer.h"
#include "bench_clock.h"
#include "formatter_hooks.h"

#include <cstdint>

class SplitTimer final : public CallTimer, public FormatterObserver {
public:
    enum Owner { HOST, GAUGE, FORMATTER, OWNERS };

    /* Clears the sums; the host side runs from now. */
    void start()
    {
        for (int k = 0; k < OWNERS; k++)
            ticks[k] = intervals[k] = 0;
        depth_ = 0;
        stack_[0] = HOST;
        last_ = tsc_now();
    }

    void entered(CallSide side) override { push(side == CallSide::gauge ? GAUGE : HOST); }
    void left(CallSide) override { pop(); }
    void formatter_entered() override { push(FORMATTER); }
    void formatter_left() override { pop(); }

    /* An owner's ticks with the reading cost of each stretch taken off. */
    double net_ticks(Owner owner) const
    {
        double net = (double)ticks[owner] - (double)intervals[owner] * stretch_cost_ticks;
        return net > 0 ? net : 0;
    }

    /* Measures stretch_cost_ticks: what one stretch reads when the code in
    ** it does nothing, over the two kinds of stretch a gauge has (from its
    ** entry to a service call, from a service's return to its own). */
    void calibrate(int rounds);

    uint64_t ticks[OWNERS] = {};
    uint64_t intervals[OWNERS] = {}; /* stretches begun, per owner */
    double stretch_cost_ticks = 0;

private:
    static constexpr int MAX_DEPTH = 63;

    void push(int owner)
    {
        uint64_t t = tsc_now();
        ticks[stack_[depth_]] += t - last_;
        last_ = t;
        if (depth_ < MAX_DEPTH)
            depth_++;
        stack_[depth_] = owner;
        intervals[owner]++;
    }
    void pop()
    {
        uint64_t t = tsc_now();
        ticks[stack_[depth_]] += t - last_;
        last_ = t;
        if (depth_ > 0)
            depth_--;
        intervals[stack_[depth_]]++;
    }

    int stack_[MAX_DEPTH + 1] = {HOST};
    int depth_ = 0;
    uint64_t last_ = 0;
};

#endif
