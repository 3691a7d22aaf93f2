/* runtime_plain_test.cpp: plain C gauges, correct as the simulator runs
** them (floating-point exceptions masked), come out of the run-time check
** without an error; their ordered compares and casts of NaN, which trap
** only when invalid operation is unmasked, are warnings that say so. */
#include "runtime_check.h"

#include <gtest/gtest.h>

class PlainGauge : public testing::TestWithParam<const char *> {};

TEST_P(PlainGauge, HasNoErrorAndItsUnmaskedTrapsAreWarnings)
{
    CheckFindings f = run_check(std::string(PLAIN_GAUGE_DIR) + "/" + GetParam());
    EXPECT_FALSE(f.has_error()) << findings_text(f);
    int traps = 0;
    for (const CheckFinding &x : f.items) {
        EXPECT_NE(x.code, "run-incomplete") << findings_text(f);
        if (x.severity != CheckSeverity::Warning)
            continue;
        EXPECT_NE(x.detail.find("seen only with the host's x87 control word unmasking invalid operation"),
                  std::string::npos)
            << findings_text(f);
        EXPECT_EQ(x.why.rfind("traps only if another add-on unmasks invalid-operation exceptions", 0), 0u)
            << findings_text(f);
        EXPECT_NE(x.inputs.find("0x27E"), std::string::npos) << findings_text(f);
        traps += x.code == "x87-trap";
    }
    /* The unmasked pass still runs and names the places. */
    EXPECT_GT(traps, 0) << findings_text(f);
}

INSTANTIATE_TEST_SUITE_P(Both, PlainGauge, testing::Values("plain_hsi.gau", "plain_torque.gau"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

/* A fault only an update before install shows is a warning that says so;
** the call in the simulator's order stays clean. */
TEST(OutOfOrder, AFaultSeenOnlyThereIsAWarning)
{
    CheckFindings f = run_check(std::string(PLAIN_GAUGE_DIR) + "/plain_order.gau");
    EXPECT_FALSE(f.has_error()) << findings_text(f);
    const CheckFinding *fault = nullptr;
    for (const CheckFinding &x : f.items)
        if (x.code == "fault")
            fault = &x;
    ASSERT_NE(fault, nullptr) << findings_text(f);
    EXPECT_EQ(fault->severity, CheckSeverity::Warning);
    EXPECT_EQ(fault->inputs, "update before install") << findings_text(f);
    EXPECT_NE(fault->detail.find("seen only with the routines called out of the simulator's order"), std::string::npos)
        << findings_text(f);
}
