/* hsi.h: the HSI gauge's records, callbacks and visibility step.
**
** The gauge keeps no state of its own: the element chain and the twelve
** module variables (hsi_records.cpp) are all it has.  The value callbacks
** (hsi_angles.cpp) and string callbacks (hsi_readouts.cpp) run inside
** update_elements and read the module variables as the previous update
** left them; update_visibility (hsi_visibility.cpp) runs after the refresh
** and sees this update's values.
*/
#ifndef HSI_H
#define HSI_H

#include "gauge_frame.h"

/* ---------------------------------------------------------------------
** Host variable tokens read by the gauge.
*/
enum HsiToken : uint32_t {
    NO_VAR = 0x000,                   /* names no variable */
    VAR_READOUT_TRIGGER = 0x001,      /* double, ignored by the readouts */
    VAR_BEARING_SOURCE_VALID = 0x014, /* double, non-zero = valid */
    VAR_DME_DISTANCE = 0x01F,         /* double, nautical miles */
    VAR_DME_GROUND_SPEED = 0x020,     /* double, knots; the host lists 0x20 as its DME speed */
    VAR_RELATIVE_BEARING = 0x027,     /* double, degrees from the heading */
    VAR_NAV_DEVIATION = 0x028,        /* double, deviation units */
    VAR_GLIDESLOPE_DEVIATION = 0x029, /* double, deviation units */
    VAR_TO_FROM = 0x02B,              /* int32: 1 TO, 2 FROM */
    VAR_GLIDESLOPE_VALID = 0x02C,     /* double, exactly 1.0 = valid */
    VAR_SELECTED_COURSE = 0x02D,      /* double, degrees */
    VAR_NAV_IDENT = 0x02F,            /* text pointer */
    VAR_NAV_SIGNAL = 0x031,           /* double, above 0.0 = signal */
    VAR_HEADING = 0x051,              /* double, degrees */
    VAR_SELECTED_HEADING = 0x06B,     /* double, degrees */
    VAR_WIND_SPEED = 0x157,           /* double */
    VAR_WIND_DIRECTION = 0x158,       /* double, degrees */
    VAR_DISPLAY_POWER = 0x2F3,        /* double, 0.0 = off */
    VAR_GPS_GROUND_SPEED = 0x340,     /* double, metres per second */
    VAR_GPS_DISTANCE = 0x343,         /* double, metres */
    VAR_GPS_BEARING = 0x344,          /* double, radians; exactly 0.0 = no waypoint */
    VAR_GPS_CROSS_TRACK = 0x345,      /* double, metres */
    VAR_GPS_DESIRED_TRACK = 0x346,    /* double, radians */
    VAR_GPS_WAYPOINT_IDENT = 0x347,   /* text pointer */
    VAR_GPS_DRIVES_NAV = 0x350,       /* double, 1.0 = the display follows the GPS */
    VAR_NAV_IS_LOCALIZER = 0x35A,     /* double, exactly 1.0 = localizer */
};

#define DEGREES_PER_RADIAN 57.29578

/* ---------------------------------------------------------------------
** The three ways a flag held in a double is tested.  Each rule names the
** one it uses; a value such as 0.5 or -1.0 takes different branches.
*/
static inline bool flag_is_one(double x)
{
    return x == 1.0;
}
static inline bool is_positive(double x)
{
    return x > 0.0;
}
static inline bool is_nonzero(double x)
{
    return x != 0.0;
}

/* ---------------------------------------------------------------------
** Records (hsi_records.cpp), in chain order.
*/
extern StaticImageElement hsi_background;
extern SpriteElement compass_rose;
extern StaticImageElement rose_overlay;
extern StringElement heading_readout;
extern StringElement wind_readout;
extern StringElement waypoint_readout;
extern StringElement distance_readout;
extern StringElement source_readout;
extern StringElement speed_readout;
extern StringElement course_readout;
extern NeedleElement heading_bug;
extern NeedleElement bearing_pointer;
extern NeedleElement course_pointer;
extern NeedleElement to_pointer;
extern NeedleElement from_pointer;
extern SpriteElement course_deviation_bar;
extern SpriteElement localizer_deviation_bar;
extern StaticImageElement glideslope_scale;
extern SliderElement glideslope_pointer;
extern NeedleElement wind_arrow;

extern const FailureRecord hsi_failures[];

/* Module variables, in the order they are bound and refreshed. */
extern ModuleVar relative_bearing_var;
extern ModuleVar gps_drives_nav_var;
extern ModuleVar bearing_source_valid_var;
extern ModuleVar gps_desired_track_var;
extern ModuleVar gps_bearing_var;
extern ModuleVar heading_var;
extern ModuleVar to_from_var;
extern ModuleVar nav_signal_var;
extern ModuleVar gps_cross_track_var;
extern ModuleVar nav_is_localizer_var;
extern ModuleVar display_power_var;
extern ModuleVar glideslope_valid_var;

/* ---------------------------------------------------------------------
** Value callbacks (hsi_angles.cpp): needle angles and sprite axes.
*/
double GAUGE_CALL heading_bug_angle(ModuleVar *selected_heading);
double GAUGE_CALL course_angle(ModuleVar *selected_course);
double GAUGE_CALL course_deviation(ModuleVar *nav_deviation);
double GAUGE_CALL to_angle(ModuleVar *selected_course);
double GAUGE_CALL from_angle(ModuleVar *selected_course);
double GAUGE_CALL bearing_angle(ModuleVar *unused_source);
double GAUGE_CALL wind_angle(ModuleVar *wind_direction);

/* ---------------------------------------------------------------------
** String callbacks (hsi_readouts.cpp).
*/
double GAUGE_CALL course_text_callback(double readout_trigger);
double GAUGE_CALL source_text_callback(double unused);
double GAUGE_CALL speed_text_callback(double readout_trigger);
double GAUGE_CALL distance_text_callback(double readout_trigger);
double GAUGE_CALL waypoint_text_callback(double readout_trigger);
double GAUGE_CALL wind_text_callback(double readout_trigger);
double GAUGE_CALL heading_text_callback(double heading);

/* ---------------------------------------------------------------------
** Visibility step (hsi_visibility.cpp), the update routine's last step.
*/
void update_visibility(void);

#endif
