/* script_commands.cpp: the built-in script commands, one parser each.
**
** A parser checks its line's words and returns the action; it reads
** nothing of the gauge, so a script is checked whole before it runs.
*/
#include "base/host_text.h"
#include "script/script.h"
#include "script/user_paths.h"
#include "services/torque_units.h"
#include "services/variable_store.h"

/* ---------------------------------------------------------------------
** Module and routines
*/
static ScriptAction parse_module(const ScriptLine &line, ScriptParser &parser)
{
    ScriptParser::need_args(line, 1, 1);
    parser.note_module();
    const std::string &name = line.arg(0);
    refuse_device_path(name, "the module");
    return [name](ScriptRun &run) { run.load(name); };
}

static ScriptAction parse_query(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) {
        run.session().query();
        run.say("query");
    };
}

static ScriptAction parse_install(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 1);
    bool given = line.args() == 1;
    uint32_t arg = given ? (uint32_t)ScriptParser::integer(line.arg(0)) : 0;
    return [given, arg](ScriptRun &run) {
        GaugeSession &s = run.session();
        uint32_t install_arg = given ? arg : s.install_arg();
        s.install(install_arg);
        run.say("install (install_arg " + host_hex(install_arg) +
                "): " + std::to_string(s.elements().elements().size()) + " elements");
        if (!s.elements().naming_note().empty())
            run.say(s.elements().naming_note());
        run.take_new_key_events();
    };
}

static ScriptAction parse_initialize(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) {
        run.session().initialize();
        run.say("initialize");
    };
}

static ScriptAction parse_update(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 1);
    int32_t count = line.args() ? ScriptParser::integer(line.arg(0)) : 1;
    if (count < 1)
        throw ScriptError("update count must be 1 or more, not " + line.arg(0));
    return [count](ScriptRun &run) {
        if (run.loaded() && !run.session().elements().installed())
            throw HostError("update: the gauge is not installed (run 'install' first, as the simulator does)");
        for (int32_t k = 0; k < count; k++)
            run.update();
    };
}

static ScriptAction parse_generate(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 1, 1);
    uint32_t arg = (uint32_t)ScriptParser::integer(line.arg(0));
    return [arg](ScriptRun &run) {
        run.session().generate(arg);
        run.say("generate " + std::to_string(arg));
    };
}

static ScriptAction parse_draw(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) {
        run.session().draw();
        run.say("draw");
    };
}

static ScriptAction parse_kill(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) {
        run.session().kill();
        run.say("kill");
    };
}

/* ---------------------------------------------------------------------
** Variables
*/
static VarKind kind_of(uint32_t token)
{
    const VariableInfo *info = variable_by_token(token);
    return info ? info->kind : VarKind::Double;
}

/* set VAR VALUE | set VAR percent P | int N | double X | text T | null */
static ScriptAction parse_set(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 2, 3);
    uint32_t token = ScriptParser::token(line.arg(0));
    VarKind kind = kind_of(token);
    std::string form;
    std::string word = line.arg(1);
    if (line.args() == 3) {
        for (const char *f : {"percent", "int", "double", "text"})
            if (line.keyword(1, f))
                form = f;
        if (form.empty())
            throw ScriptError(script_quoted(line.arg(1)) + " is not a value form (percent, int, double, text)");
        word = line.arg(2);
    } else if (line.keyword(1, "percent") || line.keyword(1, "int") || line.keyword(1, "double") ||
               line.keyword(1, "text")) {
        throw ScriptError("missing value after " + script_quoted(line.arg(1)));
    } else if (line.keyword(1, "null")) {
        form = "null";
    } else {
        form = kind == VarKind::Integer ? "int" : kind == VarKind::Text ? "text" : "double";
    }

    std::string note;
    std::function<void(VariableStore &)> store;
    if (form == "percent") {
        double percent = ScriptParser::number(word);
        double raw = torque_raw_for_percent(percent);
        note = " (" + host_number(percent) + " percent)";
        store = [token, raw](VariableStore &v) { v.set_double(token, raw); };
    } else if (form == "double") {
        double value = ScriptParser::number(word);
        store = [token, value](VariableStore &v) { v.set_double(token, value); };
    } else if (form == "int") {
        int32_t value = ScriptParser::integer(word);
        store = [token, value](VariableStore &v) { v.set_int(token, value); };
    } else if (form == "text") {
        store = [token, word](VariableStore &v) { v.set_text(token, word); };
    } else {
        store = [token](VariableStore &v) { v.set_null_text(token); };
    }
    return [token, store, note](ScriptRun &run) {
        VariableStore &vars = run.session().vars();
        store(vars);
        run.say("set " + vars.describe(token) + note);
    };
}

static ScriptAction parse_print(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 1, 64);
    std::vector<uint32_t> tokens;
    for (size_t k = 0; k < line.args(); k++)
        tokens.push_back(ScriptParser::token(line.arg(k)));
    return [tokens](ScriptRun &run) {
        for (uint32_t token : tokens)
            run.say(run.session().vars().describe(token));
    };
}

/* ---------------------------------------------------------------------
** Elements, clicks and the trace
*/
static ScriptAction parse_name(const ScriptLine &line, ScriptParser &parser)
{
    ScriptParser::need_args(line, 2, 2);
    ElementRef ref = parser.element(line.arg(0));
    if (!ref.index)
        throw ScriptError("'name' takes an element number, not " + script_quoted(line.arg(0)));
    std::string alias = line.arg(1);
    if (alias.empty() || (alias[0] >= '0' && alias[0] <= '9') || alias.find('.') != std::string::npos)
        throw ScriptError("bad element name " + script_quoted(alias) + " (a name starts with a letter and has no dot)");
    parser.declare_alias(alias);
    int index = ref.index;
    return [index, alias](ScriptRun &run) { run.set_alias(alias, index); };
}

static ScriptAction parse_click(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 2, 2);
    int32_t x = ScriptParser::integer(line.arg(0));
    int32_t y = ScriptParser::integer(line.arg(1));
    return [x, y](ScriptRun &run) {
        /* A panel's script without a chosen gauge clicks in window pixels. */
        std::string outcome = run.window_chosen() ? run.panel()->click_window(x, y) : run.session().click(x, y).outcome;
        run.say("click " + std::to_string(x) + "," + std::to_string(y) + ": " + outcome);
        run.take_new_key_events();
    };
}

static ScriptAction parse_show(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) { run.show_elements(); };
}

static ScriptAction parse_echo(const ScriptLine &line, ScriptParser &)
{
    std::string text;
    for (size_t k = 0; k < line.args(); k++) {
        if (k)
            text += ' ';
        text += line.arg(k);
    }
    return [text](ScriptRun &run) { run.say(text); };
}

static ScriptAction parse_trace(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 1, 1);
    TraceMode mode;
    if (line.keyword(0, "changes"))
        mode = TraceMode::Changes;
    else if (line.keyword(0, "all"))
        mode = TraceMode::All;
    else if (line.keyword(0, "quiet"))
        mode = TraceMode::Quiet;
    else
        throw ScriptError("trace takes changes, all or quiet, not " + script_quoted(line.arg(0)));
    return [mode](ScriptRun &run) {
        run.set_trace_mode(mode);
        if (mode == TraceMode::Changes && run.loaded() && !run.session().elements().elements().empty())
            run.remember_state();
    };
}

/* ---------------------------------------------------------------------
** Repeat
*/

/* repeat COUNT COMMAND...: the command's own parser checks its words once;
** the action runs COUNT times.  A repeat does not nest. */
static ScriptAction parse_repeat(const ScriptLine &line, ScriptParser &parser)
{
    ScriptParser::need_args(line, 2, 256);
    int32_t count = ScriptParser::integer(line.arg(0));
    if (count < 1)
        throw ScriptError("repeat count must be 1 or more, not " + line.arg(0));
    ScriptLine inner = line;
    inner.words.erase(inner.words.begin(), inner.words.begin() + 2);
    if (line.keyword(1, "repeat"))
        throw ScriptError("repeat: a repeat does not repeat another (multiply the counts)");
    const ScriptCommand *command = nullptr;
    try {
        command = &parser.command_of(inner);
    } catch (const ScriptError &e) {
        throw ScriptError(std::string("repeat: ") + e.what());
    }
    parser.set_repeat_count(count);
    ScriptAction action;
    try {
        action = command->parse(inner, parser);
    } catch (...) {
        parser.set_repeat_count(1);
        throw;
    }
    parser.set_repeat_count(1);
    return [count, action](ScriptRun &run) {
        for (int32_t k = 0; k < count; k++)
            action(run);
    };
}

/* ---------------------------------------------------------------------
** Table
*/
ScriptCommands builtin_script_commands(void)
{
    static const ScriptCommand rows[] = {
        /* name        usage                                        parser */
        {"module",     "module FILE.gau",                                                      parse_module    },
        {"name",       "name ELEMENT_NUMBER NAME",                                             parse_name      },
        {"set",        "set VAR VALUE | set VAR percent|int|double|text VALUE | set VAR null", parse_set       },
        {"print",      "print VAR...",                                                         parse_print     },
        {"query",      "query",                                                                parse_query     },
        {"install",    "install [INSTALL_ARG]",                                                parse_install   },
        {"initialize", "initialize",                                                           parse_initialize},
        {"update",     "update [COUNT]",                                                       parse_update    },
        {"generate",   "generate ARG",                                                         parse_generate  },
        {"draw",       "draw",                                                                 parse_draw      },
        {"kill",       "kill",                                                                 parse_kill      },
        {"click",      "click X Y",                                                            parse_click     },
        {"show",       "show",                                                                 parse_show      },
        {"echo",       "echo TEXT...",                                                         parse_echo      },
        {"trace",      "trace changes|all|quiet",                                              parse_trace     },
        {"repeat",     "repeat COUNT COMMAND...",                                              parse_repeat    },
    };
    ScriptCommands commands;
    for (const ScriptCommand &row : rows)
        commands.add(row);
    return commands;
}
