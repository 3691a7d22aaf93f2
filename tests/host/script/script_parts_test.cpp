/* script_parts_test.cpp: the script layer's pieces in this process: names
** of elements from a catalogue or by kind, nearest names, device names, the
** bounded chart columns and marks, stepped series, the report's folding
** of repeated trace lines. */
#include "base/host_text.h"
#include "our_catalogues.h"
#include "report/chart.h"
#include "report/engine_model.h"
#include "report/html_report.h"
#include "script/nearest_names.h"
#include "script/user_paths.h"
#include "services/element_names.h"
#include "services/torque_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

/* ---------------------------------------------------------------------
** Element names
*/
static const std::vector<uint32_t> torque_kinds = {ELEMENT_STATIC_IMAGE, ELEMENT_STRING, ELEMENT_ICON, ELEMENT_ICON};

// Both the gauge name and the list of kinds have to fit the table. The known gauge with its own
// four kinds gets the catalogue's names and no note; each row below breaks one of the two and must
// fall back to names by kind.
TEST(ElementNames, TableUsedOnlyWhenTheTreeMatches)
{
    ElementNaming known = name_elements("QOR.vand", torque_kinds);
    EXPECT_TRUE(known.from_table);
    EXPECT_EQ(known.note, "");
    EXPECT_EQ(known.names, (std::vector<std::string>{"panel_background", "target_readout", "arm_lamp", "on_lamp"}));

    struct Row {
        const char *what;
        const char *gauge;
        std::vector<uint32_t> kinds;
        std::vector<std::string> names;
        const char *note;
    };
    // The number in a fallback name is the element's place in the whole tree, counted from 1, not
    // a count per kind: the two icons in the first row are icon3 and icon4, and a lone needle in
    // second place is needle2. A kind without a word of its own becomes kind9_1. Only the first
    // row expects a note, because only there is the gauge name known while the tree differs.
    const Row rows[] = {
        {"one element more",
         "QOR.vand",                  {ELEMENT_STATIC_IMAGE, ELEMENT_STRING, ELEMENT_ICON, ELEMENT_ICON, ELEMENT_NEEDLE},
         {"image1", "string2", "icon3", "icon4", "needle5"},
         "elements named by kind and number: the gauge has 5 elements, not the 4 that torque_hold/qorvand.vars names "
         "for QOR.vand"                                                                                                                             },
        {"unknown gauge",    "other", {ELEMENT_SPRITE, ELEMENT_NEEDLE},                                                   {"sprite1", "needle2"}, ""},
        {"no gauge name",    nullptr, {ELEMENT_STATIC_IMAGE},                                                             {"image1"},             ""},
        {"unknown kind",     "other", {9},                                                                                {"kind9_1"},            ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ElementNaming n = name_elements(row.gauge, row.kinds);
        EXPECT_FALSE(n.from_table);
        EXPECT_EQ(n.names, row.names);
        EXPECT_NE(n.note.find(row.note), std::string::npos) << n.note;
        // The search above finds an empty note in any text, so this line is what holds the rows
        // without a note to an empty one.
        EXPECT_EQ(n.note.empty(), *row.note == '\0');
    }
}

TEST(ElementNames, KindNamesReadBack)
{
    EXPECT_EQ(element_number_in_kind_name("needle3"), 3);
    EXPECT_EQ(element_number_in_kind_name("image12"), 12);
    // 0 means "not a kind name", which works because real numbers start at 1. A leading zero, a
    // number of 0, letters after the number, an unknown word before it and a missing half are all
    // turned down.
    for (const char *not_one : {"needle", "needle03", "needle0", "needle3x", "hsi3", "3", "", "static image3"})
        EXPECT_EQ(element_number_in_kind_name(not_one), 0) << not_one;
}

/* ---------------------------------------------------------------------
** Nearest names and device names
*/
TEST(NearestNames, SuggestsOnlyWhatIsClose)
{
    const std::vector<std::string> names = {"update", "install", "initialize", "click", "csv", "plot"};
    EXPECT_EQ(did_you_mean("udpate", names), " (did you mean 'update'?)") << "a swap is one slip";
    EXPECT_EQ(did_you_mean("UPDATE", names), " (did you mean 'update'?)") << "case is no slip";
    EXPECT_EQ(did_you_mean("instal", names), " (did you mean 'install'?)");
    EXPECT_EQ(did_you_mean("frobnicate", names), "");
    // A single missing letter is still close enough when the word typed has just two.
    EXPECT_EQ(did_you_mean("cs", names), " (did you mean 'csv'?)");
    // pilot is two letters away from plt, and zzz shares none, so both drop out; plot and plat are
    // each one letter away.
    EXPECT_EQ(nearest_names("plt", {"pilot", "plot", "zzz", "plat"}), (std::vector<std::string>{"plot", "plat"}))
        << "one slip in three letters, in the order given";
}

TEST(UserPaths, WindowsDeviceNames)
{
    // What counts is the last part of the path up to its first dot, in either case and without
    // trailing spaces: "con .csv" gives con, and Aux.report.html gives aux. Both kinds of slash
    // separate the parts.
    for (const char *device : {"nul", "NUL.txt", "aux.", "con .csv", "com1", "COM9.png", "lpt9.html", "dir/prn.html",
                               "C:\\x\\Aux.report.html"})
        EXPECT_NE(windows_device_in(device), "") << device;
    // Device numbers run from 1 to 9, so com0 and com10 are ordinary names, as is lpt without a
    // number. A folder called nul does not count, since only the last part is looked at.
    for (const char *file : {"null.txt", "com10", "com0.csv", "console.txt", "auxiliary", "lpt", "nul/x.csv", ""})
        EXPECT_EQ(windows_device_in(file), "") << file;
    EXPECT_EQ(shown_path("a\\b/c\\d.csv"), "a/b/c/d.csv");
}

/* ---------------------------------------------------------------------
** Charts in bounded memory
*/
static ValueRef value_of(const char *label, const std::function<double(int)> &f, int *update)
{
    // The reading is taken through the pointer at the moment of sampling, so the caller's counter
    // must outlive the chart and hold the current update before each sample() call. The run passed
    // in is not used.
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
    // Declared outside the loop because the series keeps its address; the loop below has to count
    // in this same variable.
    int update = 0;
    ReportChart chart;
    /* A ramp with one spike up and one down that a merged column must keep. */
    chart.series.push_back(
        ChartSeries{value_of(
                        "v", [](int u) { return u == 7777    ? 1e6
                                                : u == 23456 ? -1e6
                                                             : (double)u; }, &update),
                    {}});
    // Ten times the bound forces repeated merging, and the 3 extra updates keep the total from
    // being a round multiple of it. The later spike, at update 23456, is sampled only while
    // CHART_COLUMNS_KEPT is at least 2346.
    const int updates = 10 * CHART_COLUMNS_KEPT + 3;
    for (update = 1; update <= updates; update++)
        chart.sample(run, update);
    EXPECT_LE(chart.columns.size(), (size_t)CHART_COLUMNS_KEPT);
    // A lower limit too: merging may not thin the chart to less than half of the columns it is
    // allowed.
    EXPECT_GE(chart.columns.size(), (size_t)CHART_COLUMNS_KEPT / 2);
    EXPECT_EQ(chart.columns.front().first_update, 1);
    EXPECT_EQ(chart.columns.back().last_update, updates);
    int samples = 0;
    double low = INFINITY, high = -INFINITY;
    // The chart's columns and those of its series run in parallel, so one index k serves both.
    // Together the columns must account for every sample once.
    for (size_t k = 0; k < chart.columns.size(); k++) {
        samples += chart.columns[k].samples;
        low = std::min(low, chart.series[0].columns[k].low);
        high = std::max(high, chart.series[0].columns[k].high);
        // Each column starts right after the one before it ends, so merging leaves neither a gap
        // nor an overlap.
        if (k) {
            EXPECT_EQ(chart.columns[k].first_update, chart.columns[k - 1].last_update + 1);
        }
    }
    EXPECT_EQ(samples, updates);
    EXPECT_EQ(low, -1e6);
    EXPECT_EQ(high, 1e6);
    // Merged columns keep the first and last value as well as the extremes; on the ramp these are
    // the update numbers themselves, 1 and the final one.
    EXPECT_EQ(chart.series[0].columns.front().first, 1.0);
    EXPECT_EQ(chart.series[0].columns.back().last, (double)updates);
}

TEST(ReportChart, StepsAreDrawnAsSteps)
{
    std::ostringstream trace;
    ScriptRun run(trace, ScriptOptions());
    int update = 0;
    ReportChart chart;
    // With the range held at 0 to 2 the upper step falls at half height, 260 - 1 / 2 x 220 = 150,
    // and update 50 falls at x = 70 + 50 / 100 x 830 = 485.
    chart.fixed_range = true;
    chart.low = 0.0;
    chart.high = 2.0;
    chart.series.push_back(ChartSeries{value_of(
                                           "step", [](int u) { return u < 50 ? 0.0 : 1.0; }, &update),
                                       {}});
    for (update = 0; update <= 100; update++)
        chart.sample(run, update);
    // Nothing here marks the series as stepped; that has to come from the sampled values. The 101
    // samples then shrink to four corner points.
    ASSERT_TRUE(chart.series[0].stepped());
    std::string svg = chart_svg(chart, ChartMarks(), 0);
    /* x = 70 + u / 100 x 830; y = 260 - v / 2 x 220: held at 0 until update 50, then up. */
    EXPECT_NE(svg.find("points=\"70.0,260.0 485.0,260.0 485.0,150.0 900.0,150.0\""), std::string::npos) << svg;
}

TEST(MarkList, MergesMarksOfOneEventPastItsBound)
{
    MarkList keys;
    // Every third update carries 65598, so that event occurs CHART_MARKS_KEPT times and the other
    // one twice as often, which makes the list overrun its bound.
    for (int u = 1; u <= 3 * CHART_MARKS_KEPT; u++)
        keys.add(u, u % 3 == 0 ? 65598u : 65602u);
    EXPECT_LE(keys.marks().size(), (size_t)CHART_MARKS_KEPT);
    EXPECT_EQ(keys.total(), 3 * CHART_MARKS_KEPT);
    EXPECT_EQ(keys.counts().at(65598u), CHART_MARKS_KEPT);
    long long counted = 0;
    for (const ChartMark &m : keys.marks())
        counted += m.count;
    // Merging may lose where a mark stood but not how many there were: the counts of the remaining
    // marks still add up to the total.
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
    // Handed in under update 3, but the text itself says update 4, and the text decides.
    report.trace_line(3, "update 4: key event 65602 (0x10042) value 0");
    // The two echoes come at different updates and still fold, as nothing stands between them; the
    // entry then remembers the later update, 9.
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

/* ---------------------------------------------------------------------
** The model engine arrives
*/
TEST(EngineModel, TorqueArrivesAtItsAimExactly)
{
    EngineModel engine(20.0);
    engine.set_throttle(86.5);
    for (int k = 0; k < 2000; k++)
        engine.step();
    // Compared exactly on purpose: a step that only ever closed part of the distance could stay a
    // hair short, and the values shown would then carry stray digits.
    EXPECT_EQ(engine.torque(), engine.aim())
        << host_number(engine.torque()) << " against " << host_number(engine.aim());
    EXPECT_EQ(host_number(torque_percent_of_raw(engine.torque_raw())), "95.15") << "as a :percent column reads it";
}

/* A gauge that bears a known name but has another tree is named by kind
** and number, and its install says why. */
TEST(ElementNames, InstallTellsWhyTheTableWasNotUsed)
{
    std::ostringstream trace;
    ScriptOptions options;
    options.search_dirs.push_back(PANEL_HOST_FIXTURE_DIR);
    ScriptRun run(trace, options);
    // Loaded directly instead of by a module line, because the name has to change after loading
    // and before install, which is where the elements get their names.
    run.load("host_fixture.gau");
    run.session().gauge()->name = "velkaro"; /* its own header, in the loaded module's data */
    ScriptCommands commands = builtin_script_commands();
    ScriptParser parser(commands);
    run_script(parser.parse_text("t.txt", "install\nupdate\n"), run);
    EXPECT_NE(trace.str().find("install (install_arg 0x"), std::string::npos) << trace.str();
    EXPECT_NE(trace.str().find("elements named by kind and number: the gauge has 9 elements, not the 20 that "
                               "hsi/velkaro.vars names for velkaro"),
              std::string::npos)
        << trace.str();
    // The fallback names are also what the trace of later updates uses, not just the note at
    // install.
    EXPECT_NE(trace.str().find("update 1: 3 needle3: value"), std::string::npos) << trace.str();
}
