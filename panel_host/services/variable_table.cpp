/* variable_table.cpp: the host variables known by name, for both gauges.
**
** dme_ground_speed is the host's choice of variable (0x20); every other row
** is the gauge's documented token and kind.  The last column is for
** readers (panelhost list --variables, scenarios/reference.md).
*/
#include "services/variable_store.h"

#include <cstring>

// Rows end at the one with a null name: there is no count, so a new variable goes above that row.
// Both lookups return the first match, so a name or token used twice would hide the later row from
// that search. Token order is for the reader only, as the searches run straight through. The kind
// column decides how a variable reads before it is set: to_from as integer 0, nav_ident as a null
// text pointer, heading as 0.0. It does not bind the setters, which store their own kind whatever
// the row says.
static const VariableInfo known_variables[] = {
    /* name                   token  kind              unit and sense as the gauges read it */
    {"readout_trigger",      0x01,  VarKind::Double,  "any: handed to five HSI readouts' callbacks, which ignore it"   },
    {"bearing_source_valid", 0x14,  VarKind::Double,  "flag: non-zero lets the bearing pointer show outside GPS mode"  },
    {"dme_distance",         0x1F,  VarKind::Double,  "nautical miles; below 0 shows DME ---"                          },
    {"dme_ground_speed",     0x20,  VarKind::Double,  "knots; below 0 blanks the speed readout"                        },
    {"relative_bearing",     0x27,  VarKind::Double,  "degrees clockwise from the heading, taken as it comes"          },
    {"nav_deviation",        0x28,  VarKind::Double,
     "deviation units, 4 per pixel; positive moves the bar left of the course line (aircraft right of the course)"     },
    {"glideslope_deviation", 0x29,  VarKind::Double,  "deviation units, 2.5 per pixel; positive moves the pointer down"},
    {"to_from",              0x2B,  VarKind::Integer, "1 TO, 2 FROM, anything else neither"                            },
    {"glideslope_valid",     0x2C,  VarKind::Double,  "flag: exactly 1 shows the glideslope"                           },
    {"selected_course",      0x2D,  VarKind::Double,  "degrees"                                                        },
    {"nav_ident",            0x2F,  VarKind::Text,    "station identifier, up to 5 characters shown"                   },
    {"nav_signal",           0x31,  VarKind::Double,  "above 0: a station is received"                                 },
    {"heading",              0x51,  VarKind::Double,  "degrees"                                                        },
    {"selected_heading",     0x6B,  VarKind::Double,  "degrees (the heading bug)"                                      },
    {"torque_1",             0x88,  VarKind::Double,  "raw torque, 16384 = 100 percent (set torque_1 percent P)"       },
    {"torque_2",             0xAB,  VarKind::Double,  "raw torque, 16384 = 100 percent"                                },
    {"wind_speed",           0x157, VarKind::Double,  "the readout shows twice the value, at most 99"                  },
    {"wind_direction",       0x158, VarKind::Double,  "degrees"                                                        },
    {"display_power",        0x2F3, VarKind::Double,  "0 = off; some rules need above 0, others non-zero"              },
    {"gps_ground_speed",     0x340, VarKind::Double,  "metres per second"                                              },
    {"gps_distance",         0x343, VarKind::Double,  "metres"                                                         },
    {"gps_bearing",          0x344, VarKind::Double,  "radians; exactly 0 = no waypoint"                               },
    {"gps_cross_track",      0x345, VarKind::Double,
     "metres, 0.011 deviation units each, at most 120 units; sense as nav_deviation"                                   },
    {"gps_desired_track",    0x346, VarKind::Double,  "radians"                                                        },
    {"gps_waypoint_ident",   0x347, VarKind::Text,    "waypoint identifier, up to 5 characters shown"                  },
    {"gps_drives_nav",       0x350, VarKind::Double,
     "1 = the display follows the GPS (the pointers take any non-zero value)"                                          },
    {"nav_is_localizer",     0x35A, VarKind::Double,  "flag: exactly 1 = a localizer"                                  },
    {nullptr,                0,     VarKind::Double,  ""                                                               },
};

// Hands out the first row; a caller walks on until it meets a null name. The rows are static and
// constant, so pointers to them stay valid while the program runs.
const VariableInfo *variable_table(void)
{
    return known_variables;
}

// Compares whole names by content and case: "torque_1" finds its row, "torque" and "" find none.
// The view needs no terminating zero.
const VariableInfo *variable_by_name(std::string_view name)
{
    // The end row must stop the loop before the comparison, since its null name cannot be compared
    // as text.
    for (const VariableInfo *v = known_variables; v->name; v++)
        if (name == v->name)
            return v;
    return nullptr;
}

// Gives null for an unlisted token, which the store takes as a double 0.0 and token_name prints in
// hex. Token 0 is also unlisted: the end row carries it, but the loop stops there before comparing
// tokens. The scan is linear, yet a refresh of a bound record with an unchanged token never comes
// here, because it keeps its slot.
const VariableInfo *variable_by_token(uint32_t token)
{
    for (const VariableInfo *v = known_variables; v->name; v++)
        if (token == v->token)
            return v;
    return nullptr;
}
