/* user_messages_test.cpp: what panelhost tells a newcomer who gets
** something wrong, with the exit status, run as a user runs it: empty
** scripts, update before install, a file that is not a module, names of
** Windows devices, paths under a file, wrong names with their nearest
** known ones, and a failure of the host's own memory. */
#include "build_paths.h"
#include "child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <windows.h>

/* A folder of its own for each test, in the build directory. */
static std::string test_folder(void)
{
    // There is a current test only while a test body runs, so this must be called from inside one.
    // The folder takes the test's own name without its suite's, so two tests of the same name in
    // different suites would share a folder.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = built_file(std::string("user_messages_out/") + info->name());
    // Whatever an earlier run left goes first: an old output file would satisfy the checks that a
    // file exists, and copy_file throws when its target is already there. A folder that does not
    // exist yet is no error here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

/* Writes script_text to dir/script_name and runs panelhost on it with args first. */
static ProgramResult panelhost(const std::string &dir, const std::string &script_text,
                               std::initializer_list<std::string> args = {}, const std::string &script_name = "s.txt")
{
    // The script goes to the child by its path with dir in front, so messages about it show that
    // whole path. That is why the expected texts either add dir or begin at "s.txt".
    std::string script = dir + "/" + script_name;
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the child starts. Binary mode keeps each "\n" a single byte.
    std::ofstream(script, std::ios::binary) << script_text;
    std::vector<std::string> words = {built_file("panelhost.exe")};
    words.insert(words.end(), args.begin(), args.end());
    words.push_back(script);
    std::string command;
    // Each word gets its own quotes: the words a and b c become "a" "b c", so a folder with a
    // space in its name stays one argument. Quotes within a word are not escaped, so no word may
    // hold one.
    for (const std::string &w : words) {
        command += command.empty() ? "\"" : " \"";
        command += w;
        command += '"';
    }
    return run_child(command, dir + "/output.txt");
}

// One run of a script and what must come of it. The last field is looked for anywhere in the
// output, so a row may give just the part of a message that matters and leave its end open.
struct MessageRow {
    const char *what;
    const char *script;
    // In the rows below 2 goes with a script refused for its words or names, 1 with a module that
    // cannot be used or a command that fails in its turn, and 5 with an output that cannot be
    // written.
    DWORD status;
    const char *says;
};

// The rows run from top to bottom in one folder, each writing s.txt anew. The device rows vary the
// spelling: upper or mixed case, an extension, a folder in front ("out/nul"), a space before the
// dot ("aux .png"); the message gives the bare device in lower case. The row "output under a file"
// uses the script itself as the obstacle: with --out set to the script's folder, s.txt/x.csv would
// lie under the running s.txt.
static const MessageRow message_rows[] = {
    /* what                     script                                                  status  says */
    {"empty script",            "",                                                                              2, "s.txt: the script has no commands; nothing was done"      },
    {"only comments",           "# a plan\n\n   # for later\n",                                                  2, "the script has no commands; nothing was done"             },
    {"update before install",   "module qorvand.gau\nupdate\n",                                                  1,
     "s.txt:2: update: the gauge is not installed (run 'install' first"                                                                                                        },
    {"not a library",           "module not_a_library.gau\n",                                                    1, "not a gauge module: a text file"                          },
    {"module is a folder",      "module .\n",                                                                    1, "s.txt:1: module '.' is a folder, not a module file"       },
    {"module like a device",    "module con.gau\n",                                                              2,
     "s.txt:1: the module 'con.gau' is named like the Windows device con"                                                                                                      },
    {"csv named like a device", "module qorvand.gau\ncsv COM1.csv update\n",                                     2,
     "s.txt:2: the CSV file 'COM1.csv' is named like the Windows device com1"                                                                                                  },
    {"png named like a device", "png out/nul\n",                                                                 2,
     "s.txt:1: the PNG file 'out/nul' is named like the Windows device nul"                                                                                                    },
    {"report like a device",    "report Lpt3.html\n",                                                            2,
     "the report file 'Lpt3.html' is named like the Windows device lpt3"                                                                                                       },
    {"strip like a device",     "strip \"aux .png\"\n",                                                          2,
     "the strip's PNG file 'aux .png' is named like the Windows device aux"                                                                                                    },
    {"output under a file",     "module qorvand.gau\ninstall\ncsv s.txt/x.csv update\n",                         5,
     "/s.txt is a file, not a folder"                                                                                                                                          },
    {"command misspelt",        "modul qorvand.gau\n",                                                           2, "s.txt:1: unknown command 'modul' (did you mean 'module'?)"},
    {"variable misspelt",       "module velkaro.gau\nset haeding 3\n",                                           2,
     "s.txt:2: unknown variable 'haeding' (did you mean 'heading'?)"                                                                                                           },
    {"element misspelt",        "module qorvand.gau\ncsv x.csv arm_lmap.value\n",                                2,
     "s.txt:2: unknown element 'arm_lmap' (did you mean 'arm_lamp'?)"                                                                                                          },
    {"no catalogue for a name", "set heading 3\n",                                                               2,
     "s.txt:1: unknown variable 'heading' (no variable catalogue is read: give the token, or a NAME.vars beside"                                                               },
    {"kind name, other kind",   "module velkaro.gau\ninstall\ncsv x.csv needle11.value needle3.value\nupdate\n", 1,
     "s.txt:4: element needle3: element 3 is a static image (rose_overlay), not a needle"                                                                                      },
    {"repeat of a misspelt",    "repeat 3 clik 5 5\n",                                                           2,
     "s.txt:1: repeat: unknown command 'clik' (did you mean 'click'?)"                                                                                                         },
};

TEST(UserMessages, BadCasesSayWhatInTheUsersTerms)
{
    std::string dir = test_folder();
    /* A file that is no library at all, beside the scripts (looked up there first). */
    std::ofstream(dir + "/not_a_library.gau", std::ios::binary) << "this is a text file, not a library\n";
    // The checks are EXPECT, not ASSERT, so a failing row does not hide the ones after it; the
    // trace puts the row's label on each failure.
    for (const MessageRow &row : message_rows) {
        SCOPED_TRACE(row.what);
        // The test folder holds no qorvand.gau or velkaro.gau, so the rows naming them need the
        // fixture folder given here. Relative outputs go to dir, beside s.txt.
        ProgramResult r = panelhost(dir, row.script, {"--build-dir", PANEL_HOST_FIXTURE_DIR, "--out", dir});
        EXPECT_EQ(r.status, row.status) << r.output;
        EXPECT_NE(r.output.find(row.says), std::string::npos) << r.output;
        // Windows' own error texts can hold the placeholder %1 where a file name belongs, as in
        // "%1 is not a valid Win32 application". Finding it would mean such a text was passed on
        // without being filled in.
        EXPECT_EQ(r.output.find("%1"), std::string::npos) << r.output;
    }
}

TEST(UserMessages, ScriptsAndFoldersNamedWrong)
{
    std::string dir = test_folder();
    // The name alone decides, whatever the extension: NUL.txt counts as nul. The script's one
    // valid command shows that its contents are not what is refused.
    ProgramResult r = panelhost(dir, "echo hi\n", {}, "NUL.txt");
    EXPECT_EQ(r.status, 2u) << r.output;
    EXPECT_NE(r.output.find("the script '" + dir + "/NUL.txt' is named like the Windows device nul"), std::string::npos)
        << r.output;

    // The helper writes s.txt before it starts the child, so by then --out names an existing plain
    // file.
    r = panelhost(dir, "echo hi\n", {"--out", dir + "/s.txt"});
    EXPECT_EQ(r.status, 2u) << r.output;
    EXPECT_NE(r.output.find("s.txt is a file, not a folder"), std::string::npos) << r.output;

    // This relies on the s.txt left by the call above: it stands where more.txt would need a
    // folder. Without that file the path would merely be missing, and the message could not name
    // s.txt as the thing in the way.
    r = run_child(quoted_command({built_file("panelhost.exe"), dir + "/s.txt/more.txt"}), dir + "/output2.txt");
    EXPECT_EQ(r.status, 2u) << r.output;
    EXPECT_NE(r.output.find(dir + "/s.txt/more.txt: cannot read the script: " + dir + "/s.txt is a file, not a folder"),
              std::string::npos)
        << r.output;
}

/* The command line helps with a wrong word as scripts do: the nearest
** command or option, from the command table. */
struct CommandLineRow {
    // The arguments after the program's own name, at least one to a row, since the loop uses the
    // first as its label.
    std::vector<std::string> args;
    DWORD status;
    // A std::string, unlike the script rows' plain pointers, because one expected text is put
    // together at run time from the version read from the build.
    std::string says;
};

TEST(UserMessages, CommandLineNearestNamesAndVersion)
{
    std::string dir = test_folder();
    // getline leaves out the line end, so the version can be joined straight to "panelhost " in
    // the row for --version.
    std::ifstream version_file(built_file("version.txt"));
    std::string version;
    std::getline(version_file, version);
    // Many rows name files this test never makes, such as x.gau and p.cfg: the expected message is
    // about an option, so options must be judged before those files are opened. The value 0x3E9 is
    // 3*256 + 14*16 + 9 = 1001, one past the limit of 1000, and is quoted back as typed. With
    // --help the status is 0, yet an unknown option ahead of it still gives 2.
    const CommandLineRow rows[] = {
        {{"lst"},                                        2, "panelhost: 'lst' is no command and no script file (did you mean 'list'?)"  },
        {{"chek", dir},                                  2, "'chek' is no command and no script file (did you mean 'check'?)"           },
        {{"frobnicate"},                                 2, "'frobnicate' is no command and no script file (panelhost --help lists"     },
        {{"list", "--variabels"},                        2, "panelhost list: unknown option --variabels (did you mean '--variables'?)"  },
        {{"check", "x.gau", "--jsn", "-"},               2, "panelhost check: unknown option --jsn (did you mean '--json'?)"            },
        {{"run", "--modul", "x.gau", "s.txt"},           2, "panelhost run: unknown option --modul (did you mean '--module'?)"          },
        {{"panel", "p.cfg", "--windw", "1"},             2, "did you mean '--window'?"                                                  },
        {{"live", "x.gau", "--zom", "1"},                2, "did you mean '--zoom'?"                                                    },
        {{"list", "--vars"},                             2, "panelhost list: --vars needs a value (FILE)"                               },
        {{"list", "--vars", "none.vars", "--variables"},
         2,                                                 "panelhost list: --vars none.vars: cannot read the variable catalogue"      },
        {{"--version"},                                  0, "panelhost " + version                                                      },
        /* Values read by the option rows: missing, out of range, not a choice; a needed option. */
        {{"panel", "p.cfg", "--scale"},                  2, "panelhost panel: --scale needs a value (N)"                                },
        {{"live", "x.gau", "--speed", "0x3E9"},
         2,                                                 "panelhost live: --speed takes a whole number from 1 to 1000, not \"0x3E9\""},
        {{"run", "--smooth", "fast", "s.txt"},           2, "panelhost run: --smooth takes on|off, not \"fast\""                        },
        {{"pack", "x.gau", "--readme", "r.in"},          2, "panelhost pack: --version is needed: the version the zip's name"           },
        {{"live", "p.cfg", "--build-dir", dir},          2, "panelhost live: --build-dir is for a module"                               },
        {{"run"},                                        2, "panelhost run: which script? name a scenario script file"                  },
        /* A command's own help, from the same rows, whatever else is on the line. */
        {{"check", "x.gau", "--jsn", "--help"},          2, "panelhost check: unknown option --jsn"                                     },
        {{"check", "x.gau", "--help"},                   0, "usage: panelhost check MODULE.gau [--gauge NAME]"                          },
        {{"pack", "--help"},                             0, "--readme TEMPLATE  the README.TXT template"                                },
    };
    // Numbers the output files output0.txt, output1.txt and so on, so that the rows do not write
    // over each other's.
    int n = 0;
    for (const CommandLineRow &row : rows) {
        std::vector<std::string> words = {built_file("panelhost.exe")};
        words.insert(words.end(), row.args.begin(), row.args.end());
        // Word 0 is the program, so word 1 is the row's first argument. Several rows begin with
        // the same command; the output printed with a failure tells them apart.
        SCOPED_TRACE(words[1]);
        ProgramResult r = run_child(quoted_command(words), dir + "/output" + std::to_string(n++) + ".txt");
        EXPECT_EQ(r.status, row.status) << r.output;
        EXPECT_NE(r.output.find(row.says), std::string::npos) << r.output;
    }
}

/* A script's module is looked for beside the script first, with the
** catalogue beside that module, whatever folder the script is run from. */
TEST(UserMessages, ScriptBesideItsModuleFromAnotherFolder)
{
    // Script, module and catalogue go into the subfolder mine, while the child is started without
    // a change of current folder. No --build-dir is passed, so the module has to be found through
    // the script's own place.
    std::string dir = test_folder();
    std::filesystem::create_directories(dir + "/mine");
    std::filesystem::copy_file(module_path("qorvand"), dir + "/mine/mine.gau");
    // The catalogue pairs with the module by name, mine.vars with mine.gau. Its var line gives
    // token, name, kind and unit, then free text. In the element line arm is the third name after
    // the gauge's, and the listing checked below shows it as element 3.
    std::ofstream(dir + "/mine/mine.vars") << "var 0x88 engine_torque double torque_raw the first engine\n"
                                              "element QOR.vand back readout arm on\n";
    ProgramResult r =
        panelhost(dir + "/mine", "module mine.gau\nset engine_torque 95 %\ninstall\nshow\n", {}, "usemine.txt");
    EXPECT_EQ(r.status, 0u) << r.output;
    EXPECT_NE(r.output.find("module " + dir + "/mine/mine.gau: gauge \"QOR.vand\""), std::string::npos) << r.output;
    // 95 percent of a full scale of 16384 is 0.95 * 16384 = 15564.8, so this line shows that both
    // the name and the unit torque_raw were taken from the catalogue.
    EXPECT_NE(r.output.find("set engine_torque = 15564.8 (raw, 95 percent)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("  3 arm (icon"), std::string::npos) << r.output;

    /* A faulty catalogue beside it is the module line's error. */
    std::filesystem::copy_file(module_path("qorvand"), dir + "/mine/broken.gau");
    std::ofstream(dir + "/mine/broken.vars") << "var 0x88 engine_torque double\n";
    r = panelhost(dir + "/mine", "module broken.gau\ninstall\n", {}, "usebroken.txt");
    EXPECT_EQ(r.status, 2u) << r.output;
    EXPECT_NE(r.output.find("usebroken.txt:1: " + dir + "/mine/broken.vars:1: a var line is: var TOKEN NAME KIND UNIT"),
              std::string::npos)
        << r.output;

    /* Not found: the folders tried, in that order, as full paths. */
    char here[MAX_PATH];
    // The child starts in this process's current folder, so that is the folder to expect second in
    // the list, after the script's.
    GetCurrentDirectoryA(sizeof here, here);
    std::string cwd = here;
    for (char &c : cwd)
        c = c == '\\' ? '/' : c;
    // Dropping two characters keeps the slash: "Z:/home/src" becomes "/home/src". The backslashes
    // must be turned first, or the prefix would not match.
    if (cwd.rfind("Z:/", 0) == 0) /* shown natively: Wine's Z: is the root */
        cwd.erase(0, 2);
    r = panelhost(dir + "/mine", "module gone.gau\n", {}, "usegone.txt");
    EXPECT_EQ(r.status, 1u) << r.output;
    // The expected text stops after the second folder's comma: more folders follow, and this test
    // does not pin them down.
    EXPECT_NE(r.output.find("module 'gone.gau' not found (looked in " + dir + "/mine, " + cwd + ", "),
              std::string::npos)
        << r.output;
}

/* A failure of the host's own memory in the middle of a run is the host's,
** not the gauge's: the message says so and names no routine of the gauge. */
TEST(UserMessages, HostOutOfMemoryIsTheHosts)
{
    std::string dir = test_folder();
    // Set in this process for the child to inherit, as the helper has no parameter for the
    // environment.
    SetEnvironmentVariableA("PANELHOST_TEST_FAIL_ALLOCATION_AT_UPDATE", "3");
    ProgramResult r =
        panelhost(dir, "module qorvand.gau\ninstall\necho before\nupdate 5\necho after\n", {"--out", dir});
    // Null removes the variable. This comes before the checks, so no later child of this test
    // program starts with the failure still switched on.
    SetEnvironmentVariableA("PANELHOST_TEST_FAIL_ALLOCATION_AT_UPDATE", nullptr);
    EXPECT_EQ(r.status, 6u) << r.output;
    EXPECT_NE(r.output.find("panelhost run: " + dir +
                            "/s.txt:4: the host ran out of memory (a failure of the host, not of "
                            "the gauge)"),
              std::string::npos)
        << r.output;
    // These two checks search the whole output, which includes the path of dir, so a build folder
    // with "routine" or "after" in its path would fail them.
    EXPECT_EQ(r.output.find("routine"), std::string::npos) << r.output;
    // The script's last line would print this word; its absence shows that the run ended at the
    // failed update instead of going on.
    EXPECT_EQ(r.output.find("after"), std::string::npos) << r.output;
}

/* csv, png, strip and report make the folders they need; without --out
** the trace says which folder a relative file went to. */
TEST(UserMessages, OutputsMakeTheirFoldersAndSayWhere)
{
    std::string dir = test_folder();
    // None of these folders exists beforehand, nor does the folder "new" passed as --out below.
    // The update comes last because the csv, for one, gets its rows from updates that follow it.
    const char *script = "module qorvand.gau\ninstall\ncsv a/b/values.csv update torque_1:percent\n"
                         "png c/d/picture.png\nreport e/f/report.html\nstrip g/h/strip.png 1 1\nupdate\n";
    ProgramResult r = panelhost(dir, script, {"--out", dir + "/new"});
    EXPECT_EQ(r.status, 0u) << r.output;
    for (const char *file : {"a/b/values.csv", "c/d/picture.png", "e/f/report.html", "g/h/strip.png"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/new/" + file)) << file << "\n" << r.output;
    EXPECT_NE(r.output.find("csv " + dir + "/new/a/b/values.csv: one row per update"), std::string::npos) << r.output;

    /* Run from dir without --out: the files land there, and the trace says so. */
    char previous[MAX_PATH];
    // The current folder belongs to the whole process, so it is kept here and put back right after
    // the child ends. Tests that open relative paths, such as scenarios/README.md, would otherwise
    // look in the wrong place.
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(dir.c_str());
    char here[MAX_PATH];
    // Read back from the system instead of reusing dir, so that the comparison uses the system's
    // spelling of the folder.
    GetCurrentDirectoryA(sizeof here, here);
    std::string folder = here;
    for (char &c : folder)
        c = c == '\\' ? '/' : c;
    /* Wine's drive Z: is the native root, and the trace says it natively. */
    if (folder.rfind("Z:/", 0) == 0)
        folder.erase(0, 2);
    // With the current folder now dir, both dir and the program's path must be absolute, or they
    // would be looked up from inside dir itself.
    r = panelhost(dir, "module qorvand.gau\ninstall\ncsv out/values.csv update\npng pic.png\n");
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(r.status, 0u) << r.output;
    EXPECT_NE(r.output.find("csv out/values.csv (in " + folder + "): one row per update"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("png pic.png (in " + folder + ") (141x43)"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/out/values.csv"));
    // One backslash anywhere in the output fails this, not just one in the two lines checked
    // above.
    EXPECT_EQ(r.output.find('\\'), std::string::npos) << "one kind of separator:\n" << r.output;
}
