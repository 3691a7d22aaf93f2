/* frame_gauges_test.cpp: a module of several gauges built with the frame
** (two_gauges/), loaded into the host: the Linkage lists every gauge,
** each gauge's routines hand the host its own root, click areas and
** module variables, a root of another kind than a static image gives
** install_mouse_rects no image word, and the gauges share the module's
** data. */
#include "build_paths.h"
#include "services/gauge_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string module_file()
{
    return FRAME_TWO_GAUGES_GAU;
}

uint32_t word(const void *p)
{
    return (uint32_t)(uintptr_t)p;
}

std::vector<std::string> names_of(const std::vector<CallRecord> &calls)
{
    std::vector<std::string> names;
    for (const CallRecord &c : calls)
        names.push_back(c.name);
    return names;
}

template <typename Routine> std::vector<CallRecord> calls_of(GaugeSession &s, Routine routine)
{
    size_t mark = s.call_log().size();
    routine();
    return s.call_log().since(mark);
}

struct TwoGauges : ::testing::Test {
    LoadedModule module{module_file()};
    VariableStore vars;
    void SetUp() override { module.connect(host_service_table()); }
};

TEST_F(TwoGauges, LinkageListsEveryGaugeInOrderThenNull)
{
    std::vector<GaugeHeader *> gauges = module.gauges();
    ASSERT_EQ(gauges.size(), 2u);
    EXPECT_STREQ(gauges[0]->name, "frame.dial");
    EXPECT_STREQ(gauges[1]->name, "frame.lamp");
    EXPECT_EQ(gauges[0]->size_mm, 20u);
    EXPECT_EQ(gauges[1]->size_mm, 10u);
    /* Each gauge has routines of its own: the host tells them apart by them. */
    EXPECT_NE(gauges[0]->update_routine, gauges[1]->update_routine);
    EXPECT_NE(gauges[0]->install_routine, gauges[1]->install_routine);
}

/* Per gauge: what its routines hand the host. */
struct GaugeRow {
    const char *name;
    uint32_t root_kind;
    uint32_t token;
    bool refresh_first; /* module variables refreshed before update_elements */
};

const GaugeRow gauge_rows[] = {
    {"frame.dial", ELEMENT_STATIC_IMAGE, 0x51, true },
    {"frame.lamp", ELEMENT_ICON,         0x31, false},
};

TEST_F(TwoGauges, EachGaugesRoutinesHandOverItsOwnRecords)
{
    for (const GaugeRow &row : gauge_rows) {
        SCOPED_TRACE(row.name);
        GaugeHeader *gauge = module.gauge_named(row.name);
        ASSERT_NE(gauge, nullptr);
        GaugeSession s(module, gauge, vars);
        ElementHeader *root = gauge->element_list[0];
        EXPECT_EQ(root->element_kind, row.root_kind);

        std::vector<CallRecord> install = calls_of(s, [&] { s.install(); });
        ASSERT_EQ(names_of(install), (std::vector<std::string>{"install_elements", "install_mouse_rects",
                                                               "register_mouse_rects", "bind_var"}));
        EXPECT_EQ(install[0].args[0], word(root));
        uint32_t rects = install[1].args[0];
        EXPECT_EQ(install[1].args[1], word(gauge));
        /* The image word: the second word of a static-image root's image
        ** record; a root of another kind has none, and gets null. */
        uint32_t image_word = row.root_kind == ELEMENT_STATIC_IMAGE ? word(((StaticImageElement *)root)->image) + 4 : 0;
        EXPECT_EQ(install[1].args[2], image_word);
        EXPECT_EQ(install[2].args, (std::vector<uint32_t>{rects, word(gauge)}));
        EXPECT_EQ(install[3].token, row.token);

        std::vector<CallRecord> update = calls_of(s, [&] { s.update_routine(); });
        std::vector<std::string> order = row.refresh_first ? std::vector<std::string>{"refresh_var", "update_elements"}
                                                           : std::vector<std::string>{"update_elements", "refresh_var"};
        ASSERT_EQ(names_of(update), order);
        EXPECT_EQ(update[row.refresh_first ? 1 : 0].args[0], word(root));

        for (auto step : {&GaugeSession::query, &GaugeSession::initialize, &GaugeSession::draw}) {
            std::vector<CallRecord> calls = calls_of(s, [&] { (s.*step)(); });
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{word(root)})) << calls[0].name;
        }

        std::vector<CallRecord> kill = calls_of(s, [&] { s.kill(); });
        ASSERT_EQ(names_of(kill), (std::vector<std::string>{"unregister_mouse_rects", "kill_elements"}));
        EXPECT_EQ(kill[0].args, (std::vector<uint32_t>{rects, word(gauge)}));
        EXPECT_EQ(kill[1].args[0], word(root));
    }
}

TEST_F(TwoGauges, GaugesShareTheModulesData)
{
    GaugeSession dial(module, module.gauge_named("frame.dial"), vars);
    GaugeSession lamp(module, module.gauge_named("frame.lamp"), vars);
    for (GaugeSession *s : {&dial, &lamp}) {
        s->install();
        s->initialize();
        s->update();
    }
    const ElementState &icon = lamp.elements().element(1)->state;
    EXPECT_EQ(icon.value, 0.0);
    EXPECT_STREQ(lamp.elements().element(2)->state.text, "0");

    ASSERT_TRUE(dial.click(10, 10).handled());
    lamp.update();
    EXPECT_EQ(icon.value, 1.0) << "a click on one gauge shows on the other";
    EXPECT_STREQ(lamp.elements().element(2)->state.text, "1");

    ASSERT_TRUE(lamp.click(3, 3).handled());
    lamp.update();
    EXPECT_EQ(icon.value, 0.0);
    EXPECT_STREQ(lamp.elements().element(2)->state.text, "2");
}

} // namespace
