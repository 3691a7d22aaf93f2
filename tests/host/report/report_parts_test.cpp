/* report_parts_test.cpp: the report's pieces in this process: the bounded
** chart columns and marks, stepped series, the folding of repeated trace
** lines. */
#include "report/chart.h"
#include "report/html_report.h"
#include "script/script_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

/* ---------------------------------------------------------------------
** Charts in bounded memory
*/
static ValueRef value_of(const char *label, const std::function<double(int)> &f, int *update)
{
    // The reader ignores the run it is handed and looks at *update when it is called, so a test
    // steers the value by changing its own int, which must live as long as the chart samples.
    return ValueRef{label, false, [f, update](ScriptRun &) {
                        ValueReading r;
                        r.kind = ValueReading::Number;
                        r.number = f(*update);
                        return r;
                    }};
}

TEST(ReportChart, ColumnsStayBoundedAndKeepEveryExtreme)
{
    std::ostringstream trace;
    ScriptRun run(trace, ScriptOptions());
    int update = 0;
    ReportChart chart;
    /* A ramp with one spike up and one down that a merged column must keep. */
    chart.series.push_back(
        ChartSeries{value_of(
                        "v", [](int u) { return u == 7777    ? 1e6
                                                : u == 23456 ? -1e6
                                                             : (double)u; }, &update),
                    {}});
    // Both spikes must fall inside the run: update 23456 is reached only if CHART_COLUMNS_KEPT is
    // at least 2346 (10 x 2346 + 3 = 23463).
    const int updates = 10 * CHART_COLUMNS_KEPT + 3;
    // The loop has to assign the outer update, since the series reads that variable; one declared
    // in the loop would leave the series at 0.
    for (update = 1; update <= updates; update++)
        chart.sample(run, update);
    EXPECT_LE(chart.columns.size(), (size_t)CHART_COLUMNS_KEPT);
    // The lower limit catches a chart that merges further than its bound asks for, which the check
    // above would let pass.
    EXPECT_GE(chart.columns.size(), (size_t)CHART_COLUMNS_KEPT / 2);
    EXPECT_EQ(chart.columns.front().first_update, 1);
    EXPECT_EQ(chart.columns.back().last_update, updates);
    int samples = 0;
    double low = INFINITY, high = -INFINITY;
    for (size_t k = 0; k < chart.columns.size(); k++) {
        samples += chart.columns[k].samples;
        low = std::min(low, chart.series[0].columns[k].low);
        high = std::max(high, chart.series[0].columns[k].high);
        // Neighbours must join without a gap or an overlap; the first column has none before it to
        // compare with.
        if (k) {
            EXPECT_EQ(chart.columns[k].first_update, chart.columns[k - 1].last_update + 1);
        }
    }
    EXPECT_EQ(samples, updates);
    EXPECT_EQ(low, -1e6);
    EXPECT_EQ(high, 1e6);
    EXPECT_EQ(chart.series[0].columns.front().first, 1.0);
    EXPECT_EQ(chart.series[0].columns.back().last, (double)updates);
}

TEST(ReportChart, StepsAreDrawnAsSteps)
{
    std::ostringstream trace;
    ScriptRun run(trace, ScriptOptions());
    int update = 0;
    ReportChart chart;
    chart.fixed_range = true;
    chart.low = 0.0;
    chart.high = 2.0;
    chart.series.push_back(ChartSeries{value_of(
                                           "step", [](int u) { return u < 50 ? 0.0 : 1.0; }, &update),
                                       {}});
    // Starting at 0 puts the first sample at x = 70, and update 50 lands at 70 + 50 / 100 x 830 =
    // 485. The fixed range puts value 1 at y = 260 - 1 / 2 x 220 = 150.
    for (update = 0; update <= 100; update++)
        chart.sample(run, update);
    ASSERT_TRUE(chart.series[0].stepped());
    std::string svg = chart_svg(chart, ChartMarks(), 0);
    /* x = 70 + u / 100 x 830; y = 260 - v / 2 x 220: held at 0 until update 50, then up. */
    EXPECT_NE(svg.find("points=\"70.0,260.0 485.0,260.0 485.0,150.0 900.0,150.0\""), std::string::npos) << svg;
}

TEST(MarkList, MergesMarksOfOneEventPastItsBound)
{
    MarkList keys;
    // Each third mark is 65598, so that event gets exactly CHART_MARKS_KEPT marks and 65602 twice
    // as many. The counts per event must stay exact though the list itself is merged.
    for (int u = 1; u <= 3 * CHART_MARKS_KEPT; u++)
        keys.add(u, u % 3 == 0 ? 65598u : 65602u);
    EXPECT_LE(keys.marks().size(), (size_t)CHART_MARKS_KEPT);
    EXPECT_EQ(keys.total(), 3 * CHART_MARKS_KEPT);
    EXPECT_EQ(keys.counts().at(65598u), CHART_MARKS_KEPT);
    long long counted = 0;
    for (const ChartMark &m : keys.marks())
        counted += m.count;
    EXPECT_EQ(counted, keys.total());
}

/* ---------------------------------------------------------------------
** The report's trace
*/
TEST(HtmlReport, RepeatedLinesFoldWithTheirCount)
{
    HtmlReport report("unused.html", "Folding", "test.txt", 0);
    for (int k = 0; k < 45; k++)
        report.trace_line(3, "click 16,20: area 3 (5,5 22x30), handler returned 1");
    // Handed over with update 3, but the line's own text says 4 and that wins. Such a line adds no
    // key event to the page's summary, which still reads 0.
    report.trace_line(3, "update 4: key event 65602 (0x10042) value 0");
    // The same text folds even when its updates differ: 5 and 9 become one entry that ends at 9.
    report.trace_line(5, "echo");
    report.trace_line(9, "echo");
    ASSERT_EQ(report.trace_lines().size(), 3u);
    EXPECT_EQ(report.trace_lines()[0].count, 45);
    EXPECT_EQ(report.trace_lines()[1].update, 4) << "an update line belongs to its update";
    EXPECT_EQ(report.trace_lines()[2].last_update, 9);
    std::string page = report.html();
    EXPECT_NE(page.find("handler returned 1 <span class=\"facts\">(45 times)</span>"), std::string::npos);
    EXPECT_NE(page.find("<td>echo <span class=\"facts\">(2 times, to update 9)</span>"), std::string::npos);
    EXPECT_NE(page.find("0 key events, 45 clicks"), std::string::npos) << "every click counted";
}
