/* live_session_test.cpp: the live window's parts that need no window,
** with the built gauges: the variables found from a gauge's records, the
** element under a point, cursor codes of click areas, the script lines
** of edits and nudges, reset, and a panel window's gauges on one
** store.  The window itself:
** live_window_test.sh. */
#include "live/live_cursor.h"
#include "live/live_panel.h"
#include "live/live_session.h"
#include "our_catalogues.h"

#include "build_paths.h"
#include "services/torque_units.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

// The tests drive the live classes directly, with script lines, clicks and updates in place of
// window messages, and then look at the trace, the variable store or the returned text.
// LiveFixture holds one session that has no module until start() is called. An edit or a nudge is
// first turned into a script line and then run by command(), so the tests cover the building of
// the line and its parsing together. What elements show is read after an update().
// LivePanelFixture does the same for a panel whose gauges share one store.
struct LiveFixture : ::testing::Test {
    // Declared before live because the session is constructed with it; members are built in this
    // order and destroyed in reverse.
    std::ostringstream trace;
    LiveSession live{trace, ScriptOptions()};

    // Kept apart from construction so that a test can also look at a session that has no module.
    void start(const char *module) { live.start(module_path(module)); }
    std::vector<std::string> names()
    {
        std::vector<std::string> list;
        for (const LiveVariable &v : live.variables())
            list.push_back(v.name);
        return list;
    }
    // Looks a variable up by name. The reference points into a static vector that the next call
    // replaces, so it holds only until then; a test that keeps one must not call variable() again
    // while using it.
    const LiveVariable &variable(const std::string &name)
    {
        static std::vector<LiveVariable> kept;
        kept = live.variables();
        for (const LiveVariable &v : kept)
            if (v.name == name)
                return v;
        // An unknown name throws, which fails the test at once with the name in the message.
        throw HostError("no variable " + name);
    }
};

/* ---------------------------------------------------------------------
** Variables from the records
*/
TEST_F(LiveFixture, TorqueStripReadsItsTwoBoundTorques)
{
    start("qorvand");
    // Comparing whole lists pins the order too and leaves no room for a third variable.
    EXPECT_EQ(names(), (std::vector<std::string>{"torque_1", "torque_2"}));
}

TEST_F(LiveFixture, HsiReadsElementSourcesThenBoundVariablesEachOnce)
{
    start("velkaro");
    std::vector<std::string> list = names();
    // A sample of the names, not the whole list.
    for (const char *wanted : {"heading", "display_power", "nav_ident", "gps_waypoint_ident", "selected_course",
                               "wind_direction", "gps_drives_nav", "nav_is_localizer"}) {
        EXPECT_NE(std::find(list.begin(), list.end(), wanted), list.end()) << wanted;
    }
    // A variable that is both read by an element and bound at install must not be listed twice.
    for (size_t k = 0; k < list.size(); k++)
        EXPECT_EQ(std::count(list.begin(), list.end(), list[k]), 1) << list[k];
    EXPECT_EQ(variable("nav_ident").kind, VarKind::Text);
    EXPECT_EQ(variable("to_from").kind, VarKind::Integer);
}

/* The list comes from the records and the install's bindings, not from
** the call log, which keeps only its last few thousand calls: it stays
** whole however long the gauge flies. */
TEST_F(LiveFixture, TheListIsWholeAfterThousandsOfUpdates)
{
    for (const char *module : {"qorvand", "velkaro"}) {
        SCOPED_TRACE(module);
        // Each module gets a session of its own, and the fixture's session is left unstarted.
        LiveSession flown{trace, ScriptOptions()};
        flown.start(module_path(module));
        std::vector<LiveVariable> first = flown.variables();
        // Two empty lists would compare equal below, so the first must hold something for the test
        // to mean anything.
        ASSERT_FALSE(first.empty());
        // By the update line the list test expects, velkaro makes 13 service calls an update,
        // which comes to 19500 calls here.
        for (int k = 0; k < 1500; k++)
            flown.update();
        EXPECT_EQ(flown.variables(), first);
        flown.finish();
    }
}

TEST_F(LiveFixture, NoModuleNoVariables)
{
    // Before start() the session answers with an empty list and a picture of width 0 and does not
    // throw.
    EXPECT_TRUE(live.variables().empty());
    EXPECT_EQ(live.picture().width, 0);
}

/* ---------------------------------------------------------------------
** Edits and nudges as script lines
*/
TEST_F(LiveFixture, EditsBecomeSetLinesThatStoreWhatWasTyped)
{
    start("velkaro");
    live.command(live_set_line(variable("heading"), "90.5"));
    EXPECT_EQ(live.vars()->get(variable("heading").token).d, 90.5);
    // The typed text is S"E\A # x. The quote, the backslash, the # and the blanks must pass
    // through the script line and its parser unchanged.
    live.command(live_set_line(variable("nav_ident"), "S\"E\\A # x"));
    EXPECT_STREQ(live.vars()->get(variable("nav_ident").token).s, "S\"E\\A # x");
    // Null is a value of its own for a text variable: the stored pointer becomes null, not an
    // empty string.
    live.command(live_null_line(variable("nav_ident")));
    EXPECT_EQ(live.vars()->get(variable("nav_ident").token).s, nullptr);
    live.command(live_set_line(variable("to_from"), "2"));
    EXPECT_EQ(live.vars()->get(variable("to_from").token).i, 2);
    // The trace gives the value with its unit, in the same form live_variable_line returns.
    EXPECT_NE(trace.str().find("set heading = 90.5 (degrees)\n"), std::string::npos) << trace.str();
    EXPECT_EQ(live_variable_line(*live.vars(), variable("heading")), "heading = 90.5 (degrees)");
}

TEST_F(LiveFixture, BadEditsSayWhyAndChangeNothing)
{
    start("velkaro");
    struct Row {
        const char *var, *typed, *says;
    } rows[] = {
        /* variable   typed   message */
        {"heading", "abc", "bad number 'abc'" },
        {"heading", "",    "bad number ''"    },
        {"heading", "95%", "bad number '95%'" }, /* percent is for the raw torques */
        {"to_from", "1.5", "bad integer '1.5'"},
    };
    for (const Row &row : rows) {
        try {
            // Either the building of the line or its running may throw; the test asks only that
            // one of them does, with exactly this message.
            live.command(live_set_line(variable(row.var), row.typed));
            ADD_FAILURE() << row.var << " " << row.typed << ": no error";
        } catch (const HostError &e) {
            EXPECT_EQ(std::string(e.what()), row.says) << row.var << " " << row.typed;
        }
    }
    // Three of the rows tried to change heading, and it still has its starting value.
    EXPECT_EQ(live.vars()->get(variable("heading").token).d, 0.0);
}

TEST_F(LiveFixture, TorquesAreEditedAndNudgedInWholePercent)
{
    start("qorvand");
    // This reference stays good because the test makes no further call to variable().
    const LiveVariable &torque = variable("torque_1");
    // The store keeps the raw value, not the percentage. One percent is 163.84 raw, so 95% is
    // stored as 15564.8, and the nudge below brings it to 96 x 163.84 = 15728.64.
    live.command(live_set_line(torque, "95%"));
    EXPECT_EQ(torque_percent_of_raw(live.vars()->get(torque.token).d), 95.0);
    live.command(live_nudge_line(*live.vars(), torque, 1));
    EXPECT_EQ(torque_percent_of_raw(live.vars()->get(torque.token).d), 96.0);
    EXPECT_EQ(live_variable_value(*live.vars(), torque), "96%");
    // live_nudge_line only builds the text. This line is not run, so the value is still 96 percent
    // in the check after it.
    EXPECT_EQ(live_nudge_line(*live.vars(), torque, -10), "set torque_1 percent 86");
    EXPECT_EQ(live_variable_line(*live.vars(), torque), "torque_1 = 15728.64 (raw, 96 percent)");
}

TEST_F(LiveFixture, NudgesMoveNumbersByWholeStepsAndLeaveTextsAlone)
{
    start("velkaro");
    // From 0 a nudge of -1 gives -1 and not 359: a nudge does not wrap an angle.
    live.command(live_nudge_line(*live.vars(), variable("heading"), -1));
    EXPECT_EQ(live.vars()->get(variable("heading").token).d, -1.0);
    live.command(live_nudge_line(*live.vars(), variable("to_from"), 10));
    EXPECT_EQ(live.vars()->get(variable("to_from").token).i, 10);
    // A text has no step to move by, and the empty line says so.
    EXPECT_EQ(live_nudge_line(*live.vars(), variable("nav_ident"), 1), "");
}

/* ---------------------------------------------------------------------
** Clicks, cursors, the element under a point
*/
TEST_F(LiveFixture, ClickAreasGiveTheirCursorsAndTheGapNone)
{
    start("qorvand");
    // The areas follow from their boxes: the left half spans x 5 to 26, the right half 28 to 49,
    // ARM 59 to 91 and ON 97 to 129. So x 27 lies in neither half, and 135,40 is outside them all.
    struct Row {
        int x, y;
        int32_t code;
        LPCSTR cursor;
    } rows[] = {
        /* x   y  code  system cursor */
        {39,  20, 1,  IDC_UPARROW}, /* right half of the readout: raise */
        {10,  20, 2,  IDC_SIZENS }, /* left half: lower */
        {27,  20, -1, IDC_ARROW  }, /* the column between the halves */
        {75,  20, 5,  IDC_HAND   }, /* ARM */
        {113, 20, 5,  IDC_HAND   }, /* ON */
        {135, 40, -1, IDC_ARROW  },
    };
    for (const Row &row : rows) {
        EXPECT_EQ(live.cursor_at(row.x, row.y), row.code) << row.x << "," << row.y;
        // The system cursors are integer resource ids in pointer form, so the pointers are
        // compared; reading them as strings would be invalid.
        EXPECT_EQ(live_system_cursor(live.cursor_at(row.x, row.y)), row.cursor) << row.x << "," << row.y;
    }
    EXPECT_EQ(live_system_cursor(99), IDC_HAND); /* a code of no row: still a click area */
}

TEST_F(LiveFixture, ClickRaisesTheTargetAsTheScriptCommandDoes)
{
    start("qorvand");
    live.command("click 39 20");
    // The click changes the target, and the update brings the new value into the element's text,
    // here from 95 to 96, padded to three characters.
    live.update();
    EXPECT_NE(trace.str().find("click 39,20: area 2 (28,5 22x30, cursor 1), handler returned 1\n"), std::string::npos);
    EXPECT_STREQ(live.run().session().elements().element(2)->state.text, " 96");
}

TEST_F(LiveFixture, ProbeNamesTheTopmostDrawnElementAndTheHiddenOnes)
{
    start("qorvand");
    // The probe reports what was drawn, so the elements need an update first.
    live.update();
    // The point lies inside the readout's box, which starts at 5,5 and is 45x30, and also on the
    // background. The readout is drawn on top and is the one named.
    EXPECT_EQ(live.probe(16, 10), "element at 16,10: element 2 string target_readout: text \" 95\", value 95, shown "
                                  "(image_flags 0x6)");
    // Comparing the position with 0 asks that the answer begins with this text and leaves the
    // flags after it open.
    EXPECT_EQ(live.probe(1, 1).find("element at 1,1: element 1 static image panel_background: shown"), 0u)
        << live.probe(1, 1);
}

TEST_F(LiveFixture, ProbeListsHiddenElementsApart)
{
    start("velkaro");
    live.update(); /* display power 0: the pointers and readouts are hidden */
    // Hidden elements under the point are named in a part of their own, so they are not mistaken
    // for what is seen there.
    std::string text = live.probe(118, 60);
    EXPECT_NE(text.find("hidden here: element"), std::string::npos) << text;
    EXPECT_NE(text.find(", hidden (image_flags 0x4"), std::string::npos) << text;
}

/* Each kind is found where it is drawn and says what it shows: a
** sprite its two shifts and its turn, a slider its shift, a needle its
** value, a string its text and value. */
TEST_F(LiveFixture, ProbeSaysWhatEachKindShows)
{
    start("velkaro");
    live.update();
    // Element 1 is the background, and its image gives the area to scan.
    const HostBitmap *background = live.run().session().elements().element(1)->state.images[0];
    std::string seen;
    // Every second pixel in both directions is probed and the answers are gathered in one text, so
    // the forms below need no coordinates of their own.
    for (int y = 0; y < background->height; y += 2)
        for (int x = 0; x < background->width; x += 2)
            seen += live.probe(x, y) + "\n";
    /* N: a number; F: shown or hidden and the flags. */
    static const char *const forms[] = {
        "sprite compass_rose: shift_x N, shift_y N, turn N, F",
        "slider glideslope_pointer: shift_y N, F",
        "needle heading_bug: value N, F",
        "string heading_readout: text \"[^\"]*\", value N, F",
    };
    // Taken by value, because the form is turned into a regular expression in place.
    for (std::string form : forms) {
        // Each N becomes a number pattern. The pattern holds no capital N itself, so the loop ends
        // when the form's own are used up.
        for (size_t at; (at = form.find('N')) != std::string::npos;)
            form.replace(at, 1, "-?[0-9.e+]+");
        // Each form has one capital F, so a single replacement is enough. The bracket is escaped
        // because it stands for itself in the output.
        form.replace(form.find('F'), 1, "(shown|hidden) \\(image_flags");
        EXPECT_TRUE(std::regex_search(seen, std::regex(form))) << form;
    }
}

/* ---------------------------------------------------------------------
** Reset and the end
*/
TEST_F(LiveFixture, ResetKillsAndInstallsAgainAndFinishKills)
{
    start("qorvand");
    // The target is raised to 96 first; otherwise " 95" after the reset would prove nothing.
    live.command("click 39 20");
    live.update();
    live.reset();
    live.update();
    EXPECT_STREQ(live.run().session().elements().element(2)->state.text, " 95");
    // The two lines must be adjacent: the old run is killed before the new install begins.
    EXPECT_NE(trace.str().find("kill\ninstall (install_arg"), std::string::npos) << trace.str();
    live.finish();
    EXPECT_FALSE(live.flying());
    live.finish(); /* a second time: nothing to kill */
}

/* ---------------------------------------------------------------------
** A panel window: both gauges on one store, clicks in window pixels
*/
struct LivePanelFixture : ::testing::Test {
    std::ostringstream trace;
    // Built in SetUp and not as a plain member, because the panel needs the configuration file to
    // exist first.
    std::unique_ptr<LivePanel> panel;

    void SetUp() override
    {
        std::string cfg = built_file("live_test_panel.cfg");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the panel reads it. The first gauge sits at 10,10, which is the offset
        // the click tests add. The third names a module that cannot be found, to show that the
        // other two still fly.
        std::ofstream(cfg, std::ios::binary) << "[Window00]\n"
                                                "size_mm=400\n"
                                                "gauge00=qorvand!QOR.vand, 10, 10, 141, 43\n"
                                                "gauge01=velkaro!velkaro, 170, 10, 238, 239\n"
                                                "gauge02=missing!nothing, 10, 80, 100, 50\n";
        panel = std::make_unique<LivePanel>(trace, cfg, -1, std::vector<std::string>{built_file("")}, ScriptOptions());
        panel->start();
        panel->update(); /* the gauges' first pictures, which map window pixels to theirs */
    }
};

TEST_F(LivePanelFixture, ClickGoesToTheGaugeUnderItAtItsOwnPixel)
{
    // Window pixel 49,30 less the gauge's corner 10,10 is its own pixel 39,20, the raising half of
    // the readout.
    panel->click(10 + 39, 10 + 20);
    panel->update();
    EXPECT_NE(trace.str().find("click 49,30: gauge00 qorvand!QOR.vand at 39,20: area 2 (28,5 22x30, cursor 1), "
                               "handler returned 1\n"),
              std::string::npos)
        << trace.str();
    EXPECT_EQ(panel->cursor_at(49, 30), 1);
    // The window's margin belongs to no gauge, so it has no cursor code, and the click below is
    // only noted in the trace.
    EXPECT_EQ(panel->cursor_at(5, 5), -1);
    panel->click(5, 5);
    EXPECT_NE(trace.str().find("click 5,5: no gauge there\n"), std::string::npos);
    EXPECT_EQ(panel->probe(10 + 16, 10 + 10)
                  .find("element at 26,20: qorvand!QOR.vand pixel 16,10, element 2 string "
                        "target_readout: text \" 96\""),
              0u);
    // The gauge that could not be loaded is reported, not passed over in silence.
    EXPECT_NE(trace.str().find("gauge02 missing!nothing: not shown: "), std::string::npos) << trace.str();
}

TEST_F(LivePanelFixture, VariablesOfEveryShownGaugeOnOneStore)
{
    std::vector<LiveVariable> vars = panel->variables();
    ASSERT_GE(vars.size(), 3u);
    // The first gauge's variables come first, and the nudge at the end relies on that by using
    // vars[0].
    EXPECT_EQ(vars[0].name, "torque_1");
    EXPECT_EQ(vars[1].name, "torque_2");
    const LiveVariable *power = nullptr;
    for (const LiveVariable &v : vars)
        if (v.name == "display_power")
            power = &v;
    ASSERT_NE(power, nullptr);
    // A copy of the picture from before the edit, to compare with the one after it.
    RenderImage before = panel->picture();
    panel->set_variable(*power, "1");
    panel->update();
    EXPECT_NE(panel->picture().pixels, before.pixels);
    // torque_1 has not been set, so five steps up from 0 give 5 percent.
    panel->nudge(vars[0], 5);
    EXPECT_EQ(torque_percent_of_raw(panel->vars()->get(vars[0].token).d), 5.0);
}

TEST_F(LivePanelFixture, EngineAnswersTheHoldOfThePanelsTorqueGauge)
{
    // The engine is started and its throttle set before the hold is switched on, so the hold has a
    // running torque to work against.
    panel->engine("on");
    panel->engine("throttle 60");
    panel->click(10 + 113, 10 + 20); /* ON: hold at once */
    for (int k = 0; k < 400; k++)
        panel->update();
    /* 66 percent torque against the target 95: the hold raises, and the engine's lever follows. */
    EXPECT_NE(trace.str().find(": gauge00 qorvand!QOR.vand: key event 65598 (0x1003E) value 0\n"), std::string::npos)
        << trace.str().substr(0, 3000);
    // One key event moves the throttle from 60 to 62. Asking for more than 62 at the end means
    // that further events must have been answered too.
    EXPECT_NE(trace.str().find(": engine throttle 62 percent after 65598\n"), std::string::npos);
    EXPECT_GT(panel->engine_throttle(), 62.0);
}

TEST_F(LivePanelFixture, ScenarioFliesThePanelWithGaugeLines)
{
    std::string path = built_file("live_test_panel_script.txt");
    // Written and closed within this statement, so the script is complete when it is parsed.
    std::ofstream(path, std::ios::binary) << "set torque_1 percent 60\n"
                                             "gauge qorvand!QOR.vand\n"
                                             "click 39 20\n"
                                             "gauge\n"
                                             "update 2\n";
    // The whole script is parsed before any of it is played. The click in it raises the target as
    // the direct one does, which the readout's " 96" in the trace confirms.
    panel->play(panel->parse_script(path));
    EXPECT_NE(trace.str().find("live: " + path + " done"), std::string::npos) << trace.str();
    EXPECT_NE(trace.str().find("target_readout: text \" 96\""), std::string::npos) << trace.str();
}
