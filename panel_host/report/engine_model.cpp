/* engine_model.cpp: the model engine's lever, steps and lag. */
#include "report/engine_model.h"
#include "services/torque_units.h"

#include <algorithm>
#include <cmath>

/* Lever step per key event of the torque-hold gauge. */
const EngineStep engine_steps[3] = {
    /* event   throttle step (percent) */
    {65598u, +2.0},
    {65600u, +0.5},
    {65602u, -0.5},
};

static double held_lever(double percent)
{
    return std::clamp(percent, 0.0, 100.0);
}

double engine_throttle_step(uint32_t event)
{
    for (const EngineStep &s : engine_steps)
        if (s.event == event)
            return s.throttle_step;
    return 0.0;
}

EngineModel::EngineModel(double throttle, double lag, double full_torque)
    : throttle_(held_lever(throttle)), lag_(std::max(lag, 0.0)), full_torque_(full_torque)
{
    torque_ = aim();
}

void EngineModel::set_throttle(double percent)
{
    throttle_ = held_lever(percent);
}

bool EngineModel::key_event(uint32_t event)
{
    double step = engine_throttle_step(event);
    if (step == 0.0)
        return false;
    throttle_ = held_lever(throttle_ + step);
    return true;
}

void EngineModel::step()
{
    /* The exact discrete form of a first-order lag: after tau updates the
    ** torque has covered 1 - 1/e of the way to its aim. */
    double share = lag_ > 0.0 ? 1.0 - std::exp(-1.0 / lag_) : 1.0;
    double next = torque_ + (aim() - torque_) * share;
    /* Within a few units in the last place of the aim the step rounds
    ** away and the torque would stall there for good (95.14999999999995
    ** for an aim of 95.15): it has arrived. */
    torque_ = next == torque_ ? aim() : next;
}

/* The raw value whose percent (as the gauge and a :percent column read
** it) is the model's torque exactly, so that a CSV shows 95.15, not
** 95.14999999999995. */
double EngineModel::torque_raw() const
{
    return torque_raw_for_percent(torque_);
}
