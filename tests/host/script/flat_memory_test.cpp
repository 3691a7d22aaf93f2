/* flat_memory_test.cpp: a script run keeps only what its report and CSV
** still need, so the process's committed memory stays flat however many
** updates it runs.
**
** Each gauge runs the way a long scenario would: a report with a chart of
** several values (the bounded summary of chart.h), the model engine
** holding the torque, `trace quiet`.  After a warm-up long enough for the
** chart to reach its bound, the committed memory (private bytes) may grow
** by a few pages at most over the rest of the run.
*/
#include "base/memory_census.h"
#include "build_paths.h"
#include "our_catalogues.h"
#include "report/report_commands.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <windows.h>

/* What the committed memory may grow by after the warm-up. */
#define ALLOWED_GROWTH (4 * 4096)

/* Updates after the warm-up: ten million in the soak tier. */
static int updates_measured(void)
{
    const char *soak = std::getenv("SCRIPT_SOAK");
    return soak && *soak == '1' ? 10000000 : 200000;
}

struct GaugeRun {
    const char *name;
    const char *setup; /* what the run does before it updates; REPORT marks the report line */
};

static const GaugeRun gauge_runs[] = {
    /* name       what the run does before it updates */
    {"qorvand", "module qorvand.gau\ninstall\ninitialize\nengine on throttle 80\nclick 113 21\nREPORT"
                "plot torque_1:percent target_readout.value throttle arm_lamp.value\n"                          },
    {"velkaro", "module velkaro.gau\ninstall\ninitialize\nset heading double 1.5\nREPORT"
                "plot heading_readout.value compass_rose.turn course_pointer.value glideslope_pointer.shift_y\n"},
};

static void run_text(ScriptRun &run, const ScriptCommands &commands, const std::string &text)
{
    ScriptParser parser(commands);
    run_script(parser.parse_text("flat.txt", text), run);
}

TEST(FlatMemory, ScriptRunsOfManyUpdates)
{
    ScriptCommands commands = builtin_script_commands();
    add_report_commands(commands);
    for (const GaugeRun &g : gauge_runs) {
        SCOPED_TRACE(g.name);
        std::string out = built_file("flat_memory_out");
        std::filesystem::create_directories(out);
        ScriptOptions options;
        options.search_dirs.push_back(built_file(""));
        options.output_dir = out;
        std::ostringstream trace;
        ScriptRun run(trace, options);
        std::string setup = g.setup;
        setup.replace(setup.find("REPORT"), 6, std::string("report ") + g.name + ".html\n");
        run_text(run, commands, setup + "trace quiet\n");
        /* Past the chart's bound of columns, so that it has merged once. */
        run_text(run, commands, "update 100000\n");
        size_t before = take_census().committed;
        int total = updates_measured();
        for (int done = 0; done < total; done += 100000)
            run_text(run, commands, "update 100000\n");
        size_t after = take_census().committed;
        std::printf("%s: committed %zu bytes after the warm-up, %zu after %d more updates\n", g.name, before, after,
                    total);
        EXPECT_LE(after, before + ALLOWED_GROWTH)
            << "committed memory grew by " << (after - before) << " bytes over " << total << " updates";
        trace.str("");
        run.finish();
        EXPECT_NE(trace.str().find(std::string("report ") + out + "/" + g.name + ".html written"), std::string::npos)
            << trace.str();
    }
}
