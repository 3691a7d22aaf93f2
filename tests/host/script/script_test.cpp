/* script_test.cpp: scenario scripts: what a faulty script is told, that
** nothing of it runs, and what a good one prints and writes. */
#include "build_paths.h"
#include "fixture_paths.h"
#include "our_catalogues.h"
#include "panelhost_child.h"
#include "report/report_commands.h"
#include "script/script.h"
#include "services/panel_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <windows.h>

// Throws when any line is faulty, with a message that starts with the name "test.txt" the tests
// below look for. The report's commands are added so that a script may use them beside the
// built-in ones.
static Script parse(const std::string &text)
{
    ScriptCommands commands = builtin_script_commands();
    add_report_commands(commands);
    ScriptParser parser(commands);
    return parser.parse_text("test.txt", text);
}

// The expected text is searched for inside the message, so a row may stop early, as the one ending
// in "(text, value" does.
struct ScriptErrorRow {
    const char *text;
    const char *says;
};

static const ScriptErrorRow script_error_rows[] = {
    /* script                                       message */
    {"module qorvand.gau\ninstall\nfrobnicate 3\n", "test.txt:3: unknown command 'frobnicate'"                             },
    {"set torque_3 5",                              "test.txt:1: unknown variable 'torque_3'"                              },
    {"\n\nset torque_1 12x",                        "test.txt:3: bad number '12x'"                                         },
    {"set to_from 1.5",                             "test.txt:1: bad integer '1.5'"                                        },
    {"set torque_1 percent",                        "test.txt:1: missing value after 'percent'"                            },
    {"set torque_1 percent 4o",                     "test.txt:1: bad number '4o'"                                          },
    {"set 0 5",                                     "test.txt:1: token 0 names no variable"                                },
    {"update x",                                    "test.txt:1: bad integer 'x'"                                          },
    {"update 0",                                    "test.txt:1: update count must be 1 or more"                           },
    {"click 5",                                     "test.txt:1: missing argument to 'click'"                              },
    {"install 1 2",                                 "test.txt:1: too many arguments to 'install'"                          },
    {"csv out.csv 2.colour",                        "test.txt:1: unknown element field 'colour' in '2.colour' (text, value"},
    {"csv out.csv needle.text",                     "test.txt:1: unknown element 'needle'"                                 },
    {"name 2 x\ncsv out.csv x.text y.text",         "test.txt:2: unknown element 'y'"                                      },
    {"echo \"open",                                 "test.txt:1: unterminated quoted text"                                 },
    {"trace loud",                                  "test.txt:1: trace takes changes, all or quiet"                        },
    {"\"update\"",                                  "test.txt:1: unknown command 'update'"                                 },
};

// A script that is wrongly accepted gives an empty message, in which no expected text is found, so
// the row fails.
TEST(Script, ErrorsNameFileAndLine)
{
    for (const ScriptErrorRow &row : script_error_rows) {
        SCOPED_TRACE(row.text);
        std::string message = host_error_of([&] { parse(row.text); });
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
    }
}

/* Scripts that are not what they should be: garbage, a file cut short,
** numbers beyond their type.  Each gets a message naming its line. */
static std::string garbage_bytes(size_t n)
{
    // A linear congruential generator with a fixed seed, so each run of the test gets the same
    // bytes and a failure can be repeated. The unsigned state wraps at 32 bits by design.
    std::string bytes;
    uint32_t state = 12345;
    for (size_t k = 0; k < n; k++) {
        state = state * 1103515245u + 12345u;
        // The top eight bits are taken because the low bits of such a generator repeat after short
        // periods. The first state is 3554416254, which gives the byte 0xD3.
        bytes += (char)(state >> 24);
    }
    return bytes;
}

// The script is a std::string and not a char pointer because it may hold a NUL, and some rows
// build theirs at run time.
struct RobustnessRow {
    const char *what;
    std::string text;
    const char *says;
};

TEST(Script, GarbageCutShortAndHugeNumbers)
{
    // The row with a NUL gives its length, since a plain literal would end at that byte. "\xFE"
    // and "bin" are separate literals because a hex escape would take the b as one more digit.
    // Rows whose text lacks a final newline stand for a file cut short, and the message may then
    // add that hint. Hex may fill all 32 bits, so 0xFFFFFFFF is taken further down while
    // 0x1FFFFFFFF is refused here. The long line counts "echo " too: 5 + 100000 = 100005
    // characters.
    const RobustnessRow rows[] = {
        /* what                  script                                              message */
        {"binary bytes",
         "update\n\x01\x02\xFF\xFE"
         "bin",                                                                                                                 "test.txt:2: control byte \\x01 at column 1 (a script is text)"},
        {"NUL inside a line",                                          std::string("set torque_1 5\0\nupdate\n",                21),
         "test.txt:1: control byte \\x00 at column 15"},
        {"random bytes",                                                            "install\n" + garbage_bytes(3000),                                                                                                      "test.txt:2: "                                                                        },
        {"very long line",                                                            "echo " + std::string(100000,                                                                                                    'a') + "\n",
         "test.txt:1: line is 100005 characters long (at most 16384)"},
        {"long unknown word", std::string(5000,                                                        'z') + "\n",
         "test.txt:1: unknown command 'zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...' (5000 characters)"},
        {"high bytes in a word",                                                 "\xC4\xD6 1\n",                         "test.txt:1: unknown command '\\xC4\\xD6'"                                                                                       },
        {"cut in a word","module qorvand.gau\ninstall\nset torque_1 perc",
         "test.txt:3: bad number 'perc' (the file ends inside this line: was it cut short?)"},
        {"cut in an exponent",               "set torque_1 1.5e+",                                   "test.txt:1: bad number '1.5e+' (the file ends"                                                                                                                                       },
        {"cut in a hex number",                          "set to_from 0x","test.txt:1: bad integer '0x'"},
        {"cut in a quote",                   "echo \"half",                                             "test.txt:1: unterminated quoted text (the file ends"                                                                                                                                                                                    },
        {"cut before an argument",                             "click 75",
         "test.txt:1: missing argument to 'click' (usage: click X Y) (the file ends"},
        {"double too large",                      "set torque_1 1e400\n",                                           "test.txt:1: number '1e400' is beyond the range of a double"                                                                                                                                                                                                                                            },
        {"negative too large",                 "set torque_1 percent -1e400\n",
         "test.txt:1: number '-1e400' is beyond the range of a double"},
        {"double too small",             "set heading 1e-400\n",
         "test.txt:1: number '1e-400' is too small for a double (it reads as 0)"                                                                                                                                                                                                                                                                                                                                   },
        {"int too large",                          "set to_from 99999999999999999999\n",
         "test.txt:1: integer '99999999999999999999' does not fit in 32 bits (-2147483648 to 2147483647)"},
        {"int past INT32_MAX","set to_from 2147483648\n",                      "test.txt:1: integer '2147483648' does not fit in 32 bits"                                                                                                                                                                                                                                                                                                          },
        {"int below INT32_MIN",                                    "set to_from -2147483649\n",
         "test.txt:1: integer '-2147483649' does not fit in 32 bits"},
        {"hex overflow","set to_from 0x1FFFFFFFF\n",
         "test.txt:1: integer '0x1FFFFFFFF' does not fit in 32 bits (hex up to 0xFFFFFFFF)"                                                                                                                                                                                                                                                                                                                                                         },
        {"hex beyond 64 bits",                                    "install 0xFFFFFFFFFFFFFFFFFFFF\n",
         "test.txt:1: integer '0xFFFFFFFFFFFFFFFFFFFF' does not fit in 32 bits"},
        {"huge update count","update 99999999999\n",                                                "test.txt:1: integer '99999999999' does not fit in 32 bits"                                                                                                                                                                                                                                                                                                                                                                     },
        {"huge token",                                                "set 0x100000000 1\n","test.txt:1: bad variable token '0x100000000'"},
        {"huge element number","csv x.csv 99999999999999999999.text\n",
         "test.txt:1: bad element number '99999999999999999999'"                                                                                                                                                                                                                                                                                                                                                                             },
    };
    for (const RobustnessRow &row : rows) {
        SCOPED_TRACE(row.what);
        std::string message = host_error_of([&] { parse(row.text); });
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
        // Bytes of the script must come back escaped, as \xC4 does, so that a message can go to a
        // terminal or a log whatever the file held. A newline is allowed because it parts the
        // messages of several faulty lines.
        for (char c : message)
            EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "the message itself is plain text: " << message;
    }
}

TEST(Script, ManyFaultyLinesAreCounted)
{
    // The listing stops after 20 faults and the rest are summed up: 500 - 20 = 480.
    std::string text;
    for (int k = 0; k < 500; k++)
        text += "bogus\n";
    std::string message = host_error_of([&] { parse(text); });
    EXPECT_NE(message.find("test.txt:20: unknown command 'bogus'\ntest.txt: 480 more faulty lines"), std::string::npos)
        << message.substr(0, 2000);
    EXPECT_EQ(message.find("test.txt:21:"), std::string::npos);
}

TEST(Script, EveryFaultyLineIsListed)
{
    std::string message = host_error_of([] { parse("update\nbogus\nupdate\nset nothing 1\n"); });
    EXPECT_EQ(message, "test.txt:2: unknown command 'bogus'\ntest.txt:4: unknown variable 'nothing'");
}

/* ---------------------------------------------------------------------
** In-process runs
*/
static std::string run_text(const std::string &text, const std::string &out_dir = "")
{
    // The whole text is parsed before a run exists, so a faulty script throws here with no step
    // done and no output file opened.
    Script script = parse(text);
    // Declared before the run, which writes into it, so that it is destroyed after the run.
    std::ostringstream trace;
    ScriptOptions options;
    // The gauges are looked up in the build's output directory, so a script can name a module by
    // its bare file name.
    options.search_dirs.push_back(built_file(""));
    options.output_dir = out_dir;
    ScriptRun run(trace, options);
    run_script(script, run);
    // The text is copied while the run still exists; anything the run writes as it ends is not in
    // the result. Files the run holds open are closed by the time the caller goes on.
    return trace.str();
}

static bool has_line(const std::string &trace, const std::string &line)
{
    // The newline put in front lets the first line match like the others, and the one behind makes
    // it a whole-line match: "returned 1" does not match "returned 10". A last line without its
    // newline is not found.
    return ("\n" + trace).find("\n" + line + "\n") != std::string::npos;
}

TEST(Script, ValuesAtTheEdgesOfTheirTypesAreTaken)
{
    // The smallest and largest doubles, the special values and both ends of a 32-bit integer, all
    // just inside the limits whose far side is refused above. The integer rows end with a hex
    // value that fills all 32 bits and is stored as -1.
    std::string trace = run_text("module qorvand.gau\n"
                                 "set torque_1 4.9e-324\n"
                                 "set torque_1 -1.7976931348623157e308\n"
                                 "set torque_1 nan\n"
                                 "set torque_2 -inf\n"
                                 "set to_from 2147483647\n"
                                 "set to_from -2147483648\n"
                                 "set to_from 0xFFFFFFFF\n");
    // Cutting after the first newline drops the module's own line. 4.9e-324 is printed as 5e-324,
    // the shortest text that reads back as the same double, and its percentage is too small for a
    // double and becomes 0. The large value shows that the percentage is found by dividing first:
    // multiplying it by 100 would overflow to infinity.
    EXPECT_EQ(trace.substr(trace.find('\n') + 1), "set torque_1 = 5e-324 (raw, 0 percent)\n"
                                                  "set torque_1 = -1.7976931348623157e+308 (raw, "
                                                  "-1.0972248137587376e+306 percent)\n"
                                                  "set torque_1 = nan (raw, nan percent)\n"
                                                  "set torque_2 = -inf (raw, -inf percent)\n"
                                                  "set to_from = int 2147483647\n"
                                                  "set to_from = int -2147483648\n"
                                                  "set to_from = int -1\n");
}

TEST(Script, TorqueRunTrace)
{
    // One session in which each step builds on the last: the click at 75,21 arms the gauge, and
    // the torque is raised past the target of 95 only afterwards in steps of 40 and 60 percent of
    // full scale. Updates are numbered through the whole run, so `update 2` gives 1 and 2 and the
    // two later ones are 3 and 4.
    std::string trace = run_text("module qorvand.gau\n"
                                 "name 3 arm\n"
                                 "install\n"
                                 "initialize\n"
                                 "set torque_1 percent 40\n"
                                 "click 75 21   # ARM\n"
                                 "update 2\n"
                                 "set torque_1 percent 60\n"
                                 "update\n"
                                 "click 27 20\n"
                                 "click 39 20\n"
                                 "update\n"
                                 "show\n");
    // Raw full scale is 16384, so 40 percent is 0.4 x 16384 = 6553.6.
    EXPECT_TRUE(has_line(trace, "set torque_1 = 6553.6 (raw, 40 percent)")) << trace;
    // The area runs from x 59 to 91 and from y 8 to 34, so 75,21 lies inside it.
    EXPECT_TRUE(has_line(trace, "click 75,21: area 4 (59,8 33x27, cursor 5), handler returned 1")) << trace;
    EXPECT_TRUE(has_line(trace, "update 1: 2 target_readout: text \" 95\", value 95, shown")) << trace;
    // The name given to element 3 before the install is used in the trace lines from then on.
    EXPECT_TRUE(has_line(trace, "update 1: 3 arm: value 1, shown")) << trace;
    EXPECT_FALSE(has_line(trace, "update 2: 3 arm: value 1")) << "unchanged: not repeated\n" << trace;
    // The key event comes in the first update after the torque was set to 60 percent, and its line
    // belongs to that update.
    EXPECT_TRUE(has_line(trace, "update 3: key event 65598 (0x1003E) value 0")) << trace;
    EXPECT_TRUE(has_line(trace, "click 27,20: no click area")) << trace;
    // The click at 27,20 met no area, so the step from 95 to 96 is the work of the click at 39,20
    // alone.
    EXPECT_TRUE(has_line(trace, "update 4: 2 target_readout: text \" 96\", value 96")) << trace;
    EXPECT_TRUE(has_line(trace, "  3 arm (icon, image_flags 0x7), value 1, shown")) << trace;
}

TEST(Script, ValueForms)
{
    // The same variable is set in several ways to show what decides the type. A leading zero does
    // not mean octal: 010 is ten. The word `double` overrides an integer variable's own type, so
    // the trace drops "int". Quotes make null a text, and without them it is no text at all. A
    // variable may also be given by its token, in hex or decimal.
    std::string trace = run_text("module qorvand.gau\n"
                                 "set to_from 010\n"
                                 "set to_from 0x10\n"
                                 "set to_from double 1\n"
                                 "set nav_ident \"two words\"\n"
                                 "set nav_ident \"null\"\n"
                                 "set nav_ident null\n"
                                 "set 0x88 percent 50\n"
                                 "set 171 -1.5e3\n"
                                 "set nav_signal int -2\n");
    // Half of 16384 is 8192, and -1500 / 163.84 is -9.1552734375 percent.
    EXPECT_EQ(trace.substr(trace.find('\n') + 1), "set to_from = int 10\n"
                                                  "set to_from = int 16\n"
                                                  "set to_from = 1\n"
                                                  "set nav_ident = \"two words\"\n"
                                                  "set nav_ident = \"null\"\n"
                                                  "set nav_ident = null\n"
                                                  "set torque_1 = 8192 (raw, 50 percent)\n"
                                                  "set torque_2 = -1500 (raw, -9.1552734375 percent)\n"
                                                  "set nav_signal = int -2\n");
}

/* set with the variable's unit: said, converted, warned about, refused. */
struct SetUnitRow {
    // For an accepted line, says is the whole trace line; for a refused one it is a part of the
    // error, without the file name and line number.
    const char *line;
    const char *says;         /* the trace line, or the error */
    const char *warning = ""; /* the warning after the trace line */
};

// clang-format off
static const SetUnitRow set_unit_rows[] = {
    /* accepted as given */
    {"set heading 90",                    "set heading = 90 (degrees)"},
    {"set heading 90 deg",                "set heading = 90 (degrees)"},
    {"set heading 90 degrees",            "set heading = 90 (degrees)"},
    {"set torque_1 95",                   "set torque_1 = 95 (raw, 0.579833984375 percent)"},
    {"set to_from 2",                     "set to_from = int 2"},
    {"set gps_cross_track -50",           "set gps_cross_track = -50 (metres)"},
    /* converted */
    {"set torque_1 95 %",                 "set torque_1 = 15564.8 (raw, 95 percent)"},
    {"set torque_1 95 percent",           "set torque_1 = 15564.8 (raw, 95 percent)"},
    {"set gps_bearing 45 deg",            "set gps_bearing = 0.7853981633974483 (radians, from 45 deg)"},
    {"set heading 3.141592653589793 rad", "set heading = 180 (degrees, from 3.141592653589793 rad)"},
    {"set gps_distance 2 nm",             "set gps_distance = 3704 (metres, from 2 nm)"},
    {"set dme_distance 926 m",            "set dme_distance = 0.5 (nautical miles, from 926 m)"},
    {"set gps_ground_speed 36 kt",        "set gps_ground_speed = 18.52 (metres per second, from 36 kt)"},
    {"set dme_ground_speed 18.52 m/s",    "set dme_ground_speed = 36 (knots, from 18.52 m/s)"},
    /* warned */
    {"set gps_bearing 45",                "set gps_bearing = 45 (radians)",
     "45 radians is more than seven turns; for degrees write `set gps_bearing 45 deg`"},
    {"set gps_desired_track 7",           "set gps_desired_track = 7 (radians)",
     "7 radians is more than one turn; for degrees write `set gps_desired_track 7 deg`"},
    {"set torque_2 250 %",                "set torque_2 = 40960 (raw, 250 percent)",
     "raw 40960 is 250 percent, more than twice full scale"},
    {"set dme_distance -1",               "set dme_distance = -1 (nautical miles)", "-1 nm is a negative distance"},
    {"set heading 1000",                  "set heading = 1000 (degrees)", "1000 degrees is more than two turns"},
    /* refused */
    {"set heading 90 kt",                 "'kt' is not a unit heading takes (it reads degrees; give deg, degrees, rad, radians)"},
    {"set torque_1 95 deg",               "'deg' is not a unit torque_1 takes (it reads torque_raw; give raw, %, percent)"},
    {"set gps_bearing percent 5",         "'percent' is not a unit gps_bearing takes"},
    {"set nav_signal 1 deg",              "nav_signal has no unit, so it takes no unit word after its value (not 'deg')"},
    {"set to_from 1 deg",                 "to_from is an integer: it takes no unit word (not 'deg')"},
    {"set nav_ident SEA deg",             "nav_ident is a text: it takes no unit word"},
    {"set heading 9o deg",                "bad number '9o'"},
};
// clang-format on

TEST(Script, SetWithUnits)
{
    // A unit word changes the number that is stored, not just its label. 95 percent is 0.95 x
    // 16384 = 15564.8, while a bare 95 stays raw and is 95 / 163.84 = 0.58 percent. Two nautical
    // miles are 2 x 1852 = 3704 metres, and 36 knots are 36 x 1852 / 3600 = 18.52 metres per
    // second. The warnings go by the stored value: 45 radians are 45 / 6.283 = 7.2 turns, 7
    // radians 1.1 turns.
    for (const SetUnitRow &row : set_unit_rows) {
        SCOPED_TRACE(row.line);
        std::string text = std::string("module qorvand.gau\n") + row.line + "\n";
        // Parsing alone tells the refused rows from the others. A row that ends up on the wrong
        // side still fails, because its text matches neither an error nor a trace of the other
        // kind.
        std::string error = host_error_of([&] { parse(text); });
        if (!error.empty()) {
            EXPECT_NE(error.find(std::string("test.txt:2: ") + row.says), std::string::npos) << error;
            continue;
        }
        std::string trace = run_text(text);
        // A row without a warning adds nothing here, and since the trace is compared whole, a
        // warning it did not expect fails it.
        std::string warning = *row.warning ? std::string("warning: ") + row.warning + "\n" : "";
        EXPECT_EQ(trace.substr(trace.find('\n') + 1), row.says + std::string("\n") + warning);
    }
}

TEST(Script, CsvOfEachUpdate)
{
    std::string dir = fixture_file("");
    // The columns mix a raw variable, the same one in percent, an element by name, an element by
    // number and the key events. The click comes before the first update, so its key is written in
    // that update's row. After `csv off` the last update still runs but writes no row.
    run_text("module qorvand.gau\ninstall\n"
             "csv script_test.csv update torque_1 torque_1:percent target_readout.text 3.value key\n"
             "click 113 21\nset torque_1 percent 97\nupdate 2\nset torque_1 percent 95.5\nupdate\ncsv off\nupdate\n",
             dir);
    // Opened only after run_text has returned, when the run that wrote the file is gone. If the
    // file were missing, the text would stay empty and the comparison fail.
    std::ifstream in(dir + "/script_test.csv");
    std::stringstream csv;
    csv << in.rdbuf();
    // The raw column is the percentage of 16384: 0.97 x 16384 = 15892.48 and 0.955 x 16384 =
    // 15646.72. The readout keeps its leading blank, and a row without a key event ends with an
    // empty field.
    EXPECT_EQ(csv.str(), "update,torque_1,torque_1:percent,target_readout.text,3.value,key\n"
                         "1,15892.48,97, 95,0,65602\n"
                         "2,15892.48,97, 95,0,\n"
                         "3,15646.72,95.5, 95,0,\n");
}

TEST(Script, RuntimeFailureNamesTheLine)
{
    // Parsing does not look for the module, so a missing one fails when its step runs and the step
    // before it has already been done.
    std::string message = host_error_of([] { run_text("echo start\nmodule missing.gau\n"); });
    EXPECT_NE(message.find("test.txt:2: module 'missing.gau' not found"), std::string::npos) << message;
    message = host_error_of([] {
        run_text("module qorvand.gau\ninstall\nupdate\nname 7 seven\ncsv x.csv seven.value\nupdate\n",
                 fixture_file(""));
    });
    EXPECT_NE(message.find("test.txt:6: element seven does not exist (the gauge has 4 elements)"), std::string::npos)
        << message;
}

/* ---------------------------------------------------------------------
** panelhost.exe
*/
TEST(Panelhost, BadScriptRunsNothing)
{
    // The fault is in the last line on purpose: a host that ran steps as it read them would load
    // the module and print "ran" before it got there.
    ProgramResult r = run_panelhost("module qorvand.gau\ninstall\necho ran\nupdate 3\nset torque_1 lots\n");
    EXPECT_EQ(r.status, 2u);
    EXPECT_NE(r.output.find("script_test_script.txt:5: bad number 'lots'"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("ran"), std::string::npos) << "nothing ran:\n" << r.output;
    // A module step that had run would have left its own line in the output.
    EXPECT_EQ(r.output.find("module "), std::string::npos) << r.output;
}

TEST(Panelhost, GarbageRunsNothing)
{
    ProgramResult r = run_panelhost("echo ran\nmodule qorvand.gau\n" + garbage_bytes(4000));
    EXPECT_EQ(r.status, 2u);
    EXPECT_NE(r.output.find("script_test_script.txt:3: "), std::string::npos) << r.output.substr(0, 500);
    EXPECT_EQ(r.output.find("ran\n"), std::string::npos) << "nothing ran";
}

TEST(Panelhost, RunsAScriptAndFailsOnAFaultyStep)
{
    // Exit status 0 means each step ran; the target reads 95 with no step setting it.
    ProgramResult good = run_panelhost("module qorvand.gau\ninstall\nupdate\n");
    EXPECT_EQ(good.status, 0u) << good.output;
    EXPECT_NE(good.output.find("update 1: 2 target_readout: text \" 95\""), std::string::npos) << good.output;

    // This script has no fault a parser can see, since `update` is only wrong without an install
    // before it. It therefore ends with status 1, for a step that failed, and not with 2, for a
    // script that was refused.
    ProgramResult bad = run_panelhost("module qorvand.gau\nupdate\n");
    EXPECT_EQ(bad.status, 1u) << bad.output;
    EXPECT_NE(bad.output.find("script_test_script.txt:2: update: the gauge is not installed (run 'install' first"),
              std::string::npos)
        << bad.output;
}
