/* bench_scenarios.h: the gauge states the benchmark measures.
**
** A scenario names a module, the host variables to set (by the host's
** variable names) and the clicks to make after install; frame scenarios
** also say how the picture moves from one frame to the next.  The values
** are those of the demonstration scripts (scenarios/), so the gauge runs
** its usual paths: every readout formatted, the needles and card turned.
*/
#ifndef BENCH_SCENARIOS_H
#define BENCH_SCENARIOS_H

#include "services/gauge_session.h"

#include <string>
#include <vector>

/* How a row's value is given: as the host's value, or (torque_1,
** torque_2) in percent of full torque. */
enum class VarUnit { host, torque_percent };

struct VarSetting {
    const char *name;
    double value;     /* doubles and integers */
    const char *text; /* text variables: the text; else null */
    VarUnit unit = VarUnit::host;
};

struct Click {
    int x, y;
};

/* Changes the gauge's inputs for frame number `frame` (from 1). */
using FrameStep = void (*)(GaugeSession &session, int frame);

struct GaugeScenario {
    const char *key;    /* short name, also the JSON key */
    const char *module; /* file name in the build directory */
    const char *title;  /* one line for the table */
    std::vector<VarSetting> vars;
    std::vector<Click> clicks;
    FrameStep moving; /* frames: what turns between frames */
};

/* The update benchmark's scenarios, then the frame benchmark's. */
const std::vector<GaugeScenario> &update_scenarios();
const std::vector<GaugeScenario> &frame_scenarios();

/* Installs, initializes and brings the gauge into the scenario's state:
** variables set, clicks made, two updates (the HSI's callbacks read what
** the previous update refreshed). */
void enter_scenario(GaugeSession &session, const GaugeScenario &scenario);

/* The scenario's variables set and clicks made, on an installed gauge. */
void set_scenario_inputs(GaugeSession &session, const GaugeScenario &scenario);

#endif
