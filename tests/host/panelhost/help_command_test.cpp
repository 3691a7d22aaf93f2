/* help_command_test.cpp: `panelhost --help` (and -h, help): every command
** with its options, and the one table of exit statuses, as README.md
** gives it too. */
#include "base/exit_status.h"
#include "child_process.h"
#include "listed_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

// Runs panelhost for its help text and holds the output against two references: a list of commands
// and options kept by hand in the first test, and exit_status_table, the array that the second
// test also looks up in README.md. Both tests hand run_panelhost_args the same help.out name.
// README.md is opened by a relative path, so the tests need a working directory that holds it.
TEST(PanelhostHelp, ListsEveryCommandWithItsOptions)
{
    for (const char *flag : {"--help", "-h", "help"}) {
        ProgramResult r = run_panelhost_args({flag}, "help.out");
        EXPECT_EQ(r.status, 0u) << flag;
        expect_lines(r.output, {
                                   {"usage: panelhost COMMAND",    {}                            },
                                   {"  run ",                      {"--out DIR", "SCRIPT"}       },
                                   {"--module FILE.gau  ",         {"load this module"}          },
                                   {"  list MODULE.gau",           {"--variables", "--vars FILE"}},
                                   {"  help",                      {}                            },
                                   {"  live MODULE.gau|PANEL.CFG", {"--script SCENARIO"}         },
                                   {"--selftest-dump PREFIX  ",    {"F12 writes"}                },
                                   {"--allow-import DLL!NAME  ",   {"may be given again"}        },
        });
    }
}

TEST(PanelhostHelp, HelpAndReadmeGiveTheOneExitStatusTable)
{
    ProgramResult r = run_panelhost_args({"--help"}, "help.out");
    // The rows searched for below end in a bare newline, so a CR before it would make each of them
    // miss.
    r.output.erase(std::remove(r.output.begin(), r.output.end(), '\r'), r.output.end());
    std::ifstream in("README.md", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration. If the file did not open, readme is empty and each row below reports a failure.
    std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const ExitStatusRow &row : exit_status_table) {
        std::string n = std::to_string((int)row.status);
        // The spaces round the number and the closing newline pin the whole row: status 1 cannot
        // match inside 11, nor a meaning that is only the start of a longer one.
        EXPECT_NE(r.output.find("  " + n + "  " + row.meaning + "\n"), std::string::npos) << n << "\n" << r.output;
        EXPECT_NE(readme.find("| " + n + " | " + row.meaning + " |"), std::string::npos) << "README row " << n;
    }
}
