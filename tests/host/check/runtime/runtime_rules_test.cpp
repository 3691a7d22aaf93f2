/* runtime_rules_test.cpp: each fixture gauge breaks one rule; the checker
** names that rule, at the call that broke it, with the inputs that made
** it, and finishes the run (a fault or a hang included). */
#include "runtime_check.h"

#include <gtest/gtest.h>

struct RuleCase {
    const char *module;
    const char *code;
    CheckSeverity severity;
    const char *where;      /* part of the finding's place */
    const char *inputs;     /* part of its inputs, "" = any */
    const char *detail;     /* part of what was seen, "" = any */
    double budget_us = 1e6; /* the slow call's row: the default budget */
};

#define E CheckSeverity::Error
#define W CheckSeverity::Warning

// Rows of two lengths, which clang-format 14 cannot align (it fails).
// clang-format off
static const RuleCase rule_cases[] = {
    /* module                       code               severity where                               inputs                detail */
    {"runtime_stack_imbalance.gau", "stack-imbalance",   E, "value callback of needle element 2", "",                 "popped 0 bytes"},
    {"runtime_callee_saved.gau",    "callee-saved",      E, "mouse handler of click area 2",    "click",              "EBX"},
    {"runtime_control_word.gau",    "x87-control",       E, "string callback of string element 3", "",                "0x7F"},
    {"runtime_x87_stack.gau",       "x87-stack",         E, "value callback of needle element 2", "",                 "2 values"},
    {"runtime_text_overrun.gau",    "text-overrun",      E, "string callback of string element 3", "",                "after"},
    {"runtime_text_unterminated.gau", "text-unterminated", E, "string callback of string element 3", "",              "no NUL"},
    {"runtime_host_word.gau",       "host-word",         E, "value callback of needle element 2", "+inf",             "image record pointer"},
    {"runtime_hostile_fault.gau",   "fault",             E, "value callback of needle element 2", "= NaN",            "access violation"},
    {"runtime_hang.gau",            "hang",              E, "string callback of string element 3", "1e300",           ""},
    {"runtime_stale_state.gau",     "stale-state",       W, "install routine",                  "",                   "needle element 2"},
    {"runtime_heap_alloc.gau",      "allocation",        W, "update routine",                   "",                   "heap blocks"},
    {"runtime_service_slot.gau",    "service-slot",      W, "service slot 5",                   "click",              "does not provide"},
    /* The flag is pending only under the host's word that unmasks it. */
    {"runtime_x87_exception.gau",   "x87-exception",     W, "string callback of string element 3", "0x27E",          "flags 0x1"},
    {"runtime_direction_flag.gau",  "direction-flag",    E, "mouse handler of click area 2",    "",                   "direction flag"},
    {"runtime_rect_outside.gau",    "rect-outside",      W, "mouse rectangle 2",                "",                   ""},
    {"runtime_slow_call.gau",       "slow-call",         W, "value callback of needle element 2", "",                 "slowest calls: value callback", 1000},
    /* A lamp the click toggles and install does not reset. */
    {"runtime_toggle.gau",          "stale-state",       W, "install routine",                  "",                   "needle element 2 value: 0 after a fresh load, 1 after"},
    {"runtime_key_flood.gau",       "key-flood",         W, "update routine",                   "held still",         "100 key events in 100 updates"},
    {"runtime_key_burst.gau",       "key-flood",         W, "update routine",                   "held still",         "150 key events in 100 updates"},
    {"runtime_header_word.gau",     "host-word",         W, "update routine",                   "",                   "reserved word (word 12) of the gauge header"},
    {"runtime_exception_frame.gau", "exception-frame",   E, "mouse handler of click area 2",    "click",              "exception-handler frame registered"},
    {"runtime_service_table.gau",   "service-table",     E, "mouse handler of click area 2",    "click",              "slot 36 (send_key_event) of the host's service table"},
    {"runtime_install_alloc.gau",   "allocation",        W, "install routine",                  "",                   "100 install and kill cycles left 100 more heap blocks"},
    {"runtime_nonfinite.gau",       "nonfinite-value",   W, "value callback of needle element 2", "",                 "returned inf"},
    /* Install fails with the click area registered: the area's handler is
    ** the gauge's own, so the static half finds nothing wrong with it. */
    {"runtime_bad_bitmap.gau",      "service-error",     E, "install",                          "",                   "bitmap resource 0x1001"},
};
// clang-format on

#undef E
#undef W

class BrokenRule : public testing::TestWithParam<RuleCase> {};

TEST_P(BrokenRule, IsFoundAtTheCallThatBrokeIt)
{
    const RuleCase &c = GetParam();
    CheckFindings f = run_check(runtime_fixture(c.module), 300, c.budget_us);
    const CheckFinding *found = nullptr;
    for (const CheckFinding &x : f.items)
        if (x.code == c.code && !found)
            found = &x;
    ASSERT_NE(found, nullptr) << c.module << ": no " << c.code << " in\n" << findings_text(f);
    EXPECT_EQ(found->gauge, "runtime.fixture");
    EXPECT_NE(found->where.find(c.where), std::string::npos) << findings_text(f);
    EXPECT_NE(found->inputs.find(c.inputs), std::string::npos) << findings_text(f);
    EXPECT_NE(found->detail.find(c.detail), std::string::npos) << findings_text(f);
    EXPECT_EQ(found->severity, c.severity) << findings_text(f);
    EXPECT_FALSE(found->why.empty());
    /* Nothing else is wrong with the fixture: other findings are of the
    ** same rule, or notes. */
    for (const CheckFinding &x : f.items) {
        if (x.code != c.code) {
            EXPECT_EQ(x.severity, CheckSeverity::Note) << c.module << "\n" << findings_text(f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenRule, testing::ValuesIn(rule_cases),
                         [](const testing::TestParamInfo<RuleCase> &info) {
                             /* By the fixture: two rows may share a code. */
                             std::string name = info.param.module;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

/* A fault inside a system DLL that the gauge called: the headline names
** that DLL's place, and the finding gives no offset, which would point
** into the gauge's file where nothing of the fault lies. */
TEST(SystemFault, GivesNoOffsetInTheModule)
{
    CheckFindings f = run_check(runtime_fixture("runtime_system_fault.gau"), 300);
    const CheckFinding *found = nullptr;
    for (const CheckFinding &x : f.items)
        if (x.code == "fault" && !found)
            found = &x;
    ASSERT_NE(found, nullptr) << findings_text(f);
    EXPECT_NE(found->where.find("string callback of string element 3"), std::string::npos) << findings_text(f);
    EXPECT_NE(found->detail.find("(user32.dll+0x"), std::string::npos) << findings_text(f);
    EXPECT_EQ(found->module_offset, 0u) << findings_text(f);
}

/* The clean build of the fixture breaks nothing and its tokens, none the
** host knows, are listed in one note. */
TEST(CleanFixture, BreaksNothingAndListsItsUnknownTokens)
{
    CheckFindings f = run_check(runtime_fixture("runtime_clean.gau"));
    ASSERT_EQ(f.items.size(), 1u) << findings_text(f);
    EXPECT_EQ(f.items[0].code, "unknown-token");
    EXPECT_EQ(f.items[0].severity, CheckSeverity::Note);
    EXPECT_NE(f.items[0].detail.find("0x9A0, 0x9A1, 0x9A2"), std::string::npos) << findings_text(f);
}

/* A toggle that install does not reset is found whatever the seed: the
** hostile run may click it an even number of times, the click sequences
** then click it once. */
TEST(StaleState, AToggleLeftByAReinstallIsFoundWithEverySeed)
{
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        CheckRunOptions o = run_options(runtime_fixture("runtime_toggle.gau"));
        o.seed = seed;
        CheckFindings f;
        check_runtime(o, f);
        bool found = false;
        for (const CheckFinding &x : f.items)
            found = found || x.code == "stale-state";
        EXPECT_TRUE(found) << "seed " << seed << "\n" << findings_text(f);
    }
}

/* A module with two gauges: each runs in its own workers, the finding
** names the gauge that broke the rule, and --gauge picks one. */
TEST(TwoGauges, EachGaugeIsRunAndNamed)
{
    CheckFindings all = run_check(runtime_fixture("runtime_two_gauges.gau"));
    int imbalances = 0;
    for (const CheckFinding &x : all.items) {
        if (x.severity == CheckSeverity::Note)
            continue;
        EXPECT_EQ(x.code, "stack-imbalance") << findings_text(all);
        EXPECT_EQ(x.gauge, "second.gauge") << findings_text(all);
        imbalances++;
    }
    EXPECT_EQ(imbalances, 1) << findings_text(all);

    CheckRunOptions first = run_options(runtime_fixture("runtime_two_gauges.gau"));
    first.gauge = "first.gauge";
    CheckFindings one;
    check_runtime(first, one);
    EXPECT_FALSE(one.has_error()) << findings_text(one);
    ASSERT_FALSE(one.items.empty());
    EXPECT_EQ(one.items[0].gauge, "first.gauge");
}

/* --var names a token's kind, which is all the unknown-token note asks:
** the note lists only the tokens still without one. */
TEST(VarKinds, ATokenGivenAKindLeavesTheNote)
{
    CheckRunOptions o = run_options(runtime_fixture("runtime_clean.gau"));
    o.var_kinds[0x9A1] = VarKind::Double;
    CheckFindings some;
    check_runtime(o, some);
    ASSERT_EQ(some.items.size(), 1u) << findings_text(some);
    EXPECT_NE(some.items[0].detail.find(": 0x9A0, 0x9A2"), std::string::npos) << findings_text(some);

    o.var_kinds[0x9A0] = VarKind::Double;
    o.var_kinds[0x9A2] = VarKind::Double;
    CheckFindings none;
    check_runtime(o, none);
    EXPECT_TRUE(none.items.empty()) << findings_text(none);
}

/* --var: a token declared text or integer is driven with that kind's
** values (texts: a null pointer, 3000 characters, ...), never with the
** NaN that faults the fixture's dial; the kind reaches the worker by its
** name. */
TEST(VarKinds, ATokenDeclaredAnotherKindGetsItsValues)
{
    for (VarKind kind : {VarKind::Text, VarKind::Integer}) {
        CheckRunOptions o = run_options(runtime_fixture("runtime_hostile_fault.gau"));
        o.var_kinds[0x9A1] = kind;
        CheckFindings f;
        check_runtime(o, f);
        EXPECT_FALSE(f.has_error()) << var_kind_name(kind) << ": " << findings_text(f);
    }
}
