/* split_timer.cpp: the calibration of a stretch's reading cost. */
#include "split_timer.h"
#include "gauge_records.h"

#include <algorithm>
#include <vector>

/* The calls go through these, as the host's call sites go through a
** function pointer into the gauge. */
static void GAUGE_CALL empty_service() {}
static void GAUGE_CALL empty_gauge_code(void(GAUGE_CALL *service)())
{
    {
        TimedCall in_host(CallSide::host);
        service();
    }
    {
        TimedCall in_host(CallSide::host);
        service();
    }
}

void SplitTimer::calibrate(int rounds)
{
    void(GAUGE_CALL *volatile gauge_code)(void(GAUGE_CALL *)()) = empty_gauge_code;
    std::vector<double> costs;
    CallTimer *before = call_timer;
    call_timer = this;
    for (int k = 0; k < 9; k++) {
        start();
        for (int n = 0; n < rounds; n++) {
            TimedCall in_gauge(CallSide::gauge);
            gauge_code(empty_service);
        }
        costs.push_back((double)ticks[GAUGE] / (double)intervals[GAUGE]);
    }
    call_timer = before;
    std::sort(costs.begin(), costs.end());
    stretch_cost_ticks = costs[costs.size() / 2];
}
