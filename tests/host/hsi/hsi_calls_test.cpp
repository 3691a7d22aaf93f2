/* hsi_calls_test.cpp: the host services each routine of the HSI gauge
** calls, in order, and the freshness of values that follows from the
** update order: callbacks see the module variables of the update before
** (at the first update, what bind_var left), the visibility step sees
** this update's. */
#include "hsi_gauge_fixture.h"

#include <vector>

namespace {

std::vector<std::string> names_of(const std::vector<CallRecord> &calls)
{
    std::vector<std::string> names;
    for (const CallRecord &c : calls)
        names.push_back(c.name);
    return names;
}

uint32_t word(const void *p)
{
    return (uint32_t)(uintptr_t)p;
}

template <typename Routine> std::vector<CallRecord> calls_of(GaugeSession &s, Routine routine)
{
    size_t mark = s.call_log().size();
    routine();
    return s.call_log().since(mark);
}

std::vector<std::string> one_then_twelve(const char *first, const char *each)
{
    std::vector<std::string> names{first};
    for (int k = 0; k < 12; k++)
        names.push_back(each);
    return names;
}

TEST(HsiCalls, EveryRoutineInOrder)
{
    GaugeSession s(built_file("velkaro.gau"));
    uint32_t root = word(s.root());

    std::vector<CallRecord> query = calls_of(s, [&] { s.query(); });
    ASSERT_EQ(names_of(query), (std::vector<std::string>{"query_elements"}));
    EXPECT_EQ(query[0].args, (std::vector<uint32_t>{root}));

    std::vector<CallRecord> install = calls_of(s, [&] { s.install(); });
    ASSERT_EQ(names_of(install), one_then_twelve("install_elements", "bind_var")) << "no mouse rectangles";
    EXPECT_EQ(install[0].args, (std::vector<uint32_t>{root, s.install_arg()}));
    for (int k = 0; k < 12; k++)
        EXPECT_EQ(install[1 + k].token, module_var_tokens[k]) << "bind_var " << k + 1;

    std::vector<CallRecord> initialize = calls_of(s, [&] { s.initialize(); });
    ASSERT_EQ(names_of(initialize), (std::vector<std::string>{"initialize_elements"}));
    EXPECT_EQ(initialize[0].args, (std::vector<uint32_t>{root}));

    for (int update = 1; update <= 2; update++) {
        std::vector<CallRecord> calls = calls_of(s, [&] { s.update_routine(); });
        ASSERT_EQ(names_of(calls), one_then_twelve("update_elements", "refresh_var")) << "update " << update;
        EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{root}));
        for (int k = 0; k < 12; k++) {
            EXPECT_EQ(calls[1 + k].token, module_var_tokens[k]) << "refresh_var " << k + 1;
            EXPECT_EQ(calls[1 + k].args, install[1 + k].args) << "refreshes the record it bound";
        }
    }

    std::vector<CallRecord> generate = calls_of(s, [&] { s.generate(0xCAFE0001u); });
    ASSERT_EQ(names_of(generate), (std::vector<std::string>{"generate_elements"}));
    EXPECT_EQ(generate[0].args, (std::vector<uint32_t>{root, 0xCAFE0001u})) << "generate_arg passed unchanged";

    std::vector<CallRecord> draw = calls_of(s, [&] { s.draw(); });
    ASSERT_EQ(names_of(draw), (std::vector<std::string>{"plot_elements"}));
    EXPECT_EQ(draw[0].args, (std::vector<uint32_t>{root}));

    std::vector<CallRecord> kill = calls_of(s, [&] { s.kill(); });
    ASSERT_EQ(names_of(kill), (std::vector<std::string>{"kill_elements"}));
    EXPECT_EQ(kill[0].args, (std::vector<uint32_t>{root}));

    std::vector<CallRecord> again = calls_of(s, [&] { s.install(); });
    EXPECT_EQ(names_of(again), names_of(install)) << "a new life binds again";
    for (int k = 0; k < 12; k++)
        EXPECT_EQ(again[1 + k].args, install[1 + k].args);
}

/* The visibility step runs inside the update routine after the refresh:
** a value set just before an update decides the hidden bits when the
** routine returns. */
TEST_F(HsiGauge, VisibilityFollowsThisUpdatesValues)
{
    set(tok::display_power, 1.0);
    session->update_routine();
    for (const char *name : governed_elements) {
        std::string n = name;
        if (n.find("readout") != std::string::npos || n == "wind_arrow") {
            EXPECT_FALSE(hidden(name)) << name;
        }
    }

    set(tok::display_power, 0.0);
    session->update_routine();
    for (const char *name : governed_elements)
        EXPECT_TRUE(hidden(name)) << name;
    for (const char *name : always_drawn_elements)
        EXPECT_FALSE(hidden(name)) << name;
}

/* Before the first update the module variables hold what bind_var left;
** changes made after install reach the callbacks one update late, while
** the host refreshes the elements' own sources before their callbacks. */
TEST(HsiFreshness, CallbacksSeeThePreviousUpdateAndVisibilityThisOne)
{
    GaugeSession s(built_file("velkaro.gau"));
    VariableStore &v = s.vars();
    v.set_double(tok::display_power, 1.0);
    v.set_double(tok::heading, 100.0);
    v.set_double(tok::selected_heading, 100.0);
    v.set_double(tok::gps_drives_nav, 1.0); /* bound as GPS mode ... */
    v.set_double(tok::gps_bearing, 1.0);
    s.install();
    s.initialize();
    v.set_double(tok::heading, 200.0); /* ... then changed before the first update */
    v.set_double(tok::gps_drives_nav, 0.0);
    v.set_double(tok::nav_signal, 1.0);
    v.set_int(tok::to_from, 1);

    auto &e = s.elements();
    auto text = [&](const char *name) { return std::string(e.element_named(name)->state.text); };
    auto angle = [&](const char *name) { return e.element_named(name)->state.value; };
    auto hidden = [&](const char *name) { return e.element_named(name)->hidden(); };

    s.update();
    EXPECT_EQ(angle("heading_bug"), 180.0) << "bug callback saw the bound heading 100";
    EXPECT_EQ(text("heading_readout"), "200") << "the readout's own source is this update's";
    EXPECT_EQ(text("source_readout"), "GPS ") << "readout saw the bound GPS mode";
    EXPECT_FALSE(hidden("to_pointer")) << "visibility saw gps_drives_nav 0 and to_from 1";
    EXPECT_FALSE(hidden("course_deviation_bar")) << "VOR with a station";

    s.update();
    EXPECT_EQ(angle("heading_bug"), 440.0) << "(360 - 200) + 100 + 180";
    EXPECT_EQ(text("source_readout"), "VOR1");

    v.set_double(tok::gps_drives_nav, 1.0);
    s.update();
    EXPECT_EQ(text("source_readout"), "VOR1") << "texts follow one update late";
    EXPECT_TRUE(hidden("to_pointer")) << "visibility is already in GPS mode";
    EXPECT_TRUE(hidden("glideslope_scale"));
    s.update();
    EXPECT_EQ(text("source_readout"), "GPS ");
}

/* to_from is an integer variable: the host writes a 32-bit integer into
** the first word; a double 1.0 there has a zero low word. */
TEST_F(HsiGauge, ToFromIsReadAsAnInteger)
{
    set(tok::display_power, 1.0);
    set(tok::nav_signal, 1.0);
    struct Row {
        bool as_double;
        double value;
        bool to_shown, from_shown;
    } rows[] = {
        /* double  value  TO     FROM */
        {false, 1,   true,  false},
        {false, 2,   false, true },
        {false, 0,   false, false},
        {false, 3,   false, false},
        {true,  1.0, false, false},
        {true,  2.0, false, false},
    };
    for (const Row &r : rows) {
        if (r.as_double)
            vars().set_double(tok::to_from, r.value);
        else
            vars().set_int(tok::to_from, (int32_t)r.value);
        session->update();
        EXPECT_EQ(!hidden("to_pointer"), r.to_shown) << (r.as_double ? "double " : "int ") << r.value;
        EXPECT_EQ(!hidden("from_pointer"), r.from_shown) << (r.as_double ? "double " : "int ") << r.value;
    }
}

} // namespace
