/* hsi_angles.cpp: the value callbacks of the HSI's needles and sprites.
**
** Every angle is measured from the top of the display, relative to the
** heading: value - heading, or (360 - heading) + value when the value
** lies below the heading.  Results are not folded back into [0, 360): the
** host draws a and a + 360 alike.  Each callback has its own rule for a
** value equal to the heading, written out where it is made.
**
** The callbacks read the module variables as the previous update's
** refresh left them (the elements are updated before the refresh).
** "GPS-driven" here is gps_drives_nav non-zero, wider than the exact 1.0
** that the readouts and the visibility step call GPS mode.
*/
/* Built without -ffloat-store: each callback rounds to a double only
** where 53-bit x87 arithmetic can leave a double's range (stored_double,
** gauge_math.h).  The host calls every callback inside the update
** routine, whose scope sets 53-bit precision with exceptions masked.
** There a sum or difference of two doubles is the IEEE one unless it
** overflows (its exact value is a multiple of the least subnormal, so a
** subnormal one is exact), and a product is the IEEE one unless it
** overflows or falls in the subnormal range.  So:
**   - a product by DEGREES_PER_RADIAN or GPS_DEVIATION_PER_METRE is
**     formed as the IEEE one (double_product) before it is compared or
**     used further;
**   - 360 - hdg never overflows (|hdg| + 360 rounds to at most DBL_MAX);
**     adding 180 or 360 to a double in range stays in range, and leaves
**     a value beyond it beyond it (both are below half its ulp), which
**     the last store then takes to infinity as IEEE arithmetic would;
**   - every other sum can overflow and is the callback's result, stored
**     once as it is returned;
**   - comparisons of stored doubles are exact at any precision, and a
**     value passed through (a loaded double, a constant) needs nothing. */
#pragma GCC optimize("no-float-store")

#include "gauge_math.h"
#include "hsi.h"

#define GPS_DEVIATION_PER_METRE 0.011
#define GPS_DEVIATION_LIMIT     120.0

static bool gps_driven(void)
{
    return is_nonzero(gps_drives_nav_var.value.d);
}

/* The angle of a value that lies below the heading, past north. */
static double past_north(double value, double hdg)
{
    double to_north = 360.0 - hdg;
    double angle = to_north + value;
    return angle;
}

/* value - hdg, or past north when value lies below the heading; a value
** equal to the heading gives 0.  from_angle ties the other way. */
static double relative_to_heading(double value, double hdg)
{
    double angle = value < hdg ? past_north(value, hdg) : value - hdg;
    return angle;
}

/* heading_bug_angle: the bug bitmap lies on the far side of the pivot, so
** 180 is added to bring it to the top.  sel = hdg takes the second branch
** and gives exactly 180. */
double GAUGE_CALL heading_bug_angle(ModuleVar *selected_heading)
{
    double sel = selected_heading->value.d;
    double hdg = heading_var.value.d;
    double relative = relative_to_heading(sel, hdg);
    return stored_double(relative + 180.0);
}

/* course_angle: the course pointer and the rotation of both deviation
** bars.  GPS-driven, the desired track (radians, not brought into
** [0, 360) first) replaces the element's own selected course.  A value
** equal to the heading gives 0. */
double GAUGE_CALL course_angle(ModuleVar *selected_course)
{
    double hdg = heading_var.value.d;
    double course = selected_course->value.d;
    if (gps_driven())
        course = double_product(gps_desired_track_var.value.d, DEGREES_PER_RADIAN);
    return stored_double(relative_to_heading(course, hdg));
}

/* course_deviation: x of the white bar.  GPS-driven, the cross-track
** error in metres scaled to deviation units and held within +-120
** (exactly +-120 passes); otherwise the bar's own nav_deviation. */
double GAUGE_CALL course_deviation(ModuleVar *nav_deviation)
{
    if (!gps_driven())
        return nav_deviation->value.d;
    double x = double_product(gps_cross_track_var.value.d, GPS_DEVIATION_PER_METRE);
    if (x > GPS_DEVIATION_LIMIT)
        x = GPS_DEVIATION_LIMIT;
    else if (x < -GPS_DEVIATION_LIMIT)
        x = -GPS_DEVIATION_LIMIT;
    return x;
}

/* to_angle: the triangle on the head side of the course pointer.  No GPS
** branch (the triangles are hidden then).  crs = hdg gives 180. */
double GAUGE_CALL to_angle(ModuleVar *selected_course)
{
    double crs = selected_course->value.d;
    double hdg = heading_var.value.d;
    double relative = relative_to_heading(crs, hdg);
    return stored_double(relative + 180.0);
}

/* from_angle: the triangle on the tail side.  Unlike the others the tie
** goes past north: crs = hdg gives 360, not 0. */
double GAUGE_CALL from_angle(ModuleVar *selected_course)
{
    double crs = selected_course->value.d;
    double hdg = heading_var.value.d;
    return stored_double(crs <= hdg ? past_north(crs, hdg) : crs - hdg);
}

/* bearing_angle: the element's own source names no variable.  Not
** GPS-driven, relative_bearing is already relative to the heading and is
** passed through as it comes.  GPS-driven, the waypoint bearing in radians
** (negative ones brought up by 360) is made relative; equal gives 0. */
double GAUGE_CALL bearing_angle(ModuleVar * /* its source: unbound */)
{
    if (!gps_driven())
        return relative_bearing_var.value.d;
    double hdg = heading_var.value.d;
    double brg = double_product(gps_bearing_var.value.d, DEGREES_PER_RADIAN);
    if (gps_bearing_var.value.d < 0.0)
        brg = brg + 360.0; /* brg <= 0 here: in range */
    if (brg > hdg)
        return stored_double(brg - hdg);
    if (hdg > brg)
        return stored_double(past_north(brg, hdg));
    return 0.0;
}

/* wind_angle: the arrow's head is at the bottom of its bitmap, so 0 (wind
** from straight ahead) points it down the display; equal gives 0. */
double GAUGE_CALL wind_angle(ModuleVar *wind_direction)
{
    double wind = wind_direction->value.d;
    double hdg = heading_var.value.d;
    if (wind > hdg)
        return stored_double(wind - hdg);
    if (hdg > wind)
        return stored_double(past_north(wind, hdg));
    return 0.0;
}
