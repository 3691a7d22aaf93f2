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
** and a parser.  An extension adds its rows with ScriptCommands::add; it
** can watch every update with ScriptRun::set_update_observer and write its
** files under ScriptRun::output_path.  panelhost links the library target
** panel_render_script when it exists and calls its
** add_render_script_commands(ScriptCommands &) on the built-in table.
*/
#ifndef PANEL_HOST_SCRIPT_H
#define PANEL_HOST_SCRIPT_H

#include "services/gauge_session.h"
#include "base/host_error.h"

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

/* A fault in a script line; the message says what, the runner says where. */
class ScriptError : public HostError {
public:
    explicit ScriptError(const std::string &message) : HostError(message) {}
};

/* ---------------------------------------------------------------------
** Run
*/
class ScriptRun;
using ScriptAction = std::function<void(ScriptRun &)>;

/* An element named by its 1-based index in tree order or by a name: an
** alias from a `name` line or the known name of a gauge's element. */
struct ElementRef {
    int index = 0;
    std::string name;
    std::string text() const { return index ? std::to_string(index) : name; }
};

struct ScriptOptions {
    std::string module_override;          /* --module: replaces the script's module */
    std::vector<std::string> search_dirs; /* where relative module names are looked for */
    std::string output_dir;               /* base of relative output files; empty: cwd */
};

/* What `update` prints after each update. */
enum class TraceMode { Changes, All, Quiet };

class ScriptRun {
public:
    ScriptRun(std::ostream &trace, ScriptOptions options);
    ~ScriptRun();

    std::ostream &trace() { return trace_; }
    const ScriptOptions &options() const { return options_; }

    /* Loads a module (closing any open session); name is resolved through
    ** the options' search directories unless it names an existing file. */
    void load(const std::string &name);
    bool loaded() const { return session_ != nullptr; }
    GaugeSession &session(); /* throws HostError when no module is loaded */

    HostElement &element(const ElementRef &ref);
    void set_alias(const std::string &name, int index) { aliases_[name] = index; }
    /* The name traces use: alias, known name, or empty. */
    std::string element_name(const HostElement &e) const;

    /* One full update (routine, generate 0, draw), then the trace of what
    ** changed and every update observer. */
    void update();
    /* Runs observer after every update from now on, under key; an empty
    ** observer removes the one of that key. */
    void set_update_observer(const std::string &key, std::function<void(ScriptRun &)> observer);
    void set_trace_mode(TraceMode mode) { trace_mode_ = mode; }

    /* path, taken relative to the output directory unless absolute. */
    std::string output_path(const std::string &path) const;

    /* Every element's state, one line each. */
    void show_elements();
    /* Marks the current state as seen, so the next trace shows changes from here. */
    void remember_state();

    /* The key events sent since the last call, printed with their update. */
    void trace_new_key_events();

private:
    std::vector<std::string> element_facts(const HostElement &e) const;

    std::ostream &trace_;
    ScriptOptions options_;
    std::unique_ptr<GaugeSession> session_;
    std::map<std::string, int> aliases_;
    std::map<std::string, std::function<void(ScriptRun &)>> observers_;
    TraceMode trace_mode_ = TraceMode::Changes;
    std::map<const ElementHeader *, std::vector<std::string>> seen_;
    size_t keys_traced_ = 0;
};

/* ---------------------------------------------------------------------
** Parse
*/
class ScriptParser;

struct ScriptCommand {
    const char *name;
    const char *usage; /* "update [COUNT]" */
    std::function<ScriptAction(const ScriptLine &, ScriptParser &)> parse;
};

class ScriptCommands {
public:
    void add(ScriptCommand command);
    const ScriptCommand *find(const std::string &name) const;
    const std::vector<ScriptCommand> &all() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;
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
    static void need_args(const ScriptLine &line, size_t least, size_t most);
    static double number(const std::string &word);
    static int32_t integer(const std::string &word);
    /* A variable by name from the host's table or by token number. */
    static uint32_t token(const std::string &word);
    ElementRef element(const std::string &word) const;
    void declare_alias(const std::string &name) { aliases_.insert(name); }
    void note_module() { names_module_ = true; }
    bool module_named() const { return names_module_; }

private:
    const ScriptCommands &commands_;
    std::set<std::string> aliases_;
    bool names_module_ = false;
};

/* Runs every step; a failure throws ScriptError("file:line: message"). */
void run_script(const Script &script, ScriptRun &run);

/* Splits one line into words: blanks separate, "..." quotes (with \" and
** \\ inside), # outside quotes starts a comment. Throws ScriptError. */
std::vector<ScriptWord> split_script_line(const std::string &text);

/* A word as messages show it: in single quotes, control and non-ASCII
** bytes as \xNN, cut after 40 characters with its length. */
std::string script_quoted(const std::string &word);

#endif
