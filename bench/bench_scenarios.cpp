/* bench_scenarios.cpp: the measured gauge states, one row per variable. */
#include "bench_scenarios.h"
#include "base/host_error.h"
#include "services/torque_units.h"

#include <cmath>

/* The torque strip holding (ON) with the first engine in the dead band
** above the target of 95: each update runs the whole hold step and sends
** no key event. */
// clang-format off
static const std::vector<VarSetting> torque_holding = {
    /* name        value  text     unit */
    {"torque_1",   95.5,  nullptr, VarUnit::torque_percent},
    {"torque_2",   95.5,  nullptr, VarUnit::torque_percent},
};
// clang-format on
static const Click on_button = {113, 21};
static const Click target_up = {39, 20};
static const Click target_down = {16, 20};

/* The HSI following a VOR station, every readout showing a number. */
// clang-format off
static const std::vector<VarSetting> hsi_vor = {
    /* name                    value   text */
    {"display_power",          1,      nullptr},
    {"heading",                90.4,   nullptr},
    {"selected_heading",       120,    nullptr},
    {"selected_course",        45.9,   nullptr},
    {"nav_signal",             1,      nullptr},
    {"nav_ident",              0,      "SEA"},
    {"dme_distance",           12.34,  nullptr},
    {"dme_ground_speed",       250,    nullptr},
    {"to_from",                1,      nullptr},
    {"bearing_source_valid",   1,      nullptr},
    {"relative_bearing",       -30,    nullptr},
    {"nav_deviation",          40,     nullptr},
    {"glideslope_valid",       1,      nullptr},
    {"glideslope_deviation",   10,     nullptr},
    {"wind_direction",         270.6,  nullptr},
    {"wind_speed",             7.6,    nullptr},
};
// clang-format on

/* The HSI driven by the GPS towards a waypoint 54 miles ahead. */
static std::vector<VarSetting> with_gps(std::vector<VarSetting> vars)
{
    // clang-format off
    static const VarSetting gps[] = {
        /* name                    value    text */
        {"gps_drives_nav",         1,       nullptr},
        {"gps_bearing",            0.5,     nullptr},
        {"gps_desired_track",      0.7854,  nullptr},
        {"gps_distance",           100000,  nullptr},
        {"gps_ground_speed",       129.5,   nullptr},
        {"gps_cross_track",        5000,    nullptr},
        {"gps_waypoint_ident",     0,       "KSEA"},
    };
    // clang-format on
    vars.insert(vars.end(), std::begin(gps), std::end(gps));
    return vars;
}

/* Moving HSI: heading and selected course turn every frame (the card, the
** bug, the course pointer and bars, the heading readout all change). */
static void turn_hsi(GaugeSession &s, int frame)
{
    static const uint32_t heading = variable_by_name("heading")->token;
    static const uint32_t course = variable_by_name("selected_course")->token;
    s.vars().set_double(heading, std::fmod(90.4 + 1.7 * frame, 360.0));
    s.vars().set_double(course, std::fmod(45.9 + 2.3 * frame, 360.0));
}

/* Moving torque strip: the target goes up and down a point, so that the
** readout's text changes every frame. */
static void step_torque_target(GaugeSession &s, int frame)
{
    const Click &c = frame % 2 ? target_up : target_down;
    s.click(c.x, c.y);
}

const std::vector<GaugeScenario> &update_scenarios()
{
    // clang-format off
    static const std::vector<GaugeScenario> rows = {
        /* key             module         title */
        {"qorvand_hold",   "qorvand.gau", "torque strip, holding ON in the dead band", torque_holding, {on_button}, nullptr},
        {"velkaro_vor",    "velkaro.gau", "HSI following a VOR station",               hsi_vor,        {},          nullptr},
        {"velkaro_gps",    "velkaro.gau", "HSI following the GPS to a waypoint",        with_gps(hsi_vor), {},      nullptr},
    };
    // clang-format on
    return rows;
}

const std::vector<GaugeScenario> &frame_scenarios()
{
    // clang-format off
    static const std::vector<GaugeScenario> rows = {
        /* key         module         title */
        {"qorvand",    "qorvand.gau", "torque strip (moving: target up and down)", torque_holding, {on_button}, step_torque_target},
        {"velkaro",    "velkaro.gau", "HSI, VOR (moving: heading and course turn)", hsi_vor,       {},          turn_hsi},
    };
    // clang-format on
    return rows;
}

static void apply(VariableStore &vars, const VarSetting &row)
{
    const VariableInfo *info = variable_by_name(row.name);
    if (!info)
        throw HostError(std::string("bench scenario: unknown variable ") + row.name);
    switch (info->kind) {
    case VarKind::Double:
        vars.set_double(info->token,
                        row.unit == VarUnit::torque_percent ? torque_raw_for_percent(row.value) : row.value);
        break;
    case VarKind::Integer:
        vars.set_int(info->token, (int32_t)row.value);
        break;
    case VarKind::Text:
        vars.set_text(info->token, row.text ? row.text : "");
        break;
    }
}

void set_scenario_inputs(GaugeSession &session, const GaugeScenario &scenario)
{
    for (const VarSetting &row : scenario.vars)
        apply(session.vars(), row);
    for (const Click &c : scenario.clicks)
        session.click(c.x, c.y);
}

void enter_scenario(GaugeSession &session, const GaugeScenario &scenario)
{
    session.install();
    session.initialize();
    set_scenario_inputs(session, scenario);
    session.update();
    session.update();
}
