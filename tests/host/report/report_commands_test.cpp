/* report_commands_test.cpp: what a faulty line of the render and engine
** commands is told when the script is read, and that such a script runs
** nothing, in this process and through panelhost.exe. */
#include "our_catalogues.h"
#include "report_fixture.h"

#include "child_process.h"

#include <fstream>

// Checks the script reader from both sides: bad lines must be refused with a message that names
// file and line, and good ones must be accepted. The first two tests only call parse_script in
// this process, so no gauge is loaded and no picture is drawn. The Panelhost tests write a whole
// script to disk, start panelhost.exe on it, and judge the run by its exit status, its output and
// the files found under the output directory. Each ParseErrorRow pairs one script line with a
// piece of the message it must raise.
struct ParseErrorRow {
    const char *text;
    // Looked for anywhere in the message, so a row may stop early: "lag must be 0 to" leaves the
    // upper limit open.
    const char *says;
};

// Both fields are plain strings, so a swapped pair would still compile; keep the script line
// first. Limits are probed from just outside where possible: scale 0 and 17 for the range 1 to 16,
// throttle -1 for 0 to 100.
static const ParseErrorRow parse_error_rows[] = {
    /* script line                      message */
    {"png",                      "test.txt:1: missing argument to 'png'"                                },
    {"png a.png scale",          "test.txt:1: missing number after 'scale'"                             },
    {"png a.png scale 0",        "test.txt:1: scale must be 1 to 16, not 0"                             },
    {"frame scale 17",           "test.txt:1: scale must be 1 to 16, not 17"                            },
    {"frame scale x",            "test.txt:1: bad integer 'x'"                                          },
    {"strip",                    "test.txt:1: missing argument to 'strip'"                              },
    {"strip s.png 3",            "test.txt:1: strip takes COUNT and EVERY together, or neither"         },
    {"strip s.png 0 2",          "test.txt:1: strip COUNT and EVERY must be 1 or more"                  },
    {"strip s.png 2 2 big",      "test.txt:1: unexpected 'big'"                                         },
    {"strip end now",            "test.txt:1: too many arguments to 'strip'"                            },
    {"report",                   "test.txt:1: missing argument to 'report'"                             },
    {"report end now",           "test.txt:1: too many arguments to 'report'"                           },
    {"plot",                     "test.txt:1: missing argument to 'plot'"                               },
    {"plot title",               "test.txt:1: missing text after 'title'"                               },
    {"plot y 1",                 "test.txt:1: 'y' takes LOW and HIGH"                                   },
    {"plot y 1 torque_1",        "test.txt:1: bad number 'torque_1'"                                    },
    {"plot y 5 1 torque_1",      "test.txt:1: y range 5 1 is empty"                                     },
    {"plot y 1 2",               "test.txt:1: plot needs at least one value"                            },
    {"plot torque_3",            "test.txt:1: unknown variable 'torque_3'"                              },
    {"plot nav_ident",           "test.txt:1: 'nav_ident' is a text, not a number to plot"              },
    {"plot torque_1:raw",        "test.txt:1: unknown value form 'torque_1:raw'"                        },
    {"plot needle.value",        "test.txt:1: unknown element 'needle'"                                 },
    {"plot 2.text",              "test.txt:1: '2.text' is a text, not a number to plot"                 },
    {"plot 2.colour",            "test.txt:1: unknown element field 'colour' in '2.colour' (text, value"},
    {"plot key+1",               "test.txt:1: 'key+1': 'key' is a text, which takes no offset"          },
    {"plot heading+x",           "test.txt:1: unknown variable 'heading+x'"                             },
    {"engine",                   "test.txt:1: missing argument to 'engine'"                             },
    {"engine start",             "test.txt:1: engine takes on, throttle or off"                         },
    {"engine throttle",          "test.txt:1: missing argument to 'engine'"                             },
    {"engine throttle 120",      "test.txt:1: throttle must be 0 to 100, not 120"                       },
    {"engine throttle -1",       "test.txt:1: throttle must be 0 to 100, not -1"                        },
    {"engine on throttle",       "test.txt:1: missing number after 'throttle'"                          },
    {"engine on lag -1",         "test.txt:1: lag must be 0 to"                                         },
    {"engine on full 0",         "test.txt:1: full must be 1 to 1000, not 0"                            },
    {"engine on speed 3",        "test.txt:1: unknown engine setting 'speed'"                           },
    {"engine off now",           "test.txt:1: too many arguments to 'engine'"                           },
    {"repeat 3",                 "test.txt:1: missing argument to 'repeat'"                             },
    {"repeat 0 update",          "test.txt:1: repeat count must be 1 or more, not 0"                    },
    {"repeat 3 frobnicate",      "test.txt:1: repeat: unknown command 'frobnicate'"                     },
    {"repeat 2 click 5",         "test.txt:1: missing argument to 'click'"                              },
    {"repeat 2 repeat 2 update", "test.txt:1: repeat: a repeat does not repeat another"                 },
};

TEST(ReportCommands, ParseErrorsNameFileAndLine)
{
    for (const ParseErrorRow &row : parse_error_rows) {
        SCOPED_TRACE(row.text);
        // Declared inside the loop so that each row starts empty. If parse_script accepts the
        // line, the message stays empty, the search below finds nothing and the row fails; no
        // separate check for a missing exception is needed.
        std::string message;
        try {
            parse_script(row.text);
        } catch (const ScriptError &e) {
            message = e.what();
        }
        // EXPECT rather than ASSERT, so one wrong message does not hide the rows after it.
        EXPECT_NE(message.find(row.says), std::string::npos) << "got: " << message;
    }
}

TEST(ReportCommands, GoodLinesParse)
{
    EXPECT_NO_THROW(
        parse_script("png a.png\npng b.png scale 3 Armed, the lamp lit\nframe\nframe scale 2 \"a caption\"\n"
                     "strip s.png\nstrip t.png 4 10 scale 2\nstrip end\nreport r.html\n"
                     "report q.html Title words\nreport end\nplot torque_1:percent\n"
                     "plot title \"T\" y 85 100 torque_1:percent target_readout.value+1 throttle 3.value\n"
                     "plot 0x88 heading-360 compass_rose.turn wind_arrow.hidden\n"
                     "engine on\nengine on throttle 30 lag 0 full 100\nengine throttle 0\nengine off\n"
                     "repeat 45 click 16 20\nrepeat 2 update 3\n"));
}

/* ---------------------------------------------------------------------
** panelhost.exe
*/
/* Runs panelhost.exe on script_text with --out out_dir. */
static ProgramResult run_panelhost(const std::string &script_text, const std::string &out_dir)
{
    std::string script = out_dir + "/script.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child process opens it. Binary mode keeps each \n as written.
    std::ofstream(script, std::ios::binary) << script_text;
    return run_child(quoted_command({built_file("panelhost.exe"), "--out", out_dir, script}), out_dir + "/output.txt");
}

// Adds nothing to the fixture; it gives these tests their own suite name, while out and file()
// come from ReportScript.
class Panelhost : public ReportScript {};

TEST_F(Panelhost, WritesPicturesAndReportUnderOut)
{
    ProgramResult r = run_panelhost("module qorvand.gau\nreport run.html\ninstall\nupdate\n"
                                    "png strip.png scale 2\nengine on throttle 60\nupdate 3\n",
                                    out);
    // ASSERT stops here with the program's output, since the files read below exist only after a
    // good run.
    ASSERT_EQ(r.status, 0u) << r.output;
    PngPicture png = decode_png(read_file(file("strip.png")));
    // The gauge is 141 by 43, doubled by scale 2: 282 by 86.
    EXPECT_EQ(png.width, 282);
    EXPECT_EQ(png.height, 86);
    /* No `report end`: the report is written when the run ends. */
    std::string html = read_file(file("run.html"));
    EXPECT_NE(html.find("</html>"), std::string::npos) << r.output;
    EXPECT_NE(html.find("engine on: throttle 60 percent"), std::string::npos);
}

TEST_F(Panelhost, FaultyRenderLineRunsNothing)
{
    ProgramResult r = run_panelhost("module qorvand.gau\ninstall\nupdate\npng early.png\nreport r.html\n"
                                    "strip s.png 2\n",
                                    out);
    EXPECT_EQ(r.status, 2u) << r.output;
    EXPECT_NE(r.output.find("script.txt:6: strip takes COUNT and EVERY together"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(file("early.png")));
    EXPECT_FALSE(std::filesystem::exists(file("r.html")));
}
