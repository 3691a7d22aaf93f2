/* hsi_readouts.cpp: the string callbacks of the seven HSI readouts.
**
** Each call forms the whole text from the module variables (as the
** previous update left them) and the element's own sources, formats it
** into a local buffer large enough for anything its conversions can give,
** and stores at most max_length characters and the zero in the host's
** buffer.  GPS mode here is gps_drives_nav exactly 1.0; a station is
** present when nav_signal is above 0; gps_bearing exactly 0.0 means no
** GPS waypoint.  Numbers for "%d" go through trunc_to_int32.
*/
/* Built without -ffloat-store, as hsi_angles.cpp says why: under the
** update routine's 53-bit precision an x87 result differs from the IEEE one
** only beyond DBL_MAX or in the subnormal range, where it keeps its sign.
** The GPS speed and the doubled wind speed are compared with their caps
** and go to trunc_to_int32 only, which gives the same for either form
** (beyond the range: a limit; in the subnormal range: 0); the GPS
** distance, a product by less than 1, cannot overflow, and in the
** subnormal range "%f" shows it as 0.000000 with its sign whichever form
** it has.  The desired track's degrees are returned, so they are the
** IEEE product (double_product, gauge_math.h). */
#pragma GCC optimize("no-float-store")

#include "gauge_math.h"
#include "hsi.h"
#include "win_format.h"

#define KNOTS_PER_METRE_PER_SECOND 1.936
#define NAUTICAL_MILES_PER_METRE   0.000539
#define SPEED_CAP                  999.0
#define DISTANCE_CAP               999.0
#define WIND_SPEED_CAP             99.0

/* "%f" of the most negative double is a sign, 309 digits, a point and six
** decimals; with the four letters in front it needs 322 bytes.  sprintf
** has no bound of its own, so the distance buffer is sized for that. */
#define DISTANCE_FORMAT_BUFFER 384
static_assert(DISTANCE_FORMAT_BUFFER >= 4 + 1 + 309 + 1 + 6 + 1, "widest %f text of a double");

static bool gps_mode(void)
{
    return flag_is_one(gps_drives_nav_var.value.d);
}

static bool station_present(void)
{
    return is_positive(nav_signal_var.value.d);
}

static bool no_gps_waypoint(void)
{
    return gps_bearing_var.value.d == 0.0;
}

/* A value above the cap becomes the cap; there is no lower cap. */
static double capped(double value, double cap)
{
    return value > cap ? cap : value;
}

static void show(StringElement &readout, const char *text)
{
    gauge_store_text(readout.text, readout.max_length, text);
}

/* A text variable's value is a pointer; a null one shows as empty text. */
static const char *text_of(const ModuleVar &var)
{
    return var.value.s ? var.value.s : "";
}

/* ---------------------------------------------------------------------
** course_readout: the GPS desired track, or the selected course (its
** third source).  Returns the number printed, before truncation.
*/
double GAUGE_CALL course_text_callback(double /* readout_trigger */)
{
    char formatted[WSPRINTF_MAX_OUTPUT];
    double t;
    if (gps_mode()) {
        double r = gps_desired_track_var.value.d;
        double degrees = double_product(gps_desired_track_var.value.d, DEGREES_PER_RADIAN);
        t = r < 0.0 ? degrees + 360.0 : degrees;
        wsprintfA(formatted, "DTK %03d", trunc_to_int32(t));
    } else {
        t = course_readout.sources[2].value.d;
        wsprintfA(formatted, "CRS %03d", trunc_to_int32(t));
    }
    show(course_readout, formatted);
    return t;
}

/* ---------------------------------------------------------------------
** source_readout: GPS mode first, then the localizer, then VOR.
*/
double GAUGE_CALL source_text_callback(double unused)
{
    if (gps_mode())
        show(source_readout, "GPS ");
    else if (flag_is_one(nav_is_localizer_var.value.d))
        show(source_readout, "LOC1");
    else
        show(source_readout, "VOR1");
    return unused;
}

/* ---------------------------------------------------------------------
** speed_readout: GPS ground speed (second source, m/s) in GPS mode, else
** the DME ground speed (third source, knots) while a station is present
** and the speed is not negative; blanks otherwise.
*/
double GAUGE_CALL speed_text_callback(double readout_trigger)
{
    char formatted[WSPRINTF_MAX_OUTPUT];
    double gps_knots = speed_readout.sources[1].value.d * KNOTS_PER_METRE_PER_SECOND;
    double g = capped(gps_knots, SPEED_CAP);
    double n = capped(speed_readout.sources[2].value.d, SPEED_CAP);
    if (gps_mode()) {
        wsprintfA(formatted, "%3d KTS", trunc_to_int32(g));
        show(speed_readout, formatted);
    } else if (station_present() && n >= 0.0) {
        wsprintfA(formatted, "%3d KTS", trunc_to_int32(n));
        show(speed_readout, formatted);
    } else {
        show(speed_readout, "   ");
    }
    return readout_trigger;
}

/* ---------------------------------------------------------------------
** distance_readout: GPS distance (third source, metres) in GPS mode, else
** the DME distance (second source, nautical miles).  Six decimals cut to
** seven characters leave one decimal below 100 and none from 100 up; from
** 10 to below 100 the letters lose their blank so the tenth still fits.
*/
static void format_distance(char *out, const char *with_blank, const char *without_blank, double nm)
{
    if (nm >= 10.0 && nm < 100.0)
        sprintf(out, without_blank, nm);
    else
        sprintf(out, with_blank, nm);
}

double GAUGE_CALL distance_text_callback(double readout_trigger)
{
    char formatted[DISTANCE_FORMAT_BUFFER];
    double gps_nm = distance_readout.sources[2].value.d * NAUTICAL_MILES_PER_METRE;
    double d = capped(gps_nm, DISTANCE_CAP);
    double e = capped(distance_readout.sources[1].value.d, DISTANCE_CAP);
    if (gps_mode()) {
        if (no_gps_waypoint())
            show(distance_readout, "GPS ---");
        else {
            format_distance(formatted, "GPS %3f", "GPS%4f", d);
            show(distance_readout, formatted);
        }
    } else if (!station_present() || e < 0.0) {
        show(distance_readout, "DME ---");
    } else {
        format_distance(formatted, "DME %3f", "DME%4f", e);
        show(distance_readout, formatted);
    }
    return readout_trigger;
}

/* ---------------------------------------------------------------------
** waypoint_readout: the GPS waypoint (third source) or the station
** identifier (second source), right-aligned in five; a longer one keeps
** its first five letters through the cut to max_length.
*/
double GAUGE_CALL waypoint_text_callback(double readout_trigger)
{
    char formatted[WSPRINTF_MAX_OUTPUT];
    if (gps_mode()) {
        if (no_gps_waypoint())
            show(waypoint_readout, "-----");
        else {
            wsprintfA(formatted, "%5s", text_of(waypoint_readout.sources[2]));
            show(waypoint_readout, formatted);
        }
    } else if (!station_present()) {
        show(waypoint_readout, " --- ");
    } else {
        wsprintfA(formatted, "%5s", text_of(waypoint_readout.sources[1]));
        show(waypoint_readout, formatted);
    }
    return readout_trigger;
}

/* ---------------------------------------------------------------------
** wind_readout: direction (second source) and twice the speed (third),
** the doubled speed capped at 99.
*/
double GAUGE_CALL wind_text_callback(double readout_trigger)
{
    char formatted[WSPRINTF_MAX_OUTPUT];
    double speed = wind_readout.sources[2].value.d;
    double doubled = speed + speed;
    double s = capped(doubled, WIND_SPEED_CAP);
    wsprintfA(formatted, "%03d/%02d", trunc_to_int32(wind_readout.sources[1].value.d), trunc_to_int32(s));
    show(wind_readout, formatted);
    return readout_trigger;
}

/* ---------------------------------------------------------------------
** heading_readout: its argument is the heading (first source).
*/
double GAUGE_CALL heading_text_callback(double heading)
{
    char formatted[WSPRINTF_MAX_OUTPUT];
    wsprintfA(formatted, "%03d", trunc_to_int32(heading));
    show(heading_readout, formatted);
    return heading;
}
