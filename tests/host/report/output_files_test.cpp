/* output_files_test.cpp: where a script's files may go and what happens
** when one cannot be written: paths that leave the output folder (or name
** a drive, a device, a stream) and two outputs naming one file are refused
** when the script is read; a file that cannot be written ends the run with
** status 5 and nothing half-written under its name; the bounds of strips,
** pictures and plots stop a run before it allocates for them. */
#include "report_fixture.h"

#include "child_process.h"

#include <filesystem>

#include <windows.h>

/* ---------------------------------------------------------------------
** Paths, checked with the script
*/
struct PathRow {
    const char *path;
    const char *says; /* the reason in the message */
};

static const PathRow refused_paths[] = {
    /* path                      reason */
    {"../x.png",             "steps out of the output folder with '..'"                  },
    {"sub/../../x.png",      "steps out of the output folder with '..'"                  },
    {"sub\\..\\..\\x.png",   "steps out of the output folder with '..'"                  },
    {"/x.png",               "starts at the root of a drive"                             },
    {"\\x.png",              "starts at the root of a drive"                             },
    {"//server/share/x.png", "is a network or device path"                               },
    {"\\\\?\\C:\\x.png",     "is a network or device path"                               },
    {"Z:/x.png",             "is on a drive (an absolute path)"                          },
    {"C:\\x.png",            "is on a drive (an absolute path)"                          },
    {"z:x.png",              "names a drive (a path on that drive)"                      },
    {"c:x.png",              "names a drive (a path on that drive)"                      },
    {"nul:",                 "is named like the Windows device nul"                      },
    {"con",                  "is named like the Windows device con"                      },
    {"aux.txt",              "is named like the Windows device aux"                      },
    {"sub/COM1.png/x.png",   "is named like the Windows device com1"                     },
    {"x.png:stream",         "holds a ':', which on Windows names a drive, a stream or a"},
    {"x.png.",               "ends in a dot or a blank, which Windows drops"             },
    {"a*b.png",              "holds '*', which Windows does not allow in a file name"    },
    {"sub/",                 "names a folder, not a file"                                },
    {"sub/..",               "names a folder, not a file"                                },
};

/* The output commands, each with a file word to replace. */
static const char *const output_lines[] = {"png FILE", "csv FILE update", "strip FILE", "report FILE"};

static std::string with_file(const std::string &line, const std::string &file)
{
    return line.substr(0, line.find("FILE")) + file + line.substr(line.find("FILE") + 4) + "\n";
}

TEST(OutputPaths, EachRefusedFormOnEachOutputCommand)
{
    for (const char *command : output_lines) {
        for (const PathRow &row : refused_paths) {
            std::string text = "echo first\n" + with_file(command, row.path);
            SCOPED_TRACE(text);
            std::string message;
            try {
                parse_script(text);
            } catch (const ScriptError &e) {
                message = e.what();
            }
            EXPECT_EQ(message.rfind("test.txt:2: ", 0), 0u) << message;
            EXPECT_NE(message.find(row.says), std::string::npos) << message;
        }
    }
}

TEST(OutputPaths, PathsThatStayInsideAreTaken)
{
    for (const char *path : {"x.png", "sub/../x.png", "./a/b/x.png", "a\\b\\x.png", "a//b.png", "..x.png", "x..png"})
        for (const char *command : output_lines)
            EXPECT_NO_THROW(parse_script(with_file(command, path))) << command << " " << path;
}

/* Two lines whose files are one file on Windows; the second is told. */
TEST(OutputPaths, TwoOutputsNamingOneFileAreRefused)
{
    static const char *const pairs[][2] = {
        {"png a.png",        "png A.PNG"            },
        {"csv x.csv update", "report sub/../X.csv"  },
        {"strip d\\s.png",   "png D/./S.png"        },
        {"report r.html",    "repeat 2 strip r.html"},
    };
    for (const auto &pair : pairs) {
        std::string text = std::string(pair[0]) + "\n" + pair[1] + "\n";
        SCOPED_TRACE(text);
        std::string message;
        try {
            parse_script(text);
        } catch (const ScriptError &e) {
            message = e.what();
        }
        EXPECT_EQ(message.rfind("test.txt:2: ", 0), 0u) << message;
        EXPECT_NE(message.find("is the file that line 1 ("), std::string::npos) << message;
    }
    /* One line repeated writes its one file again: no clash. */
    EXPECT_NO_THROW(parse_script("repeat 3 png a.png\n"));
}

/* ---------------------------------------------------------------------
** Through panelhost.exe
*/
class OutputRuns : public ReportScript {
protected:
    /* panelhost.exe on script_text with --out out (or extra_args first). */
    ProgramResult panelhost(const std::string &script_text, std::initializer_list<std::string> args = {})
    {
        std::string script = sandbox() + "/script.txt";
        std::ofstream(script, std::ios::binary) << script_text;
        std::string command = quoted_command({built_file("panelhost.exe")});
        for (const std::string &a : args)
            command += " \"" + a + "\"";
        if (args.size() == 0)
            command += " --out \"" + out + "\" \"" + script + "\"";
        return run_child(command, sandbox() + "/output.txt");
    }
    /* The folder around out, where an escaping file would land. */
    std::string sandbox() const { return out.substr(0, out.find_last_of('/')); }

    /* Files under out, relative, '/' separated. */
    std::vector<std::string> files_in_out() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(out))
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), out).generic_string());
        return names;
    }
};

TEST_F(OutputRuns, HostilePathsRunNothingAndWriteNothing)
{
    std::string marker = "escape_" + std::to_string(GetCurrentProcessId());
    std::string script = "module qorvand.gau\ninstall\nupdate\npng ../" + marker + ".png\ncsv \\" + marker +
                         ".csv update\nstrip z:" + marker + ".png\nreport nul:\npng con\npng fine.png\n";
    ProgramResult r = panelhost(script);
    EXPECT_EQ(r.status, 2u) << r.output;
    for (const char *line : {"script.txt:4: ", "script.txt:5: ", "script.txt:6: ", "script.txt:7: ", "script.txt:8: "})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    EXPECT_TRUE(files_in_out().empty());
    EXPECT_FALSE(std::filesystem::exists(sandbox() + "/" + marker + ".png"));
    EXPECT_FALSE(std::filesystem::exists("/" + marker + ".csv"));
}

/* The window's picture and the page that panel writes are outputs of its script too. */
TEST_F(OutputRuns, PanelScriptMayNotNameThePanelsOwnFiles)
{
    std::string cfg = std::string(PANEL_CFG_DIR) + "/all_drawn.cfg";
    for (const char *line : {"png ALL_DRAWN_window00.png\n", "report all_drawn.html\n"}) {
        std::string script = sandbox() + "/panel_script.txt";
        std::ofstream(script, std::ios::binary) << line;
        ProgramResult r = panelhost("", {"panel", cfg, "--gauges", built_file(""), "--out", out, "--script", script});
        EXPECT_EQ(r.status, 2u) << r.output;
        EXPECT_NE(r.output.find("panel_script.txt:1: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("is the file that panelhost panel's"), std::string::npos) << r.output;
    }
}

/* A file that cannot be written: status 5, the message names it, nothing
** is left under its name (an older file of that name is kept) and no
** temporary file is left beside it. */
TEST_F(OutputRuns, LostOutputsEndWithStatusFiveAndLeaveNothingHalfWritten)
{
    struct LostRow {
        const char *what;
        const char *script;
        const char *file;
        const char *disk_full_after; /* bytes, or null: a folder is in the way */
    };
    static const LostRow rows[] = {
        /* what              script                                                 file       disk full after */
        {"png",           "png p.png scale 4\n",                    "p.png",  "200"  },
        {"csv",           "csv c.csv update torque_1\nupdate 50\n", "c.csv",  "100"  },
        {"strip",         "strip s.png 3 1\nupdate 3\n",            "s.png",  "500"  },
        {"report",        "report r.html\nframe\nupdate 2\n",       "r.html", "1000" },
        {"report folder", "report r.html\nupdate\n",                "r.html", nullptr},
        {"png folder",    "png p.png\n",                            "p.png",  nullptr},
    };
    for (const LostRow &row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        if (row.disk_full_after)
            std::ofstream(file(row.file), std::ios::binary) << "older";
        else
            std::filesystem::create_directories(file(row.file));
        SetEnvironmentVariableA("PANELHOST_TEST_DISK_FULL_AFTER", row.disk_full_after);
        ProgramResult r = panelhost(std::string("module qorvand.gau\ninstall\nupdate\n") + row.script);
        SetEnvironmentVariableA("PANELHOST_TEST_DISK_FULL_AFTER", nullptr);
        EXPECT_EQ(r.status, 5u) << r.output;
        EXPECT_NE(r.output.find("cannot write " + file(row.file)), std::string::npos) << r.output;
        if (row.disk_full_after) {
            EXPECT_EQ(read_file(file(row.file)), "older");
            EXPECT_EQ(files_in_out(), std::vector<std::string>{row.file}) << "a temporary file is left";
        } else {
            EXPECT_TRUE(files_in_out().empty());
        }
    }
}

TEST_F(OutputRuns, CheckAndPanelSayAnOutputWasLost)
{
    /* --json under a file: the findings are told, the status says the JSON is lost. */
    std::ofstream(file("plain.txt")) << "x";
    ProgramResult r = panelhost("", {"check", built_file("qorvand.gau"), "--json", file("plain.txt/out.json")});
    EXPECT_EQ(r.status, 5u) << r.output;
    EXPECT_NE(r.output.find("is a file, not a folder"), std::string::npos) << r.output;
    r = panelhost("", {"check", built_file("qorvand.gau"), "--json", file("same.json"), "--report", file("SAME.json")});
    EXPECT_EQ(r.status, 2u) << r.output;

    /* The window's picture cannot be written: a folder has its name. */
    std::filesystem::create_directories(file("all_drawn_window00.png"));
    r = panelhost("",
                  {"panel", std::string(PANEL_CFG_DIR) + "/all_drawn.cfg", "--gauges", built_file(""), "--out", out});
    EXPECT_EQ(r.status, 5u) << r.output;
    EXPECT_NE(r.output.find("all_drawn_window00.png: it is a folder"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(file("all_drawn.html"))) << "the page of a lost picture";
}

/* ---------------------------------------------------------------------
** Bounds
*/
TEST(OutputBounds, CountsWrittenInTheScriptAreCheckedFirst)
{
    static const PathRow rows[] = {
        /* script line                    message */
        {"strip s.png 101 1",                      "test.txt:1: strip COUNT 101 is past the bound of 100 frames"       },
        {"repeat 129 plot torque_1",               "test.txt:1: plot: repeated, it would plot 129 values, and a report"},
        {"repeat 50 plot 1.value 2.value 3.value", "it would plot 150 values"                                          },
    };
    for (const PathRow &row : rows) {
        std::string message;
        try {
            parse_script(std::string(row.path) + "\n");
        } catch (const ScriptError &e) {
            message = e.what();
        }
        EXPECT_NE(message.find(row.says), std::string::npos) << row.path << ": " << message;
    }
}

TEST_F(OutputRuns, CountsReachedWhileRunningStopAtTheirStep)
{
    struct BoundRow {
        const char *script;
        const char *line; /* the step that passes the bound */
        const char *says;
    };
    static const BoundRow rows[] = {
        /* script after "module M\ninstall\nupdate\n"        step  message */
        {"strip s.png\nrepeat 150 frame\n",                                    "5", "s.png holds at most 100 frames"                              },
        {"strip s.png 100 1 scale 3\nupdate 5\n",                              "5", "s.png would be 43488x129 pixels, past the bound of a picture"},
        {"report r.html\nrepeat 100 plot torque_1\nrepeat 100 plot 1.value\n", "6",
         "r.html plots at most 128 values over all its charts; it has 128"                                                                        },
        {"report r.html\nrepeat 1001 frame\n",                                 "5", "r.html holds at most 1000 pictures"                          },
    };
    for (const BoundRow &row : rows) {
        SCOPED_TRACE(row.script);
        ProgramResult r = panelhost(std::string("module qorvand.gau\ninstall\nupdate\n") + row.script);
        EXPECT_EQ(r.status, 1u) << r.output;
        EXPECT_NE(r.output.find(std::string("script.txt:") + row.line + ": "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(row.says), std::string::npos) << r.output;
    }
    /* The report that reached its bound is written with what it holds. */
    std::string html = read_file(file("r.html"));
    EXPECT_NE(html.find("</html>"), std::string::npos);
    for (const std::string &name : files_in_out())
        EXPECT_NE(name[0], '.') << "left beside the outputs: " << name;
}

/* A gauge that faults ends the process: the CSV keeps its whole rows up
** to the fault under its name, and nothing else is left half-made. */
TEST_F(OutputRuns, GaugeFaultKeepsTheCsvRowsAndLeavesNoTemporaryFile)
{
    std::string script = sandbox() + "/fault.txt";
    std::ofstream(script, std::ios::binary) << "module fault_fixture.gau\ninstall\ncsv rows.csv update\nreport "
                                               "r.html\nupdate 3\nframe\nset 0x901 1\nupdate\n";
    ProgramResult r = panelhost("", {"--build-dir", PANEL_HOST_FIXTURE_DIR, "--out", out, script});
    EXPECT_EQ(r.status, 4u) << r.output;
    EXPECT_EQ(read_file(file("rows.csv")), "update\n1\n2\n3\n");
    EXPECT_EQ(files_in_out(), std::vector<std::string>{"rows.csv"});
}
