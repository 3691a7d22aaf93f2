/* script_parts_test.cpp: the script layer's pieces in this process:
** nearest names, device names, and the install of a gauge whose tree is
** not the one its name's catalogue names. */
#include "base/host_paths.h"
#include "our_catalogues.h"
#include "script/nearest_names.h"
#include "script/script.h"
#include "script/script_run.h"

#include <gtest/gtest.h>

#include <sstream>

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
