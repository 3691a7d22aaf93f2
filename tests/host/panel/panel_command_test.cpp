/* panel_command_test.cpp: panelhost panel as a user runs it: its exit
** statuses, its listing, the files it writes, and finding the simulator's
** Gauges folder from the cfg's place. */
#include "panel_fixture.h"

#include "child_process.h"

#include <gtest/gtest.h>

#include <fstream>

#include <windows.h>

// Each test composes a panelhost.exe command line, runs it as a child process and looks for fixed
// substrings in the captured output, so text around a match may vary. Most runs go through
// run_panel, which creates the output folder and starts the child; tests that need another
// subcommand or a run-time argument list build the line themselves. Cfg files and gauge modules
// come from the fixture's folders, or are copied or written into the output folder first. Nothing
// is shared in memory between a test and the program: scripts, cfgs and pictures pass through the
// file system, so inputs must be complete on disk before the child starts.
static std::string out_dir(const char *name)
{
    return build_dir() + "/tests/host/panel/out_" + name;
}

// Puts plain quotes around each argument, so one holding spaces arrives whole, but an argument
// must not itself hold a quote or end in a backslash. The log goes beside the output folder, not
// in it: out_two gives out_two.log.
static ProgramResult run_panel(const std::string &out, std::initializer_list<std::string> args)
{
    std::string line = quoted_command({build_dir() + "/panelhost.exe", "panel"});
    for (const std::string &a : args)
        line += " \"" + a + "\"";
    // Makes one level only, so the parent folders must be there already. The result is ignored
    // because an existing folder from an earlier call is fine.
    CreateDirectoryA(out.c_str(), nullptr);
    return run_child(line, out + ".log");
}

static bool file_exists(const std::string &path)
{
    // True for a folder as well as a file, since only the presence of attributes is tested.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(PanelCommand, AllWindowsWithPlaceholdersExitOneAndListWhy)
{
    std::string out = out_dir("two");
    ProgramResult r =
        run_panel(out, {cfg_file("two_windows.cfg"), "--all", "--gauges", build_dir(), "--out", out, "--scale", "2"});
    EXPECT_EQ(r.status, 1u) << r.output;
    // The sizes are expected unscaled although the run passes --scale 2: window 0 is still listed
    // as 200 x 150 px. The two malformed lines are reported by their line number in the cfg,
    // without the folder that may precede the name.
    for (const char *line : {
             "[Window00] Main Panel: 200 x 150 px, background window_background.bmp",
             "gauge01 qorvand!QOR.vand at 4,20 141x43 px (141.0 x 43.0 mm): drawn",
             "[Window01] Overhead: 300 x 200 px, no background",
             "gauge01 nothere!thing at 120,10 60x30 px (60.0 x 30.0 mm): placeholder: module nothere.gau not found",
             "two_windows.cfg:20: expected module!gauge, x, y[, w[, h]]",
             "two_windows.cfg:21: width is not a whole number from 1 to 100000: '0'",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    for (const char *file : {"two_windows_window00.png", "two_windows_window01.png", "two_windows.html"})
        EXPECT_TRUE(file_exists(out + "/" + file)) << file;
}

TEST(PanelCommand, ExitZeroWhenEveryGaugeIsDrawnAndTwoWhenTheCfgIsUnusable)
{
    std::string out = out_dir("status");
    EXPECT_EQ(run_panel(out, {cfg_file("all_drawn.cfg"), "--gauges", build_dir(), "--out", out}).status, 0u);
    struct Case {
        std::vector<std::string> args;
        const char *says;
    };
    // Each row must end with status 2 and name its own cause. The number is padded to two digits
    // in the message, so --window 3 is reported as [Window03]; the last row passes nothing after
    // the subcommand.
    const Case cases[] = {
        {{cfg_file("no_such.cfg")},                             "no_such.cfg: not found"                              },
        {{cfg_file("no_window.cfg")},                           "no_window.cfg: no [WindowNN] section"                },
        {{cfg_file("all_drawn.cfg"), "--window", "3"},          "no [Window03] section"                               },
        {{cfg_file("all_drawn.cfg"), "--window", "0", "--all"}, "--window and --all exclude each other"               },
        {{cfg_file("all_drawn.cfg"), "--scale", "0"},           "--scale takes a whole number from 1 to 16, not \"0\""},
        {{cfg_file("all_drawn.cfg"), "--frobnicate"},           "panelhost panel: unknown option --frobnicate"        },
        {{},                                                    "no cfg file"                                         },
    };
    for (const Case &c : cases) {
        // run_panel takes an initializer_list, which cannot be made from a vector at run time, so
        // the same quoting is repeated here.
        std::string line = quoted_command({build_dir() + "/panelhost.exe", "panel"});
        for (const std::string &a : c.args)
            line += " \"" + a + "\"";
        ProgramResult r = run_child(line, out + ".log");
        EXPECT_EQ(r.status, 2u) << c.says << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.says << "\n" << r.output;
    }
}

/* Without --gauges, modules come from the Gauges folder of the nearest
** folder above the cfg that has one (the simulator's), then from the
** cfg's own folder. */
TEST(PanelCommand, ModulesComeFromTheSimulatorsGaugesFolderThenTheCfgsOwn)
{
    std::string sim = out_dir("sim");
    std::string panel = sim + "/Aircraft/Sample/Panel";
    // Parents come before children, because CreateDirectoryA fails when the folder above is
    // missing.
    for (const std::string &d : {sim, sim + "/Gauges", sim + "/Aircraft", sim + "/Aircraft/Sample", panel})
        CreateDirectoryA(d.c_str(), nullptr);
    // The two modules go to different folders, so status 0 needs both places to be searched. FALSE
    // lets a copy replace the one left by an earlier run, and ASSERT stops the test where the
    // later checks would mean nothing.
    ASSERT_TRUE(CopyFileA((build_dir() + "/qorvand.gau").c_str(), (sim + "/Gauges/qorvand.gau").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((build_dir() + "/velkaro.gau").c_str(), (panel + "/velkaro.gau").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(cfg_file("all_drawn.cfg").c_str(), (panel + "/panel.cfg").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileA(cfg_file("window_background.bmp").c_str(), (panel + "/window_background.bmp").c_str(), FALSE));
    // Going up from Panel, neither it nor Sample nor Aircraft has a Gauges folder; the first one
    // is found in sim.
    ProgramResult r = run_panel(sim, {panel + "/panel.cfg", "--out", sim});
    EXPECT_EQ(r.status, 0u) << r.output;
    EXPECT_NE(r.output.find("gauge00 qorvand!QOR.vand at 10,10 141x43 px"), std::string::npos) << r.output;
    // The picture takes its name from the cfg, which was copied as panel.cfg.
    EXPECT_TRUE(file_exists(sim + "/panel_window00.png"));
}

/* A scenario flies the window: one variable store for its gauges, clicks
** in window pixels go to the gauge drawn there, `gauge NAME` directs
** clicks and element references at one gauge, png draws the window. */
TEST(PanelScript, TheWindowsGaugesFlyTogether)
{
    std::string out = out_dir("fly");
    // Needed before run_panel creates it, because the script is written into this folder first.
    CreateDirectoryA(out.c_str(), nullptr);
    std::string script = out + "/fly.txt";
    // The temporary stream closes at the end of the statement, so the whole script is on disk when
    // the child reads it. Click 50,30 less the strip's corner 10,10 is 40,20 in the gauge, inside
    // the area spanning x 28 to 49 and y 5 to 34. After "gauge gauge00" no corner is subtracted:
    // 39,20 is already in the gauge's own pixels and hits the same area.
    std::ofstream(script) << "set torque_1 percent 60\n"
                             "set display_power 1\n"
                             "update\n"
                             "click 50 30\n" /* the strip at (10, 10): its readout's right half */
                             "click 5 5\n"
                             "gauge velkaro!velkaro\n"
                             "click 1 1\n"
                             "gauge gauge00\n"
                             "click 39 20\n"
                             "update\n"
                             "show\n"
                             "gauge\n"
                             "png window.png\n";
    ProgramResult r =
        run_panel(out, {cfg_file("all_drawn.cfg"), "--gauges", build_dir(), "--out", out, "--script", script});
    EXPECT_EQ(r.status, 0u) << r.output;
    // The readout goes from 95 at the first update to 97 at the second, with two clicks on its
    // area in between.
    for (const char *line : {
             "update 1: gauge00 qorvand!QOR.vand: 2 target_readout: text \" 95\", value 95, shown",
             "update 1: gauge01 velkaro!velkaro: ",
             "click 50,30: gauge00 qorvand!QOR.vand at 40,20: area 2 (28,5 22x30, cursor 1), handler returned 1",
             "click 5,5: no gauge there",
             "click 1,1: no mouse rectangles registered",
             "click 39,20: area 2 (28,5 22x30, cursor 1), handler returned 1",
             "update 2: gauge00 qorvand!QOR.vand: 2 target_readout: text \" 97\", value 97",
             "  2 target_readout (string, image_flags 0x6), text \" 97\"",
             "png ",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    // The script gives a bare file name, which is resolved against the --out folder.
    EXPECT_TRUE(file_exists(out + "/window.png"));
    // A scripted run still writes the window's usual picture beside the one the script asked for.
    EXPECT_TRUE(file_exists(out + "/all_drawn_window00.png"));
}

TEST(PanelScript, FailuresKeepTheStatusesOfRun)
{
    std::string out = out_dir("fly_fail");
    CreateDirectoryA(out.c_str(), nullptr);
    struct Case {
        const char *script;
        DWORD status;
        const char *says;
    };
    // Status 2 is for a script that is unusable as written, with an unknown command or none at
    // all; status 1 is for a known command that cannot be carried out in a panel.
    const Case cases[] = {
        {"frobnicate\n",         2, "frobnicate"                      },
        {"gauge nothere\n",      1,
         "gauge nothere: no such gauge in the window (it holds gauge00 qorvand!QOR.vand, "
         "gauge01 velkaro!velkaro)"                                   },
        {"module qorvand.gau\n", 1, "a panel's script loads no module"},
        {"",                     2, "the script has no commands"      },
    };
    for (const Case &c : cases) {
        std::string script = out + "/bad.txt";
        // Opening the stream truncates the file, so each case replaces the script of the one
        // before.
        std::ofstream(script) << c.script;
        ProgramResult r =
            run_panel(out, {cfg_file("all_drawn.cfg"), "--gauges", build_dir(), "--out", out, "--script", script});
        EXPECT_EQ(r.status, c.status) << c.script << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.script << r.output;
    }
    EXPECT_EQ(run_panel(out, {cfg_file("all_drawn.cfg"), "--all", "--script", out + "/bad.txt"}).status, 2u);
}

/* A gauge that faults ends the run with the fault report (status 4),
** which names the panel's gauge line that was running. */
TEST(PanelScript, AFaultNamesThePanelsGauge)
{
    std::string out = out_dir("fault");
    CreateDirectoryA(out.c_str(), nullptr);
    std::string cfg = out + "/fault.cfg", script = out + "/fault.txt";
    // Width and height are left out, which the line format allows; module!gauge, x and y are
    // required.
    std::ofstream(cfg) << "[Window00]\ngauge00=fault_fixture!fault.fixture, 0, 0\n";
    // The variable has to be set before the update, as commands run in the order written.
    std::ofstream(script) << "set 0x901 1\nupdate\n";
    ProgramResult r = run_panel(out, {cfg, "--gauges", PANEL_HOST_FIXTURE_DIR, "--out", out, "--script", script});
    EXPECT_EQ(r.status, 4u) << r.output;
    EXPECT_NE(r.output.find("in the panel's gauge fault_fixture!fault.fixture ("), std::string::npos) << r.output;
}

/* A gauge that faults in its install routine is a placeholder with the
** fault as its reason, and the rest of the window is still drawn. */
TEST(PanelCommand, AGaugeThatFaultsIsAPlaceholderAndTheRestIsDrawn)
{
    std::string out = out_dir("crash");
    ProgramResult r = run_panel(out, {cfg_file("crash.cfg"), "--gauges", PANEL_FIXTURE_DIR, "--out", out});
    // Unlike a fault during a script, which ends the run with status 4, this one is contained and
    // counts as an ordinary placeholder, hence 1.
    EXPECT_EQ(r.status, 1u) << r.output;
    EXPECT_NE(r.output.find("gauge00 multi_gauge!multi.crash at 5,5 40x30 px (40.0 x 30.0 mm): placeholder: the "
                            "gauge faulted: access violation (0xC0000005) writing address 0x00000000"),
              std::string::npos)
        << r.output;
    // Looked for separately so that the text between the fault address and the routine's name is
    // left open.
    EXPECT_NE(r.output.find(", in the install routine"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("gauge01 multi_gauge!multi.bar at 50,5 30x15 px (30.0 x 15.0 mm): drawn"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(file_exists(out + "/crash_window00.png"));
}

/* --set VAR=VALUE is a script's `set VAR VALUE`, run before the gauges'
** first routine: the unpowered HSI of all_drawn.cfg shows powered.  A bad
** one is bad usage, for panel and live alike, before anything runs. */
TEST(PanelCommand, SetsComeBeforeTheGaugesAndABadOneIsBadUsage)
{
    std::string out = out_dir("set");
    // "torque_1=percent 60" holds a space and stays one argument through run_panel's quotes.
    ProgramResult r = run_panel(out, {cfg_file("all_drawn.cfg"), "--gauges", build_dir(), "--out", out, "--set",
                                      "display_power=1", "--set", "torque_1=percent 60"});
    EXPECT_EQ(r.status, 0u) << r.output;
    // The order in the output stands for the order of execution. A missing set line gives npos,
    // the largest size_t, and so fails the comparison in which it should be the smaller.
    size_t power = r.output.find("set display_power"), torque = r.output.find("set torque_1");
    size_t first_gauge = r.output.find("gauge00 qorvand");
    EXPECT_LT(power, torque) << r.output;
    EXPECT_LT(torque, first_gauge) << r.output;
    EXPECT_NE(r.output.find("60 percent)"), std::string::npos) << r.output;

    struct Case {
        const char *command, *set, *says;
    };
    // A missing '=' and an empty name share one message, while an empty value has its own. The row
    // with a newline would become two script lines, "set heading 1" and "update", so control
    // characters are refused. Where the text after the colon is left out, only the echoed argument
    // is checked.
    const Case cases[] = {
        {"panel", "display_power",     "--set 'display_power': wants VAR=VALUE"                 },
        {"panel", "=1",                "--set '=1': wants VAR=VALUE"                            },
        {"panel", "display_power=",    "--set 'display_power=': no value after '='"             },
        {"panel", "display_powr=1",    "--set 'display_powr=1': "                               },
        {"panel", "display_power=abc", "--set 'display_power=abc': "                            },
        {"panel", "torque_1=percent",  "--set 'torque_1=percent': missing value after 'percent'"},
        {"panel", "heading=1\nupdate", "holds a control character"                              },
        {"live",  "display_powr=1",    "--set 'display_powr=1': "                               },
    };
    for (const Case &c : cases) {
        // The subcommand comes from the row, as run_panel always uses panel and one row tests
        // live.
        std::string line = quoted_command({build_dir() + "/panelhost.exe", c.command, cfg_file("all_drawn.cfg"),
                                           "--gauges", build_dir(), "--out", out, "--set", c.set});
        ProgramResult bad = run_child(line, out + ".log");
        EXPECT_EQ(bad.status, 2u) << c.set << "\n" << bad.output;
        EXPECT_NE(bad.output.find(c.says), std::string::npos) << c.set << "\n" << bad.output;
    }
}
