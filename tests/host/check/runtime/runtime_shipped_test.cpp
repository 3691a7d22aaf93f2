/* runtime_shipped_test.cpp: both shipped modules pass every run-time
** check: no error, no warning. */
#include "runtime_check.h"

#include <gtest/gtest.h>

class ShippedModule : public testing::TestWithParam<const char *> {};

TEST_P(ShippedModule, BreaksNoRunTimeRule)
{
    if (modules_instrumented())
        GTEST_SKIP() << "the coverage build's modules carry the C runtime";
    CheckFindings f = run_check(built_file(GetParam()), 2000);
    for (const CheckFinding &x : f.items) {
        EXPECT_EQ(x.severity, CheckSeverity::Note) << findings_text(f);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, ShippedModule, testing::Values("qorvand.gau", "velkaro.gau"));
