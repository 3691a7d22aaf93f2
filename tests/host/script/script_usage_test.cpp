/* script_usage_test.cpp: the usage lines of the script commands' rows as
** the forms they allow, a line's words counted against them, and the
** scenario reference listing every command the rows hold. */
#include "our_catalogues.h"
#include "panel/panel_script.h"
#include "report/report_commands.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

/* Every command a script can use: the built-in ones, the report's, a panel's. */
static const ScriptCommands &every_command(void)
{
    static const ScriptCommands commands = [] {
        ScriptCommands c = builtin_script_commands();
        add_report_commands(c);
        add_panel_script_commands(c);
        return c;
    }();
    return commands;
}

static std::string parse_error(const std::string &text)
{
    ScriptParser parser(every_command());
    try {
        parser.parse_text("test.txt", text + "\n");
    } catch (const ScriptError &e) {
        return e.what();
    }
    return "";
}

/* "strip end (end): 1..1", a form as the rows below write it; * for no bound. */
static std::string shown(const std::vector<ScriptForm> &forms)
{
    std::string out;
    for (const ScriptForm &f : forms) {
        out += (out.empty() ? "" : "; ") + f.text;
        for (size_t k = 0; k < f.leads.size(); k++)
            out += (k ? "," : " (") + f.leads[k] + (k + 1 == f.leads.size() ? ")" : "");
        out += ": " + std::to_string(f.least) + ".." +
               (f.most == SCRIPT_ANY_NUMBER ? std::string("*") : std::to_string(f.most));
    }
    return out;
}

TEST(ScriptUsage, FormsOfEachShape)
{
    struct Row {
        const char *command, *usage, *forms;
    };
    const Row rows[] = {
        /* command  usage                                             forms */
        {"query",  "query",                                          "query: 0..0"                                        },
        {"update", "update [COUNT]",                                 "update [COUNT]: 0..1"                               },
        {"click",  "click X Y",                                      "click X Y: 2..2"                                    },
        {"module", "module FILE.gau",                                "module FILE.gau: 1..1"                              },
        {"print",  "print VAR...",                                   "print VAR...: 1..*"                                 },
        {"echo",   "echo [TEXT...]",                                 "echo [TEXT...]: 0..*"                               },
        {"trace",  "trace changes|all|quiet",                        "trace changes|all|quiet (changes,all,quiet): 1..1"  },
        {"frame",  "frame [scale N] [CAPTION...]",                   "frame [scale N] [CAPTION...]: 0..*"                 },
        {"set",    "set VAR percent|int VALUE | set VAR null",       "set VAR percent|int VALUE: 3..3; set VAR null: 2..2"},
        {"strip",  "strip FILE [COUNT EVERY] [scale N] | strip end",
         "strip FILE [COUNT EVERY] [scale N]: 1..5; strip end (end): 1..1"                                                },
        {"engine", "engine on [throttle P] | engine throttle P",
         "engine on [throttle P] (on): 1..3; engine throttle P (throttle): 2..2"                                          },
    };
    for (const Row &row : rows)
        EXPECT_EQ(shown(script_usage_forms(row.command, row.usage)), row.forms) << row.usage;
}

/* A row whose usage is not in the notation is a fault of the table, told
** when the row is added, never a count taken from a misread line. */
TEST(ScriptUsage, AUsageOutsideTheNotationIsRefused)
{
    struct Row {
        const char *usage, *says;
    };
    const Row rows[] = {
        {"updat [COUNT]",    "a form starts with the command's name"         },
        {"update X | ",      "a form starts with the command's name"         },
        {"update [COUNT",    "'[' without ']'"                               },
        {"update COUNT]",    "']' without '['"                               },
        {"update [[COUNT]]", "'[' inside [ ]"                                },
        {"update count|N",   "'count|N' is neither an OPERAND nor a keyword" },
        {"update 3",         "'3' is neither an OPERAND nor a keyword"       },
        {"update ...",       "'...' is neither an OPERAND nor a keyword"     },
        {"update [COUNT]]",  "'[COUNT]]' is neither an OPERAND nor a keyword"},
        {"update a|B",       "'a|B' is neither an OPERAND nor a keyword"     },
    };
    for (const Row &row : rows) {
        std::string message;
        try {
            ScriptCommands commands;
            commands.add({"update", row.usage, nullptr});
        } catch (const HostError &e) {
            message = e.what();
        }
        EXPECT_NE(message.find(std::string("the usage of script command 'update', \"")), std::string::npos) << message;
        EXPECT_NE(message.find(row.says), std::string::npos) << row.usage << ": " << message;
    }
}

/* A word missing or too many is told with the forms the line may be: the
** one its leading keyword picks, else the others. */
TEST(ScriptUsage, CountsAreToldWithTheUsage)
{
    struct Row {
        const char *line, *says;
    };
    const Row rows[] = {
        {"click 5",                   "missing argument to 'click' (usage: click X Y)"                                     },
        {"install 1 2",               "too many arguments to 'install' (from '2'; usage: install [INSTALL_ARG])"           },
        {"query now",                 "too many arguments to 'query' (from 'now'; usage: query)"                           },
        {"strip",                     "missing argument to 'strip' (usage: strip FILE [COUNT EVERY] [scale N] | strip end)"},
        {"strip end now",             "too many arguments to 'strip' (from 'now'; usage: strip end)"                       },
        {"strip s.png 1 2 scale 2 x",
         "too many arguments to 'strip' (from 'x'; usage: strip FILE [COUNT EVERY] [scale N])"                             },
        {"engine throttle",           "missing argument to 'engine' (usage: engine throttle P)"                            },
        {"csv out.csv",               "missing argument to 'csv' (usage: csv FILE COLUMN...)"                              },
        {"csv off now",               "too many arguments to 'csv' (from 'now'; usage: csv off)"                           },
        {"trace all now",             "too many arguments to 'trace' (from 'now'; usage: trace changes|all|quiet)"         },
        {"set torque_1 1 percent 2",
         "too many arguments to 'set' (from '2'; usage: set VAR VALUE [UNIT] | set VAR percent|double|int|text VALUE | "
         "set VAR null)"                                                                                                   },
        {"gauge a b",                 "too many arguments to 'gauge' (from 'b'; usage: gauge [NAME])"                      },
        {"repeat 2 install 1 2",      "too many arguments to 'install' (from '2'; usage: install [INSTALL_ARG])"           },
        {"repeat 2",                  "missing argument to 'repeat' (usage: repeat COUNT COMMAND...)"                      },
    };
    for (const Row &row : rows)
        EXPECT_EQ(parse_error(row.line), std::string("test.txt:1: ") + row.says) << row.line;
}

/* What the forms allow parses: a keyword in quotes is a word like any
** other, a form without a leading keyword takes any word, WORD... has no
** bound of its own. */
TEST(ScriptUsage, LinesTheFormsAllowParse)
{
    std::string many_vars = "print";
    for (int k = 0; k < 300; k++)
        many_vars += " torque_1";
    const char *lines[] = {
        "echo",  "csv \"off\" update",      "report \"end\" A title", "strip end",     "engine off", "trace quiet",
        "frame", "set torque_1 95 percent", "set nav_ident null",     "repeat 2 echo",
    };
    for (const char *line : lines)
        EXPECT_EQ(parse_error(line), "") << line;
    EXPECT_EQ(parse_error(many_vars), "");
}

/* The command table of scenarios/README.md names every command of the
** rows and each keyword that leads one of their forms (`strip end`), and
** starts no line with a command the rows do not hold.  A cell may list
** several commands (`query` / `install [ARG]`) or one's forms (`trace
** changes` / `all`). */
TEST(ScriptUsage, TheScenarioReferenceListsEveryCommand)
{
    std::set<std::string> names;
    for (const ScriptCommand &c : every_command().all())
        names.insert(c.name);
    std::ifstream in("scenarios/README.md");
    ASSERT_TRUE(in) << "tests run in the source folder";
    std::map<std::string, std::set<std::string>> listed; /* command: the words of its spans */
    std::string line;
    bool in_table = false;
    while (std::getline(in, line)) {
        if (line == "| Command | Meaning |") {
            in_table = true;
            continue;
        }
        if (!in_table || line.rfind("|---", 0) == 0)
            continue;
        if (line.rfind("| `", 0) != 0)
            break;
        std::string cell = line.substr(2, line.find(" |", 2) - 2), command;
        for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
            size_t end = cell.find('`', at + 1);
            std::istringstream words(cell.substr(at + 1, end - at - 1));
            std::string word;
            for (bool first = true; words >> word; first = false) {
                if (first && (command.empty() || names.count(word)))
                    command = word;
                listed[command].insert(word);
            }
            at = end;
        }
    }
    ASSERT_FALSE(listed.empty()) << "no command table in scenarios/README.md";
    for (const ScriptCommand &c : every_command().all()) {
        ASSERT_TRUE(listed.count(c.name)) << "scenarios/README.md lists no " << c.name;
        for (const ScriptForm &form : every_command().forms(c))
            for (const std::string &lead : form.leads)
                EXPECT_TRUE(listed[c.name].count(lead)) << "scenarios/README.md lists no " << c.name << " " << lead;
    }
    for (const auto &[command, words] : listed)
        EXPECT_TRUE(names.count(command)) << "scenarios/README.md lists " << command << ", which no row holds";
}
