/* hsi_sweep_test.cpp: the HSI gauge (velkaro.gau) under a long
** hostile-value sweep in the panel host.
**
** Every variable the gauge reads, its twelve module variables and the
** elements' own sources, takes special doubles, values a few ulps either
** side of its thresholds and caps (999 knots and miles after the 1.936 and
** 0.000539 factors, 10 and 100 miles, the doubled wind speed's 99, the
** +-120 deviation limit after 0.011, 360 degrees, the flags' 0 and 1.0),
** values copied from another variable (the ties at equal angles) and
** ordinary ones; to_from takes integer bit patterns and the double 1.0;
** the identifiers are null, empty, short, exactly five, six, and several
** KiB long.  Clicks (the gauge has no click areas), kills and re-installs
** are mixed in.
**
** Besides the frame's checks (gauge_sweep.h) the hidden bits after each
** update are compared with the five visibility rules, evaluated on the
** values the host handed over for that update: NaN, -0.0, -1.0 and 0.5
** must fall into the same cases as the rules' tests say.  The five
** elements no rule governs must stay drawn.
*/
#include "gauge_sweep.h"
#include "hsi_gauge.h"
#include "sweep_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

const double PI = 3.14159265358979323846;
const double DEG = 57.29578;

/* Thresholds of each double variable, in the variable's own units; the
** sweep sets them and values a few ulps either side.  A factor other
** than 1 marks a cap that the gauge applies after converting with that
** factor: the sweep then also sets the first value whose product passes
** the limit.  A row of factor 0 ends the list. */
struct Threshold {
    double value;
    double factor;
    double limit;
};

struct DoubleVar {
    uint32_t token;
    Threshold thresholds[6];
};

const DoubleVar double_vars[] = {
    /* token                 thresholds {value, factor, limit} */
    {tok::readout_trigger,      {{0, 1, 0}}                                                                      },
    {tok::bearing_source_valid, {{0, 1, 0}, {1, 1, 0}, {-1, 1, 0}}                                               },
    {tok::dme_distance,         {{0, 1, 0}, {10, 1, 0}, {100, 1, 0}, {999, 1, 0}, {-1, 1, 0}}                    },
    {tok::dme_ground_speed,     {{0, 1, 0}, {999, 1, 0}, {-1, 1, 0}}                                             },
    {tok::relative_bearing,     {{0, 1, 0}, {360, 1, 0}, {-360, 1, 0}}                                           },
    {tok::nav_deviation,        {{0, 1, 0}, {120, 1, 0}, {-120, 1, 0}}                                           },
    {tok::glideslope_deviation, {{0, 1, 0}, {120, 1, 0}, {-120, 1, 0}}                                           },
    {tok::glideslope_valid,     {{1, 1, 0}, {0, 1, 0}, {0.99, 1, 0}, {2, 1, 0}}                                  },
    {tok::selected_course,      {{0, 1, 0}, {360, 1, 0}, {-360, 1, 0}, {180, 1, 0}}                              },
    {tok::nav_signal,           {{0, 1, 0}, {1, 1, 0}, {-1, 1, 0}}                                               },
    {tok::heading,              {{0, 1, 0}, {360, 1, 0}, {-360, 1, 0}, {359.99, 1, 0}}                           },
    {tok::selected_heading,     {{0, 1, 0}, {360, 1, 0}, {-360, 1, 0}}                                           },
    {tok::wind_speed,           {{49.5, 2, 99}, {0, 1, 0}, {-49.5, 1, 0}}                                        },
    {tok::wind_direction,       {{0, 1, 0}, {360, 1, 0}, {-360, 1, 0}}                                           },
    {tok::display_power,        {{0, 1, 0}, {1, 1, 0}, {-1, 1, 0}, {0.5, 1, 0}}                                  },
    {tok::gps_ground_speed,     {{999 / 1.936, 1.936, 999}, {0, 1, 0}, {-999 / 1.936, 1, 0}}                     },
    {tok::gps_distance,
     {{999 / 0.000539, 0.000539, 999}, {10 / 0.000539, 0.000539, 10}, {100 / 0.000539, 0.000539, 100}, {0, 1, 0}}},
    {tok::gps_bearing,          {{0, 1, 0}, {PI, 1, 0}, {-PI, 1, 0}, {2 * PI, 1, 0}, {360 / DEG, 1, 0}}          },
    {tok::gps_cross_track,      {{120 / 0.011, 0.011, 120}, {-120 / 0.011, 1, 0}, {0, 1, 0}}                     },
    {tok::gps_desired_track,
     {{0, 1, 0}, {PI / 2, 1, 0}, {-PI / 2, 1, 0}, {-PI, 1, 0}, {2 * PI, 1, 0}, {360 / DEG, 1, 0}}                },
    {tok::gps_drives_nav,       {{1, 1, 0}, {0, 1, 0}, {0.5, 1, 0}, {2, 1, 0}}                                   },
    {tok::nav_is_localizer,     {{1, 1, 0}, {0, 1, 0}, {0.5, 1, 0}}                                              },
};

/* Angles the sweep copies between, so that equal values meet. */
const uint32_t angle_tokens[] = {tok::heading, tok::selected_course, tok::selected_heading, tok::wind_direction,
                                 tok::relative_bearing};

const int32_t to_from_patterns[] = {0, 1, 2, 3, -1, INT_MIN, INT_MAX};

/* Identifier texts, kept for the whole run (the host keeps their address). */
const std::vector<std::string> &identifiers()
{
    static const std::vector<std::string> texts = {
        "",
        "A",
        "SEA",
        "KSEA",
        "ABCDE",
        "ABCDEF",
        "%s%d%n",
        "\xC4\xD6\xFC\x7F\x01",
        std::string(1023, 'L'),
        std::string(1024, 'M'),
        std::string(1025, 'N'),
        std::string(5000, 'X'),
        std::string(8192, '%'),
    };
    return texts;
}

/* ---------------------------------------------------------------------
** Visibility, from the values handed over for this update.
*/
const char *const governed[] = {
    "to_pointer",       "from_pointer",       "bearing_pointer", "course_deviation_bar", "localizer_deviation_bar",
    "glideslope_scale", "glideslope_pointer", "heading_readout", "wind_readout",         "waypoint_readout",
    "distance_readout", "source_readout",     "speed_readout",   "course_readout",       "wind_arrow",
};
const char *const never_hidden[] = {"hsi_background", "compass_rose", "rose_overlay", "heading_bug", "course_pointer"};

class HsiSweep : public GaugeSweep {
public:
    explicit HsiSweep(uint64_t seed) : GaugeSweep(built_file("velkaro.gau"), seed) {}

    bool round()
    {
        SweepRandom &r = random();
        uint32_t changes = r.chance(20) ? 30 : r.below(5);
        for (uint32_t n = 0; n < changes; n++)
            change_a_variable();
        if (r.chance(20) && !click((int)r.below(300) - 30, (int)r.below(300) - 30))
            return false;
        if (r.chance(1) && !(kill() && install()))
            return false;
        return query_generate_draw_update();
    }

protected:
    void after_update(const std::vector<KeyEvent> &events) override
    {
        if (!events.empty()) {
            fail("the HSI sent key event " + std::to_string(events[0].event));
            return;
        }
        std::map<std::string, bool> expected = expected_hidden();
        for (const auto &[name, hidden] : expected) {
            HostElement *e = session().elements().element_named(name);
            if (e->hidden() != hidden) {
                fail(name + " is " + (e->hidden() ? "hidden" : "shown") + " where the rules " +
                     (hidden ? "hide" : "show") + " it (" + visibility_inputs() + ")");
                return;
            }
        }
    }

private:
    /* A variable's value as the gauge's module variable receives it. */
    VarValue seen(uint32_t token)
    {
        ModuleVar var = {};
        var.token = token;
        session().vars().write_into(var);
        return var.value;
    }

    std::map<std::string, bool> expected_hidden()
    {
        double power = seen(tok::display_power).d, signal = seen(tok::nav_signal).d, gps = seen(tok::gps_drives_nav).d;
        double bearing = seen(tok::gps_bearing).d, localizer = seen(tok::nav_is_localizer).d;
        bool gps_mode = gps == 1.0;
        int32_t to_from = seen(tok::to_from).i;
        std::map<std::string, bool> hidden;

        bool no_to_from = !(power > 0.0) || !(signal > 0.0) || gps != 0.0;
        hidden["to_pointer"] = no_to_from || to_from != 1;
        hidden["from_pointer"] = no_to_from || to_from != 2;

        if (power == 0.0)
            hidden["bearing_pointer"] = true;
        else if (gps_mode && bearing == 0.0)
            hidden["bearing_pointer"] = true;
        else if (gps != 0.0)
            hidden["bearing_pointer"] = false;
        else
            hidden["bearing_pointer"] = seen(tok::bearing_source_valid).d == 0.0;

        bool course_bar = false, localizer_bar = false;
        if (!(power > 0.0))
            ;
        else if (localizer == 1.0)
            localizer_bar = true;
        else if (gps_mode)
            course_bar = bearing != 0.0;
        else
            course_bar = signal > 0.0;
        hidden["course_deviation_bar"] = !course_bar;
        hidden["localizer_deviation_bar"] = !localizer_bar;

        bool glideslope = power != 0.0 && seen(tok::glideslope_valid).d == 1.0 && !gps_mode;
        hidden["glideslope_scale"] = hidden["glideslope_pointer"] = !glideslope;

        for (const char *name : {"heading_readout", "wind_readout", "waypoint_readout", "distance_readout",
                                 "source_readout", "speed_readout", "course_readout", "wind_arrow"})
            hidden[name] = power == 0.0;
        for (const char *name : never_hidden)
            hidden[name] = false;
        return hidden;
    }

    std::string visibility_inputs()
    {
        std::string text;
        for (uint32_t token : {tok::display_power, tok::nav_signal, tok::gps_drives_nav, tok::gps_bearing,
                               tok::nav_is_localizer, tok::bearing_source_valid, tok::glideslope_valid})
            text += token_name(token) + " " + describe_double(seen(token).d) + ", ";
        return text + "to_from int " + std::to_string(seen(tok::to_from).i);
    }

    void change_a_variable()
    {
        SweepRandom &r = random();
        uint32_t kind = r.below(20);
        if (kind == 0) {
            /* to_from: integer patterns, the double 1.0, or any double. */
            if (r.chance(700))
                set_int(tok::to_from, r.pick(to_from_patterns));
            else
                set_double(tok::to_from, r.chance(500) ? 1.0 : special_double(r));
            return;
        }
        if (kind == 1) {
            const std::vector<std::string> &texts = identifiers();
            uint32_t n = r.below((uint32_t)texts.size() + 1);
            set_text(r.chance(500) ? tok::nav_ident : tok::gps_waypoint_ident, n < texts.size() ? &texts[n] : nullptr);
            return;
        }
        if (kind == 2) {
            /* A tie: one angle takes another's value. */
            uint32_t from = r.pick(angle_tokens), to = r.pick(angle_tokens);
            set_double(to, session().vars().get(from).d);
            return;
        }
        const DoubleVar &var = r.pick(double_vars);
        uint32_t form = r.below(10);
        double value;
        if (form < 2) {
            value = special_double(r);
        } else if (form < 7) {
            uint32_t count = 0;
            while (count < std::size(var.thresholds) && var.thresholds[count].factor != 0)
                count++;
            const Threshold &t = var.thresholds[r.below(count)];
            double base = t.factor != 1.0 && r.chance(500) ? first_scaled_above(t.value, t.factor, t.limit) : t.value;
            value = ulps_from(base, r);
        } else {
            value = r.uniform(-1000.0, 1000.0) * (r.chance(100) ? 1e6 : 1.0);
        }
        set_double(var.token, value);
    }
};

TEST(HsiSweep, HostileValuesKillsAndReinstalls)
{
    SweepPlan plan = sweep_plan(0x45153ED2ull);
    HsiSweep sweep(plan.seed);
    ASSERT_TRUE(sweep.install());
    while (sweep.updates() < plan.updates && sweep.round()) {
    }
    EXPECT_FALSE(sweep.failed());
    /* The HSI keeps no state of its own: nothing outside its records changes. */
    EXPECT_TRUE(sweep.watch().state_changes().empty()) << sweep.watch().state_changes().size() << " words changed";
    std::printf("HSI sweep (%s): seed 0x%llX, %d updates, %zu words watched, %zu of them in records\n", plan.tier,
                (unsigned long long)plan.seed, sweep.updates(), sweep.watch().watched_words(),
                sweep.watch().record_words());
}

} // namespace
