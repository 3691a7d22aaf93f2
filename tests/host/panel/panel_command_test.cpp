/* panel_command_test.cpp: panelhost panel as a user runs it: its exit
** statuses, its listing, the files it writes, and finding the simulator's
** Gauges folder from the cfg's place. */
#include "panel_fixture.h"

#include "child_process.h"

#include <gtest/gtest.h>

#include <windows.h>

static std::string out_dir(const char *name)
{
    return build_dir() + "/tests/host/panel/out_" + name;
}

static ProgramResult run_panel(const std::string &out, std::initializer_list<std::string> args)
{
    std::string line = quoted_command({build_dir() + "/panelhost.exe", "panel"});
    for (const std::string &a : args)
        line += " \"" + a + "\"";
    CreateDirectoryA(out.c_str(), nullptr);
    return run_child(line, out + ".log");
}

static bool file_exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(PanelCommand, AllWindowsWithPlaceholdersExitOneAndListWhy)
{
    std::string out = out_dir("two");
    ProgramResult r = run_panel(out, {cfg_file("two_windows.cfg"), "--all", "--gauges", build_dir(), "--out", out,
                                      "--scale", "2"});
    EXPECT_EQ(r.status, 1u) << r.output;
    for (const char *line : {
             "[Window00] Main Panel: 200 x 150 px, background window_background.bmp",
             "gauge01 qorvand!QOR.vand at 4,20 141x43 px (141.0 x 43.0 mm): drawn",
             "[Window01] Overhead: 300 x 200 px, no background",
             "gauge01 nothere!thing at 120,10 60x30 px (60.0 x 30.0 mm): placeholder: module nothere.gau not found",
             "two_windows.cfg:20: expected module!gauge, x, y[, w[, h]]",
             "two_windows.cfg:21: width is not a positive whole number: '0'",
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
    const Case cases[] = {
        {{cfg_file("no_such.cfg")}, "no_such.cfg: cannot be read"},
        {{cfg_file("no_window.cfg")}, "no_window.cfg: no [WindowNN] section"},
        {{cfg_file("all_drawn.cfg"), "--window", "3"}, "no [Window03] section"},
        {{cfg_file("all_drawn.cfg"), "--window", "0", "--all"}, "--window and --all exclude each other"},
        {{cfg_file("all_drawn.cfg"), "--scale", "0"}, "--scale wants a whole number from 1 to 16"},
        {{cfg_file("all_drawn.cfg"), "--frobnicate"}, "unknown option or missing value: --frobnicate"},
        {{}, "no cfg file"},
    };
    for (const Case &c : cases) {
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
    for (const std::string &d : {sim, sim + "/Gauges", sim + "/Aircraft", sim + "/Aircraft/Sample", panel})
        CreateDirectoryA(d.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((build_dir() + "/qorvand.gau").c_str(), (sim + "/Gauges/qorvand.gau").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((build_dir() + "/velkaro.gau").c_str(), (panel + "/velkaro.gau").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(cfg_file("all_drawn.cfg").c_str(), (panel + "/panel.cfg").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(cfg_file("window_background.bmp").c_str(), (panel + "/window_background.bmp").c_str(),
                          FALSE));
    ProgramResult r = run_panel(sim, {panel + "/panel.cfg", "--out", sim});
    EXPECT_EQ(r.status, 0u) << r.output;
    EXPECT_NE(r.output.find("gauge00 qorvand!QOR.vand at 10,10 141x43 px"), std::string::npos) << r.output;
    EXPECT_TRUE(file_exists(sim + "/panel_window00.png"));
}
