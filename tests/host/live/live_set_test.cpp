/* live_set_test.cpp: --set of panelhost live: each runs once, after the
** module is loaded and before its first routine, and a reset does not run
** it again over what the user set since. */
#include "live/live_session.h"

#include "build_paths.h"
#include "script/command_line_set.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(LiveSet, SetsRunOnceBeforeTheFirstRoutine)
{
    std::ostringstream trace;
    LiveSession live{trace, ScriptOptions()};
    live.set_first_sets({parse_command_line_set("display_power=1"), parse_command_line_set("heading=0.5")});
    live.start(module_path("velkaro"));
    std::string text = trace.str();
    size_t power = text.find("set display_power = 1"), heading = text.find("set heading = 0.5");
    size_t query = text.find("query");
    ASSERT_NE(power, std::string::npos) << text;
    EXPECT_LT(power, heading) << text;
    EXPECT_LT(heading, query) << text;

    live.command("set display_power 0");
    live.reset();
    std::string after = trace.str().substr(text.size());
    EXPECT_EQ(after.find("set display_power = 1"), std::string::npos) << after;
    EXPECT_NE(live.vars()->describe(ScriptParser::token("display_power")).find("= 0"), std::string::npos)
        << live.vars()->describe(ScriptParser::token("display_power"));
}
