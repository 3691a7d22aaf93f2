/* module_precision_test.cpp: the relocated modules give IEEE double
** results whether the host leaves the x87 precision control at 53 or at
** 64 bits, and hand the host's control word back unchanged.
**
** The inputs are chosen so that 64-bit intermediates would show: the
** torque raws whose percent is exactly a band edge in double arithmetic,
** and angles whose product with 57.29578 rounds to a different double
** when it is first rounded to 64 bits.  The expected doubles were worked
** out in plain double arithmetic. */
#include "loaded_module.h"

#include <sstream>

namespace {

/* Runs call with the x87 at precision cw; fails if the call leaves the
** control word changed. */
template <typename Call> auto at_precision(uint16_t cw, Call call)
{
    set_fpu_control(cw);
    auto result = call();
    uint16_t after = fpu_control();
    set_fpu_control(FPU_PRECISION_64);
    EXPECT_EQ(after, cw) << "the host's x87 control word was not restored";
    return result;
}

/* A callback called directly, or by the host inside the gauge's update
** routine, which reads the control word once for the callbacks it runs
** (the HSI's run under the routine's scope). */
enum class CalledFrom { directly, update_routine };
inline constexpr CalledFrom call_paths[] = {CalledFrom::directly, CalledFrom::update_routine};

template <typename Call>
double call_at_precision(uint16_t cw, CalledFrom from, FakeHost &host, const LoadedModule &m, Call call)
{
    if (from == CalledFrom::directly)
        return at_precision(cw, call);
    double result = 0;
    host.during_update = [&] { result = call(); };
    at_precision(cw, [&] {
        m.header()->update_routine();
        return 0.0;
    });
    host.during_update = nullptr;
    return result;
}

const char *path_name(CalledFrom from)
{
    return from == CalledFrom::directly ? "directly" : "in the update routine";
}

ElementHeader *find_element(ElementHeader *root, uint32_t kind, int32_t resource_id)
{
    for (int i = 0; ElementHeader *e = element_at(root, i); i++)
        if (e->element_kind == kind && e->resource_id == resource_id)
            return e;
    return nullptr;
}

/* ---------------------------------------------------------------------
** Torque-hold gauge: the hold step in the ARM lamp's callback.
*/
class TorquePrecision : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m.usable()) << m.path;
        for (ElementHeader *const *c = m.root()->children; c && *c; c++)
            if ((*c)->element_kind == ELEMENT_ICON)
                lamps.push_back((IconElement *)*c);
        ASSERT_EQ(lamps.size(), 2u) << "the ARM and ON lamps";
    }

    /* A fresh life of the gauge (target 95, off, countdown 0), switched
    ** ON through the click area over the ON lamp. */
    void install_and_switch_on()
    {
        host.install();
        ASSERT_NE(host.rects, nullptr);
        IconElement &on = *lamps[1];
        MouseRect *on_button = nullptr;
        for (MouseRect *r = host.rects; r->rect_kind != RECT_END_OF_LIST; r++)
            if (r->rect_kind == RECT_CLICK_AREA && on.header.position_x >= r->box_x &&
                on.header.position_x < r->box_x + r->box_w && on.header.position_y >= r->box_y &&
                on.header.position_y < r->box_y + r->box_h)
                on_button = r;
        ASSERT_NE(on_button, nullptr) << "no click area over the ON lamp";
        EXPECT_EQ(on_button->handler(0, 0), 1);
        EXPECT_EQ(on.callback(&on.source), 1.0) << "the ON lamp lights after the ON click";
    }

    const LoadedModule &m = clashing_load("qorvand");
    FakeHost host{m};
    std::vector<IconElement *> lamps; /* in children order: ARM, then ON */
};

TEST_F(TorquePrecision, BandEdgesAtBothPrecisions)
{
    struct {
        double raw_torque_1;
        std::vector<uint32_t> events;
    } rows[] = {
        {13926.4, {65600}}, /* 85.0, t - 10: band 3, not band 2's 65598 */
        {15564.8, {}     }, /* 95.0, t: the dead band, not band 6 */
    };
    for (uint16_t cw : fpu_precisions)
        for (CalledFrom from : call_paths)
            for (auto &row : rows) {
                SCOPED_TRACE(path_name(from));
                install_and_switch_on();
                host.key_events.clear();
                host.var(0x88).value.d = row.raw_torque_1;
                host.var(0xab).value.d = 0.0;
                IconElement &arm = *lamps[0];
                double lamp = call_at_precision(cw, from, host, m, [&] { return arm.callback(&arm.source); });
                EXPECT_EQ(lamp, 0.0) << "ON is not armed";
                std::vector<uint32_t> sent;
                for (const FakeHost::KeyEvent &k : host.key_events) {
                    sent.push_back(k.event);
                    EXPECT_EQ(k.value, 0u);
                }
                EXPECT_EQ(sent, row.events) << "raw " << row.raw_torque_1 << " control word " << std::hex << cw;
                m.header()->kill_routine();
            }
}

/* ---------------------------------------------------------------------
** HSI gauge: GPS-driven angles and the desired-track readout.
*/
class HsiPrecision : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m.usable()) << m.path;
        host.install();
        course_pointer = (NeedleElement *)find_element(m.root(), ELEMENT_NEEDLE, 0x1500);
        bearing_pointer = (NeedleElement *)find_element(m.root(), ELEMENT_NEEDLE, 0x1300);
        ASSERT_NE(course_pointer, nullptr);
        ASSERT_NE(bearing_pointer, nullptr);
        for (int i = 0; ElementHeader *e = element_at(m.root(), i); i++)
            if (e->element_kind == ELEMENT_STRING && ((StringElement *)e)->sources[2].token == 0x2D)
                course_readout = (StringElement *)e;
        ASSERT_NE(course_readout, nullptr) << "the readout of the selected course";
        host.var(0x350).value.d = 1.0; /* gps_drives_nav: GPS mode */
        host.var(0x51).value.d = 0.0;  /* heading */
    }
    void TearDown() override
    {
        if (m.usable())
            m.header()->kill_routine();
    }

    const LoadedModule &m = clashing_load("velkaro");
    FakeHost host{m};
    NeedleElement *course_pointer = nullptr;
    NeedleElement *bearing_pointer = nullptr;
    StringElement *course_readout = nullptr;
};

TEST_F(HsiPrecision, GpsAnglesAndDesiredTrackAtBothPrecisions)
{
    struct {
        double radians; /* desired track and waypoint bearing */
        double angle;   /* both pointers, heading 0 */
        const char *text;
    } rows[] = {
        /* r * 57.29578 rounded once; rounded to 64 bits first it ends in ...016 */
        {0x1.800088c04805p+0,     0x1.57c6cbdabc017p+6,    "DTK 085"},
        /* 360 + r * 57.29578; through 64 bits it ends in ...eb6 */
        {-0x1.8006d35d2d05p+0,    0x1.120ce48ffeeb5p+8,    "DTK 274"},
        /* r * 57.29578 in the subnormal range; rounded to 53 bits first it ends in ...7fe */
        {0x0.0368e3ca38ea5p-1022, 0x0.c35ce6f6757ffp-1022, "DTK 000"},
    };
    for (uint16_t cw : fpu_precisions)
        for (CalledFrom from : call_paths)
            for (auto &row : rows) {
                /* The host calls them inside the update routine, whose scope
                ** makes them exact; called from outside it only the host's
                ** own 53 bits do. */
                if (from == CalledFrom::directly && cw != FPU_PRECISION_53)
                    continue;
                SCOPED_TRACE(path_name(from));
                host.var(0x346).value.d = row.radians; /* gps_desired_track */
                host.var(0x344).value.d = row.radians; /* gps_bearing */
                double course = call_at_precision(cw, from, host, m,
                                                  [&] { return course_pointer->callback(&course_pointer->source); });
                double bearing = call_at_precision(cw, from, host, m,
                                                   [&] { return bearing_pointer->callback(&bearing_pointer->source); });
                double track = call_at_precision(
                    cw, from, host, m, [&] { return course_readout->callback(course_readout->sources[0].value.d); });
                std::ostringstream where;
                where << std::hexfloat << "r " << row.radians << ", expected " << row.angle << std::hex
                      << ", control word " << cw << ": ";
                EXPECT_EQ(course, row.angle) << where.str() << "course pointer " << std::hexfloat << course;
                EXPECT_EQ(bearing, row.angle) << where.str() << "bearing pointer " << std::hexfloat << bearing;
                EXPECT_EQ(track, row.angle) << where.str() << "desired track " << std::hexfloat << track;
                EXPECT_STREQ(course_readout->text, row.text);
            }
}

/* A host that unmasks the precision exception (inexact result) must find
** no exception pending when the update routine returns, or its next x87
** instruction would trap on the gauge's rounding. */
TEST_F(HsiPrecision, NoExceptionLeftPendingForAHostThatUnmasksOne)
{
    const uint16_t inexact_unmasked = FPU_PRECISION_64 & ~0x0020;
    host.var(0x346).value.d = 0x1.800088c04805p+0; /* a track whose degrees are inexact */
    double track = 0;
    host.during_update = [&] { track = course_readout->callback(course_readout->sources[0].value.d); };
    __asm__ volatile("fnclex");
    set_fpu_control(inexact_unmasked);
    m.header()->update_routine();
    uint16_t status, after = fpu_control();
    __asm__ volatile("fnstsw %0" : "=m"(status));
    __asm__ volatile("fnclex");
    set_fpu_control(FPU_PRECISION_64);
    host.during_update = nullptr;
    EXPECT_EQ(after, inexact_unmasked) << "the host's control word was not restored";
    EXPECT_EQ(status & 0x00BF, 0) << std::hex << "x87 status word " << status << ": exception flags left set";
    EXPECT_EQ(track, 0x1.57c6cbdabc017p+6);
}

} // namespace
