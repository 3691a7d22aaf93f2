/* published_panels_test.cpp: panel.cfg files in the style of published
** aircraft (cfg/published/), each previewed as a user would, in a
** simulator's folder tree, against its NAME.expect:
**
**     status N                the exit status of panelhost panel --all
**     says TEXT               a line of the output (whole, leading blanks kept)
**     never TEXT              text that appears in no line
**     pixel W X Y RRGGBB      window W's picture at (X, Y); "placeholder"
**                             for the outline's colour
*/
#include "panel_fixture.h"

#include "child_process.h"

#include "panel/window_picture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <windows.h>

static std::string sim_dir(void)
{
    return build_dir() + "/tests/host/panel/sim_published";
}

static std::string panel_dir(void)
{
    return sim_dir() + "/Aircraft/Sample Plane/Panel";
}

static void copy_file(const std::string &from, const std::string &to)
{
    ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from << " -> " << to;
}

/* The simulator's folder: Gauges with sub-folders, an XML gauge folder
** and a cabinet of a later simulator, and the aircraft's Panel folder
** holding the fixtures. */
static void make_simulator(void)
{
    const std::string sim = sim_dir(), gauges = sim + "/Gauges";
    for (const std::string &d : {sim, gauges, gauges + "/Vendor", gauges + "/Vendor/B767", gauges + "/Dash 8",
                                 gauges + "/b737_xml", sim + "/Aircraft", sim + "/Aircraft/Sample Plane", panel_dir()})
        CreateDirectoryA(d.c_str(), nullptr);
    copy_file(build_dir() + "/qorvand.gau", gauges + "/qorvand.gau");
    copy_file(build_dir() + "/velkaro.gau", gauges + "/velkaro.gau");
    copy_file(build_dir() + "/qorvand.gau", gauges + "/Vendor/B767/qorvand.gau");
    copy_file(build_dir() + "/velkaro.gau", gauges + "/Dash 8/velkaro.gau");
    std::ofstream(gauges + "/b737_xml/ADI.xml") << "<Gauge Name=\"ADI\"/>\n";
    std::ofstream(gauges + "/later.cab") << "MSCF";
    WIN32_FIND_DATAA found;
    std::string source = std::string(PANEL_CFG_DIR) + "/published/";
    HANDLE h = FindFirstFileA((source + "*").c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            copy_file(source + found.cFileName, panel_dir() + "/" + found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

/* The command, run from the simulator's folder with the cfg's path as a
** user there types it. */
static std::string full_path(const std::string &path)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? std::string(full, n) : path;
}

static ProgramResult preview(const std::string &name)
{
    std::string cfg = "Aircraft/Sample Plane/Panel/" + name + ".cfg";
    std::string line =
        quoted_command({full_path(build_dir() + "/panelhost.exe"), "panel", cfg, "--all", "--out", "out"});
    std::string log = full_path(sim_dir() + "/" + name + ".log");
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof before, before);
    SetCurrentDirectoryA(sim_dir().c_str());
    ProgramResult r = run_child(line, log);
    SetCurrentDirectoryA(before);
    return r;
}

/* The pictures of every window, drawn in this process as the command
** draws them (one update). */
static std::vector<RenderImage> pictures(const std::string &name)
{
    std::string path = panel_dir() + "/" + name + ".cfg";
    PanelCfg cfg = read_panel_cfg(path);
    PanelOptions options;
    options.gauge_dirs = default_gauge_dirs(path);
    PanelView view(cfg, {}, options);
    view.start();
    view.update();
    std::vector<RenderImage> out;
    for (const PanelWindowView &w : view.windows())
        out.push_back(view.picture(w));
    view.kill();
    return out;
}

TEST(PublishedPanels, EachPreviewsAsItsExpectationSays)
{
    make_simulator();
    for (const char *name : {"subfolders", "broken_lines", "off_window", "backgrounds"}) {
        SCOPED_TRACE(name);
        std::ifstream expect(std::string(PANEL_CFG_DIR) + "/published/" + name + ".expect");
        ASSERT_TRUE(expect.good());
        ProgramResult r = preview(name);
        std::vector<std::string> said = child_lines(r.output);
        std::vector<RenderImage> windows = pictures(name);
        for (std::string line; std::getline(expect, line);) {
            std::string word = line.substr(0, line.find(' ')),
                        rest = line.substr(std::min(line.size(), word.size() + 1));
            if (word == "status") {
                EXPECT_EQ(r.status, (DWORD)std::stoul(rest)) << r.output;
            } else if (word == "says") {
                EXPECT_NE(std::find(said.begin(), said.end(), rest), said.end()) << rest << "\n" << r.output;
            } else if (word == "never") {
                EXPECT_EQ(r.output.find(rest), std::string::npos) << rest << "\n" << r.output;
            } else if (word == "pixel") {
                std::istringstream f(rest);
                size_t window = 0;
                int x = 0, y = 0;
                std::string colour;
                f >> window >> x >> y >> colour;
                ASSERT_LT(window, windows.size()) << line;
                const RenderImage &img = windows[window];
                ASSERT_TRUE(x >= 0 && y >= 0 && x < img.width && y < img.height) << line;
                uint32_t want = colour == "placeholder" ? PLACEHOLDER_COLOR : (uint32_t)std::stoul(colour, nullptr, 16);
                EXPECT_EQ(img.pixels[(size_t)y * (size_t)img.width + (size_t)x], want) << line;
            } else {
                EXPECT_TRUE(word.empty() || word[0] == '#') << "unknown expectation: " << line;
            }
        }
    }
}
