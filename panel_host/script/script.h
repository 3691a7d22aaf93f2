/* script.h: scenario scripts, the text form in which a user drives a gauge
** without writing C++ (scenarios/README.md describes the format).
**
** A script is read whole first: every line is split into words and checked
** by its command's parser, which returns the action to run.  Any error
** (unknown command, unknown variable or element, bad number, a number out
** of range, missing argument, a line that is not text) names the file and
** line, and nothing runs.  Then the actions
** run in order against a ScriptRun, which owns the gauge session and
** writes the trace.
**
** New commands are rows of a ScriptCommands table: a name, a usage line
** and a parser.  The usage line says the operands (script_usage.h): a
** line is counted against it before its parser runs, and a missing or an
** extra word is told with it, so a parser checks what its words are, not
** how many.  The report library adds its rows (report_commands.h);
** its commands keep their state in the run's parts (script_run.h) and
** write their files under ScriptRun::output_path.  A wrong name of a
** command, variable or element is told with the nearest known names.
*/
#ifndef PANEL_HOST_SCRIPT_H
#define PANEL_HOST_SCRIPT_H

#include "base/exit_status.h"
#include "base/host_error.h"
#include "script/script_run.h"
#include "script/script_usage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

/* ---------------------------------------------------------------------
** Lines and words
*/
struct ScriptWord {
    std::string text;
    bool quoted = false; /* written in double quotes: never a keyword */
};

struct ScriptLine {
    std::string file;
    int number = 0;
    std::vector<ScriptWord> words; /* words[0] is the command */
    std::string where() const { return file + ":" + std::to_string(number); }
    size_t args() const { return words.empty() ? 0 : words.size() - 1; }
    const std::string &arg(size_t n) const { return words[n + 1].text; }
    bool keyword(size_t n, const char *word) const { return !words[n + 1].quoted && words[n + 1].text == word; }
};

/* A fault in a script line, the HostError the parser lists by line; the
** message says what, the runner says where.  A step that failed keeps the
** kind of what failed (an output that could not be written, the host's own
** memory), else it is a finding. */
class ScriptError : public HostError {
public:
    explicit ScriptError(const std::string &message, ExitStatus kind = EXIT_FINDINGS) : HostError(message, kind) {}
};

/* The exit status a failure gives: EXIT_HOST_FAILED for the host's own
** memory, a HostError's kind, else EXIT_FINDINGS. */
ExitStatus failure_status(const std::exception &e);

/* ---------------------------------------------------------------------
** Run (script_run.h)
*/
using ScriptAction = std::function<void(ScriptRun &)>;

/* ---------------------------------------------------------------------
** Parse
*/
class ScriptParser;

struct ScriptCommand {
    const char *name;
    const char *usage; /* "update [COUNT]": its operands (script_usage.h) */
    std::function<ScriptAction(const ScriptLine &, ScriptParser &)> parse;
};

class ScriptCommands {
public:
    /* Adds the row, or replaces the one of its name; throws HostError for
    ** a usage not in the notation of script_usage.h. */
    void add(ScriptCommand command);
    const ScriptCommand *find(const std::string &name) const;
    const std::vector<ScriptCommand> &all() const { return commands_; }
    /* The forms of a row of this table's usage. */
    const std::vector<ScriptForm> &forms(const ScriptCommand &command) const;

private:
    std::vector<ScriptCommand> commands_;
    std::vector<std::vector<ScriptForm>> forms_; /* of commands_[k] */
};

/* The commands of this library (script_commands.cpp). */
ScriptCommands builtin_script_commands(void);

struct ScriptStep {
    ScriptLine line;
    ScriptAction action;
};

struct Script {
    std::string file;
    std::vector<ScriptStep> steps;
    bool names_module = false; /* has a `module` line */
};

/* Parse-time state and the checks that commands share. */
class ScriptParser {
public:
    explicit ScriptParser(const ScriptCommands &commands) : commands_(commands) {}

    /* Reads and checks the whole file; throws ScriptError listing every
    ** faulty line as "file:line: message". */
    Script parse_file(const std::string &path);
    Script parse_text(const std::string &file, const std::string &text);

    /* Shared argument checks; each throws ScriptError. */
    static double number(const std::string &word);
    static int32_t integer(const std::string &word);
    /* A variable by name from the host's table or by token number. */
    static uint32_t token(const std::string &word);
    ElementRef element(const std::string &word) const;
    void declare_alias(const std::string &name) { aliases_.insert(name); }
    const ScriptCommands &commands() const { return commands_; }
    /* The command a line names; throws ScriptError with suggestions. */
    const ScriptCommand &command_of(const ScriptLine &line) const;
    /* The line's operands counted against command's usage, then its
    ** parser's action; throws ScriptError. */
    ScriptAction parse_line(const ScriptCommand &command, const ScriptLine &line);
    /* How many times the line being parsed runs: a repeat's count, else
    ** 1; for parsers that bound what each run adds. */
    int32_t repeat_count() const { return repeat_count_; }
    void set_repeat_count(int32_t count) { repeat_count_ = count; }
    /* A `module NAME` line: noted, and handed to the module hook, which
    ** reads the names that module's catalogue gives for the lines after
    ** it (its HostError is the line's error). */
    void note_module(const std::string &name)
    {
        names_module_ = true;
        if (module_hook_)
            module_hook_(name);
    }
    bool module_named() const { return names_module_; }
    void set_module_hook(std::function<void(const std::string &)> hook) { module_hook_ = std::move(hook); }

    /* Word k of line as a file the script writes: a path inside the
    ** output folder (checked_output_name, user_paths.h) that no other
    ** output of the script names; what is "the PNG file", ...  Throws
    ** ScriptError. */
    std::string output_file(const ScriptLine &line, size_t k, const std::string &what);
    /* A file the command writes itself beside the script's (panel's
    ** pictures), name relative to the output folder; by says what it is. */
    void claim_output(const std::string &name, const std::string &by);

private:
    const ScriptCommands &commands_;
    std::set<std::string> aliases_;
    bool names_module_ = false;
    int32_t repeat_count_ = 1;
    std::map<std::string, std::string> outputs_; /* name as compared: who writes it */
    std::function<void(const std::string &)> module_hook_;
};

/* Runs every step; a failure throws ScriptError("file:line: message")
** with the failure's exit status.  A failure of the host itself (out of
** memory) says so, and that it was not the gauge's. */
void run_script(const Script &script, ScriptRun &run);

/* Splits one line into words: blanks separate, "..." quotes (with \" and
** \\ inside), # outside quotes starts a comment. Throws ScriptError. */
std::vector<ScriptWord> split_script_line(const std::string &text);

/* A word as messages show it: in single quotes, control and non-ASCII
** bytes as \xNN, cut after 40 characters with its length. */
std::string script_quoted(const std::string &word);

#endif
