/* report_fixture.h: scripts with the render and engine commands, run in
** this process against the built gauges, and the files they write read
** back.
**
** ReportScript keeps one ScriptRun across several run() calls, so a test
** can look at the session between the parts of a scenario; its output
** directory is made fresh for each test.
*/
#ifndef REPORT_FIXTURE_H
#define REPORT_FIXTURE_H

#include "build_paths.h"
#include "report/report_commands.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

inline ScriptCommands all_script_commands(void)
{
    ScriptCommands commands = builtin_script_commands();
    add_report_commands(commands);
    return commands;
}

/* Parses text as file "test.txt"; throws ScriptError like a bad script. */
inline Script parse_script(const std::string &text)
{
    static const ScriptCommands commands = all_script_commands();
    ScriptParser parser(commands);
    return parser.parse_text("test.txt", text);
}

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/* A picture read back: 0x00RRGGBB pixels, top row first. */
struct PngPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};
/* Decodes PNG bytes; width 0 when they are not a PNG. */
PngPicture decode_png(const std::string &bytes);

class ReportScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        out = built_file(std::string("report_test_out/") + info->test_suite_name() + "." + info->name());
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        ScriptOptions options;
        options.search_dirs.push_back(built_file(""));
        options.output_dir = out;
        script_run = std::make_unique<ScriptRun>(trace, options);
    }

    /* Runs one more part of the scenario; a failing step throws. */
    void run(const std::string &text) { run_script(parse_script(text), *script_run); }
    /* Ends the run, as panelhost does when the script is done. */
    void end_run() { script_run.reset(); }
    GaugeSession &session() { return script_run->session(); }
    std::string file(const std::string &name) const { return out + "/" + name; }

    std::ostringstream trace;
    std::unique_ptr<ScriptRun> script_run;
    std::string out;
};

#endif
