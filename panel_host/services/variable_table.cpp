/* variable_table.cpp: the host variables known by name, for both gauges.
**
** dme_ground_speed is the host's choice of variable (0x20); every other row
** is the gauge's documented token and kind.
*/
#include "services/variable_store.h"

#include <cstring>

static const VariableInfo known_variables[] = {
    /* name                   token  kind */
    {"readout_trigger",       0x01,  VarKind::Double},
    {"bearing_source_valid",  0x14,  VarKind::Double},
    {"dme_distance",          0x1F,  VarKind::Double},
    {"dme_ground_speed",      0x20,  VarKind::Double},
    {"relative_bearing",      0x27,  VarKind::Double},
    {"nav_deviation",         0x28,  VarKind::Double},
    {"glideslope_deviation",  0x29,  VarKind::Double},
    {"to_from",               0x2B,  VarKind::Integer},
    {"glideslope_valid",      0x2C,  VarKind::Double},
    {"selected_course",       0x2D,  VarKind::Double},
    {"nav_ident",             0x2F,  VarKind::Text},
    {"nav_signal",            0x31,  VarKind::Double},
    {"heading",               0x51,  VarKind::Double},
    {"selected_heading",      0x6B,  VarKind::Double},
    {"torque_1",              0x88,  VarKind::Double},
    {"torque_2",              0xAB,  VarKind::Double},
    {"wind_speed",            0x157, VarKind::Double},
    {"wind_direction",        0x158, VarKind::Double},
    {"display_power",         0x2F3, VarKind::Double},
    {"gps_ground_speed",      0x340, VarKind::Double},
    {"gps_distance",          0x343, VarKind::Double},
    {"gps_bearing",           0x344, VarKind::Double},
    {"gps_cross_track",       0x345, VarKind::Double},
    {"gps_desired_track",     0x346, VarKind::Double},
    {"gps_waypoint_ident",    0x347, VarKind::Text},
    {"gps_drives_nav",        0x350, VarKind::Double},
    {"nav_is_localizer",      0x35A, VarKind::Double},
    {nullptr,                 0,     VarKind::Double},
};

const VariableInfo *variable_table(void)
{
    return known_variables;
}

const VariableInfo *variable_by_name(std::string_view name)
{
    for (const VariableInfo *v = known_variables; v->name; v++)
        if (name == v->name)
            return v;
    return nullptr;
}

const VariableInfo *variable_by_token(uint32_t token)
{
    for (const VariableInfo *v = known_variables; v->name; v++)
        if (token == v->token)
            return v;
    return nullptr;
}
