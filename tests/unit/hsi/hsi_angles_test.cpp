/* Unit tests of the value callbacks: needle angles relative to the
** heading with each callback's own tie, the GPS-driven branches (any
** non-zero gps_drives_nav) and the clamp of the GPS cross-track error.
** Every table runs with the x87 precision control at 53 and at 64 bits. */
#include "hsi_fixture.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

const double PI = 3.14159265358979323846;
const double EXACT = 0.0;
const double ROUNDED = 1e-9; /* where 57.29578 is not the exact factor */

/* Radians that the gauge turns back into about `degrees`. */
double radians_of(double degrees)
{
    return degrees / 57.29578;
}

class Angles : public HsiFixture {};

TEST_F(Angles, HeadingBugStandsAtTheTopWhenSelectedEqualsHeading)
{
    struct Row {
        double sel, hdg, angle;
    } rows[] = {
        /*  sel    hdg   angle */
        {100.0, 100.0, 180.0}, /* the tie takes the second branch */
        {99.5,  100.0, 539.5}, /* just below: past north, not folded */
        {100.5, 100.0, 180.5},
        {90.0,  0.0,   270.0}, /* also what the first update sees: heading 0 */
        {0.0,   90.0,  450.0},
        {0.0,   0.0,   180.0},
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            ModuleVar selected = source_holding(r.sel);
            heading_var.value.d = r.hdg;
            double angle = in_an_update(cw, [&] { return heading_bug_angle(&selected); });
            EXPECT_EQ(angle, r.angle) << "sel " << r.sel << " hdg " << r.hdg << " cw " << std::hex << cw;
        }
}

TEST_F(Angles, CourseAngleFollowsTheCourseOrTheGpsTrack)
{
    struct Row {
        double gps, track_rad, crs, hdg, angle, tolerance;
    } rows[] = {
        /* gps   track             crs    hdg    angle  tolerance */
        {0.0,  0.0,               100.0, 100.0, 0.0,   EXACT  }, /* tie gives 0 */
        {0.0,  0.0,               10.0,  350.0, 20.0,  EXACT  },
        {0.0,  0.0,               350.0, 10.0,  340.0, EXACT  },
        {0.0,  PI / 2,            200.0, 0.0,   200.0, EXACT  }, /* track ignored */
        {-0.0, PI / 2,            200.0, 0.0,   200.0, EXACT  }, /* -0.0 is zero */
        {1.0,  PI / 2,            200.0, 0.0,   90.0,  1e-5   }, /* selected course ignored */
        {0.5,  PI / 2,            200.0, 0.0,   90.0,  1e-5   }, /* any non-zero value drives */
        {-1.0, PI / 2,            200.0, 0.0,   90.0,  1e-5   },
        {1.0,  radians_of(-10.0), 0.0,   359.0, -9.0,  ROUNDED}, /* track not brought into [0, 360) */
        {1.0,  0.0,               50.0,  0.0,   0.0,   EXACT  },
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            ModuleVar selected = source_holding(r.crs);
            gps_drives_nav_var.value.d = r.gps;
            gps_desired_track_var.value.d = r.track_rad;
            heading_var.value.d = r.hdg;
            double angle = in_an_update(cw, [&] { return course_angle(&selected); });
            EXPECT_NEAR(angle, r.angle, r.tolerance)
                << "gps " << r.gps << " track " << r.track_rad << " crs " << r.crs << " hdg " << r.hdg;
        }
}

TEST_F(Angles, CourseDeviationIsTheNavDeviationOrTheClampedCrossTrack)
{
    struct Row {
        double gps, cross_track_m, nav_deviation, x;
    } rows[] = {
        /* gps   cross track  nav dev     x */
        {0.0, 5000.0,   7.5,    7.5   }, /* not GPS-driven: passed through */
        {0.0, 5000.0,   -300.0, -300.0}, /* and not clamped */
        {1.0, 5000.0,   7.5,    55.0  },
        {0.5, 5000.0,   7.5,    55.0  },
        {1.0, 10000.0,  0.0,    110.0 },
        {1.0, 20000.0,  0.0,    120.0 },
        {1.0, -20000.0, 0.0,    -120.0},
        {1.0, 1e308,    0.0,    120.0 },
        {1.0, -1e308,   0.0,    -120.0},
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            ModuleVar deviation = source_holding(r.nav_deviation);
            gps_drives_nav_var.value.d = r.gps;
            gps_cross_track_var.value.d = r.cross_track_m;
            double x = in_an_update(cw, [&] { return course_deviation(&deviation); });
            EXPECT_NEAR(x, r.x, 1e-12) << "gps " << r.gps << " cross track " << r.cross_track_m;
        }
}

TEST_F(Angles, ToAndFromTrianglesHaveTheirOwnTies)
{
    struct Row {
        double crs, hdg, to, from;
    } rows[] = {
        /*  crs    hdg     to    from */
        {100.0, 100.0, 180.0, 360.0}, /* from_angle's tie goes past north */
        {10.0,  350.0, 200.0, 20.0 },
        {350.0, 10.0,  520.0, 340.0},
        {100.5, 100.0, 180.5, 0.5  },
        {99.5,  100.0, 539.5, 359.5},
    };
    /* Neither has a GPS branch: a GPS track must change nothing. */
    gps_drives_nav_var.value.d = 1.0;
    gps_desired_track_var.value.d = PI;
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            ModuleVar selected = source_holding(r.crs);
            heading_var.value.d = r.hdg;
            double to = in_an_update(cw, [&] { return to_angle(&selected); });
            double from = in_an_update(cw, [&] { return from_angle(&selected); });
            EXPECT_EQ(to, r.to) << "crs " << r.crs << " hdg " << r.hdg;
            EXPECT_EQ(from, r.from) << "crs " << r.crs << " hdg " << r.hdg;
        }
}

TEST_F(Angles, BearingPassesTheRelativeBearingOrTurnsTheGpsBearing)
{
    struct Row {
        double gps, relative, bearing_rad, hdg, angle, tolerance;
    } rows[] = {
        /* gps   relative  gps bearing           hdg    angle  tolerance */
        {0.0, -45.0, 1.0,               100.0, -45.0, EXACT  }, /* as it comes: no heading, no wrap */
        {0.0, 400.0, 1.0,               100.0, 400.0, EXACT  },
        {1.0, 77.0,  -PI / 2,           0.0,   270.0, 1e-5   }, /* negative: plus 360 */
        {0.5, 77.0,  PI / 2,            0.0,   90.0,  1e-5   },
        {1.0, 77.0,  radians_of(10.0),  350.0, 20.0,  ROUNDED},
        {1.0, 77.0,  radians_of(350.0), 10.0,  340.0, ROUNDED},
        {1.0, 77.0,  0.0,               0.0,   0.0,   EXACT  }, /* equal: exactly 0 */
        {1.0, 77.0,  -1e-300,           360.0, 0.0,   EXACT  }, /* -tiny + 360 is 360: equal */
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            ModuleVar unbound = {};
            gps_drives_nav_var.value.d = r.gps;
            relative_bearing_var.value.d = r.relative;
            gps_bearing_var.value.d = r.bearing_rad;
            heading_var.value.d = r.hdg;
            double angle = in_an_update(cw, [&] { return bearing_angle(&unbound); });
            EXPECT_NEAR(angle, r.angle, r.tolerance)
                << "gps " << r.gps << " relative " << r.relative << " bearing " << r.bearing_rad << " hdg " << r.hdg;
            if (r.tolerance == EXACT) {
                EXPECT_EQ(angle, r.angle);
            }
        }
}

TEST_F(Angles, WindArrowIsRelativeToTheHeading)
{
    struct Row {
        double wind, hdg, angle;
    } rows[] = {
        /* wind   hdg   angle */
        {100.0, 100.0, 0.0  },
        {10.0,  350.0, 20.0 },
        {350.0, 10.0,  340.0},
        {270.0, 0.0,   270.0},
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            ModuleVar wind = source_holding(r.wind);
            heading_var.value.d = r.hdg;
            double angle = in_an_update(cw, [&] { return wind_angle(&wind); });
            EXPECT_EQ(angle, r.angle) << "wind " << r.wind << " hdg " << r.hdg;
        }
}

/* A product by 57.29578 or 0.011 in the subnormal range, rounded to 53
** bits and again when stored, misses the IEEE product by one unit for
** these (the last digits of the twice-rounded one in the comments). */
TEST_F(Angles, SubnormalProductsAreTheIeeeOnes)
{
    struct Row {
        double (*GAUGE_CALL callback)(ModuleVar *);
        ModuleVar *gps_var;
        double value, angle;
    } rows[] = {
        /* callback       GPS variable            value                    IEEE product */
        {course_angle,     &gps_desired_track_var, 0x0.0368e3ca38ea5p-1022, 0x0.c35ce6f6757ffp-1022}, /* ...7fe */
        {course_angle,     &gps_desired_track_var, 0x0.03541ce278cbbp-1022, 0x0.beb67822e0801p-1022}, /* ...800 */
        {bearing_angle,    &gps_bearing_var,       0x0.023e3f642446cp-1022, 0x0.8085f724b1e09p-1022}, /* ...e0a */
        {course_deviation, &gps_cross_track_var,   0x1.057728c6f99a6p-1016, 0x0.b8125a25adac3p-1022}, /* ...ac2 */
        {course_deviation, &gps_cross_track_var,   0x1.1bb3a849d3e21p-1016, 0x0.c7b9deec4b701p-1022}, /* ...700 */
    };
    gps_drives_nav_var.value.d = 1.0;
    heading_var.value.d = 0.0; /* the angle is the product itself */
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            ModuleVar source = {};
            r.gps_var->value.d = r.value;
            double angle = in_an_update(cw, [&] { return r.callback(&source); });
            EXPECT_EQ(angle, r.angle) << std::hexfloat << "value " << r.value << " gave " << angle << std::hex
                                      << ", control word " << cw;
            r.gps_var->value.d = 0.0;
        }
}

/* The IEEE product, from SSE2, for comparing double_product with (by
** pointers: a local function taking doubles would pass them in SSE
** registers, which its x87 callers lack). */
__attribute__((target("sse2,fpmath=sse"), noinline, used)) void sse2_product(const double *x, const double *k,
                                                                             double *product)
{
    *product = *x * *k;
}

/* double_product under the callbacks' scope, on random doubles whose
** products lie about the subnormal range and DBL_MAX, and anywhere. */
TEST(DoubleProduct, IsTheIeeeProductAtTheRangesEnds)
{
    const double factors[] = {DEGREES_PER_RADIAN, 0.011, 0.000539, 1.936};
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (uint16_t cw : fpu_precisions)
        for (double k : factors)
            for (int n = 0; n < 20000; n++) {
                uint64_t bits = next();
                double x;
                std::memcpy(&x, &bits, sizeof x);
                if (n % 3 == 0) /* products from 2^-1080 to 2^-1016 */
                    x = std::ldexp((double)(bits >> 11), -1133 + (int)(bits % 64)) / k;
                else if (n % 3 == 1) /* products about DBL_MAX */
                    x = std::ldexp((double)(bits >> 11), 968 + (int)(bits % 8)) / k * ((bits & 1) ? 1 : -1);
                set_fpu_control(cw);
                double product;
                {
                    FpuDoubleScope fpu;
                    product = double_product(x, k);
                }
                set_fpu_control(FPU_PRECISION_64);
                double expected;
                sse2_product(&x, &k, &expected);
                uint64_t got, wanted; /* the same bits, the sign of a zero too; or both NaN */
                std::memcpy(&got, &product, sizeof got);
                std::memcpy(&wanted, &expected, sizeof wanted);
                if (got != wanted && !(product != product && expected != expected))
                    FAIL() << std::hexfloat << x << " * " << k << " gave " << product << ", not " << expected
                           << std::hex << ", control word " << cw;
            }
}

/* Sums beyond DBL_MAX stay finite in an x87 register: what a callback
** leaves there (read whole, as a long double) must be the double result,
** infinity, and an overflowing GPS product must compare as infinity. */
TEST_F(Angles, ResultsBeyondADoublesRangeAreThoseOfDoubles)
{
    const double MAX = DBL_MAX, INF = HUGE_VAL;
    struct Row {
        double (*GAUGE_CALL callback)(ModuleVar *);
        double gps, value, hdg, angle;
    } rows[] = {
        /* callback       gps  value (source, or GPS radians)  hdg  result */
        {heading_bug_angle, 0.0, -MAX,        MAX,  -INF}, /* (360 - hdg) + value, then + 180 */
        {to_angle,          0.0, -MAX,        MAX,  -INF},
        {from_angle,        0.0, -MAX,        MAX,  -INF},
        {from_angle,        0.0, MAX,         -MAX, INF }, /* value - hdg */
        {course_angle,      0.0, -MAX,        MAX,  -INF},
        {wind_angle,        0.0, -MAX,        MAX,  -INF},
        {wind_angle,        0.0, MAX,         -MAX, INF },
        {bearing_angle,     1.0, -0x1.8p1018, MAX,  -INF}, /* -inf degrees + 360 < hdg: past north */
        {bearing_angle,     1.0, 0x1.8p1018,  INF,  0.0 }, /* inf degrees equal to the heading */
        {course_angle,      1.0, 0x1.8p1018,  INF,  NAN }, /* inf - inf */
    };
    for (uint16_t cw : fpu_precisions)
        for (const Row &r : rows) {
            ModuleVar source = source_holding(r.value);
            gps_drives_nav_var.value.d = r.gps;
            gps_desired_track_var.value.d = r.value;
            gps_bearing_var.value.d = r.value;
            heading_var.value.d = r.hdg;
            long double angle = in_an_update(cw, [&] { return register_result(r.callback, &source); });
            std::ostringstream where;
            where << "value " << r.value << " hdg " << r.hdg << " gave " << angle << std::hex << ", control word "
                  << cw;
            if (std::isnan(r.angle)) {
                EXPECT_TRUE(std::isnan(angle)) << where.str();
            } else {
                EXPECT_EQ(angle, (long double)r.angle) << where.str();
            }
        }
}

/* The update routine's scope: the callbacks run at the scope's word, and
** the host's word, with no flag of theirs pending, comes back after. */
TEST_F(Angles, TheUpdateScopeGivesTheHostItsControlWordBack)
{
    ModuleVar any = source_holding(NAN); /* its comparisons raise invalid */
    for (uint16_t cw : {FPU_PRECISION_53, FPU_PRECISION_64, (uint16_t)(FPU_PRECISION_64 & ~0x1u)}) {
        set_fpu_control(cw);
        __asm__ volatile("fnclex");
        const uint32_t entered = fpu_update_begin();
        course_angle(&any);
        uint16_t inside, after, status;
        __asm__ volatile("fnstcw %0" : "=m"(inside));
        fpu_update_end(entered);
        __asm__ volatile("fnstcw %0" : "=m"(after));
        __asm__ volatile("fnstsw %0" : "=m"(status));
        set_fpu_control(FPU_PRECISION_64);
        EXPECT_EQ(inside, fpu_double_word(cw)) << std::hex << "host word " << cw;
        EXPECT_EQ(after, cw);
        EXPECT_EQ(status & ~cw & 0x3Fu, 0u) << std::hex << "flags left pending under host word " << cw;
    }
}

} // namespace
