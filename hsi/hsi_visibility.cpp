/* hsi_visibility.cpp: the update routine's last step, which hides what
** has nothing valid to show.
**
** It runs after the module variables were refreshed, so it sees this
** update's values.  Five rules, in order, each writing the hidden bit of
** its elements on every path; only bit 0x40000000 of the fifteen governed
** elements is ever changed.  hsi_background, compass_rose, rose_overlay,
** heading_bug and course_pointer are never touched and always drawn.
**
** Each rule tests its flags in its own way (flag_is_one, is_positive,
** is_nonzero, hsi.h); the mix is deliberate: a display_power of -1.0, for
** one, hides the TO/FROM pointers and bars yet shows the readouts.
*/
/* Built without -ffloat-store: the step only compares doubles as they
** were loaded, which is exact at any precision.  It runs inside the update
** routine's scope, whose exceptions are masked, so a NaN that makes a
** comparison raise invalid-operation traps nowhere. */
#pragma GCC optimize("no-float-store")

#include "gauge_math.h"
#include "hsi.h"

static void set_hidden(ElementHeader &element, bool hidden)
{
    if (hidden)
        element.image_flags |= IMAGE_HIDDEN;
    else
        element.image_flags &= ~IMAGE_HIDDEN;
}

static void show_only(ElementHeader &shown, ElementHeader &hidden)
{
    set_hidden(shown, false);
    set_hidden(hidden, true);
}

static void hide_both(ElementHeader &a, ElementHeader &b)
{
    set_hidden(a, true);
    set_hidden(b, true);
}

/* Rule 1: TO/FROM only with power and a station and gps_drives_nav zero;
** to_from is an integer variable, read from the first word of value. */
static void to_from_rule(double power, double signal, double gps)
{
    ElementHeader &to = to_pointer.header, &from = from_pointer.header;
    int32_t to_from = to_from_var.value.i;
    if (!is_positive(power) || !is_positive(signal) || is_nonzero(gps))
        hide_both(to, from);
    else if (to_from == 1)
        show_only(to, from);
    else if (to_from == 2)
        show_only(from, to);
    else
        hide_both(to, from);
}

/* Rule 2: in GPS mode the pointer needs a waypoint; any other non-zero
** gps_drives_nav shows it without that test; zero leaves it to
** bearing_source_valid. */
static void bearing_rule(double power, double gps)
{
    bool no_waypoint = gps_bearing_var.value.d == 0.0;
    bool hidden;
    if (!is_nonzero(power))
        hidden = true;
    else if (flag_is_one(gps) && no_waypoint)
        hidden = true;
    else if (is_nonzero(gps))
        hidden = false;
    else
        hidden = !is_nonzero(bearing_source_valid_var.value.d);
    set_hidden(bearing_pointer.header, hidden);
}

/* Rule 3: at most one bar.  The localizer comes first and needs no
** station; the white bar needs a waypoint in GPS mode, a station outside. */
static void deviation_bar_rule(double power, double signal, double gps)
{
    ElementHeader &course = course_deviation_bar.header, &localizer = localizer_deviation_bar.header;
    bool gps_mode = flag_is_one(gps);
    if (!is_positive(power))
        hide_both(course, localizer);
    else if (flag_is_one(nav_is_localizer_var.value.d))
        show_only(localizer, course);
    else if (gps_mode && gps_bearing_var.value.d != 0.0)
        show_only(course, localizer);
    else if (gps_mode)
        hide_both(course, localizer);
    else if (is_positive(signal))
        show_only(course, localizer);
    else
        hide_both(course, localizer);
}

/* Rule 4: scale and pointer together, outside GPS mode only. */
static void glideslope_rule(double power, double gps)
{
    bool shown = is_nonzero(power) && flag_is_one(glideslope_valid_var.value.d) && !flag_is_one(gps);
    set_hidden(glideslope_scale.header, !shown);
    set_hidden(glideslope_pointer.header, !shown);
}

/* Rule 5: the seven readouts and the wind arrow follow the power alone. */
constinit static ElementHeader *const powered_elements[] = {
    &heading_readout.header, &wind_readout.header,  &waypoint_readout.header, &distance_readout.header,
    &source_readout.header,  &speed_readout.header, &course_readout.header,   &wind_arrow.header,
};

static void readout_rule(double power)
{
    for (ElementHeader *element : powered_elements)
        set_hidden(*element, !is_nonzero(power));
}

void update_visibility(void)
{
    double power = display_power_var.value.d;
    double signal = nav_signal_var.value.d;
    double gps = gps_drives_nav_var.value.d;
    to_from_rule(power, signal, gps);
    bearing_rule(power, gps);
    deviation_bar_rule(power, signal, gps);
    glideslope_rule(power, gps);
    readout_rule(power);
}
