/* script_commands.cpp: the built-in script commands, one parser each.
**
** A parser checks its line's words and returns the action; it reads
** nothing of the gauge, so a script is checked whole before it runs.  How
** many words a line has was checked against its row's usage before.
*/
#include "base/host_text.h"
#include "script/script.h"
#include "script/user_paths.h"
#include "services/var_kinds.h"
#include "services/var_units.h"
#include "services/variable_store.h"

#include <cmath>

/* ---------------------------------------------------------------------
** Module and routines
*/
static ScriptAction parse_module(const ScriptLine &line, ScriptParser &parser)
{
    const std::string &name = line.arg(0);
    refuse_device_path(name, "the module");
    try {
        parser.note_module(name);
    } catch (const ScriptError &) {
        throw;
    } catch (const HostError &e) {
        throw ScriptError(e.what());
    }
    return [name](ScriptRun &run) { run.load(name); };
}

static ScriptAction parse_query(const ScriptLine &, ScriptParser &)
{
    return [](ScriptRun &run) {
        run.session().query();
        run.say("query");
    };
}

static ScriptAction parse_install(const ScriptLine &line, ScriptParser &)
{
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

static ScriptAction parse_initialize(const ScriptLine &, ScriptParser &)
{
    return [](ScriptRun &run) {
        run.session().initialize();
        run.say("initialize");
    };
}

static ScriptAction parse_update(const ScriptLine &line, ScriptParser &)
{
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
    uint32_t arg = (uint32_t)ScriptParser::integer(line.arg(0));
    return [arg](ScriptRun &run) {
        run.session().generate(arg);
        run.say("generate " + std::to_string(arg));
    };
}

static ScriptAction parse_draw(const ScriptLine &, ScriptParser &)
{
    return [](ScriptRun &run) {
        run.session().draw();
        run.say("draw");
    };
}

static ScriptAction parse_kill(const ScriptLine &, ScriptParser &)
{
    return [](ScriptRun &run) {
        run.session().kill();
        run.say("kill");
    };
}

/* ---------------------------------------------------------------------
** Variables
*/
/* What a set line does: store the value, say it (with the note of its
** unit), and warn of it. */
static ScriptAction set_action(uint32_t token, const std::function<void(VariableStore &)> &store,
                               const std::string &note = "", const std::string &warning = "")
{
    return [token, store, note, warning](ScriptRun &run) {
        VariableStore &vars = run.session().vars();
        store(vars);
        run.say("set " + vars.describe(token) + note);
        if (!warning.empty())
            run.say("warning: " + warning);
    };
}

/* The kind word n of line forces (`set VAR int N`), when it is one. */
static bool forced_kind(const ScriptLine &line, size_t n, VarKind *kind)
{
    return !line.words[n + 1].quoted && var_kind_of_set_word(line.arg(n), kind);
}

/* set VAR VALUE [UNIT] | set VAR percent|KIND VALUE | set VAR null
**
** A number given with a unit word is converted into the variable's unit
** (var_units.h); the trace says the value in that unit, and a warning
** follows a value the unit makes unlikely.  A kind's set word (var_kinds.h)
** serves the value in that kind whatever the catalogue says.  The older
** `set VAR percent P` is `set VAR P percent`; for a token no catalogue
** names it takes the engine's torque scale, as it always has. */
static ScriptAction parse_set(const ScriptLine &line, ScriptParser &)
{
    uint32_t token = ScriptParser::token(line.arg(0));
    const VariableInfo *info = variable_by_token(token);
    VarKind kind = info ? info->kind : UNNAMED_TOKEN_KIND;
    std::string unit = info ? info->unit : "";
    std::string name = info ? info->name : line.arg(0);
    std::string word = line.arg(1), unit_word;
    bool percent = line.keyword(1, "percent");
    bool forced = !percent && forced_kind(line, 1, &kind);
    if (line.args() == 3 && (percent || forced)) {
        word = line.arg(2);
        if (percent) {
            kind = VarKind::Double;
            unit_word = "percent";
            if (!info)
                unit = "torque_raw";
        }
    } else if (line.args() == 3) {
        if (kind != VarKind::Double)
            throw ScriptError(name + " is " + var_kind_row(kind).noun + ": it takes no unit word (not " +
                              script_quoted(line.arg(2)) + ")");
        unit_word = line.arg(2);
    } else if (percent || forced) {
        throw ScriptError("missing value after " + script_quoted(line.arg(1)));
    } else if (line.keyword(1, "null")) {
        return set_action(token, [token](VariableStore &v) { v.set_null_text(token); });
    }
    switch (kind) {
    case VarKind::Double:
        break;
    case VarKind::Integer: {
        int32_t value = ScriptParser::integer(word);
        return set_action(token, [token, value](VariableStore &v) { v.set_int(token, value); });
    }
    case VarKind::Text:
        return set_action(token, [token, word](VariableStore &v) { v.set_text(token, word); });
    }
    double given = ScriptParser::number(word), value = given;
    if (!unit_word.empty()) {
        try {
            value = unit_convert(name, unit, value, unit_word);
        } catch (const ScriptError &) {
            throw;
        } catch (const HostError &e) {
            throw ScriptError(e.what());
        }
    }
    std::string note = unit_note(unit, value);
    /* A converted value says what it was given as. */
    if (note.size() > 2 && !(value == given || (std::isnan(value) && std::isnan(given))) && !unit_is_torque(unit))
        note.insert(note.size() - 1, ", from " + word + " " + unit_word);
    return set_action(
        token, [token, value](VariableStore &v) { v.set_double(token, value); }, note, unit_warning(name, unit, value));
}

static ScriptAction parse_print(const ScriptLine &line, ScriptParser &)
{
    std::vector<std::pair<uint32_t, std::string>> tokens; /* token, unit */
    for (size_t k = 0; k < line.args(); k++) {
        uint32_t token = ScriptParser::token(line.arg(k));
        const VariableInfo *info = variable_by_token(token);
        tokens.emplace_back(token, info ? info->unit : "");
    }
    return [tokens](ScriptRun &run) {
        for (const auto &[token, unit] : tokens) {
            VarValueOf v = run.session().vars().get(token);
            run.say(run.session().vars().describe(token) + (v.kind == VarKind::Double ? unit_note(unit, v.d) : ""));
        }
    };
}

/* ---------------------------------------------------------------------
** Elements, clicks and the trace
*/
static ScriptAction parse_name(const ScriptLine &line, ScriptParser &parser)
{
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
    int32_t x = ScriptParser::integer(line.arg(0));
    int32_t y = ScriptParser::integer(line.arg(1));
    return [x, y](ScriptRun &run) {
        /* A panel's script without a chosen gauge clicks in window pixels. */
        std::string outcome = run.window_chosen() ? run.panel()->click_window(x, y) : run.session().click(x, y).outcome;
        run.say("click " + std::to_string(x) + "," + std::to_string(y) + ": " + outcome);
        run.take_new_key_events();
    };
}

static ScriptAction parse_show(const ScriptLine &, ScriptParser &)
{
    return [](ScriptRun &run) { run.show_elements(); };
}

static ScriptAction parse_echo(const ScriptLine &line, ScriptParser &)
{
    std::string text;
    // Words are joined with one blank, so `echo a   b` says "a b"; quote the text to keep its
    // spacing. With no words, empty text is said.
    for (size_t k = 0; k < line.args(); k++) {
        if (k)
            text += ' ';
        text += line.arg(k);
    }
    return [text](ScriptRun &run) { run.say(text); };
}

static ScriptAction parse_trace(const ScriptLine &line, ScriptParser &)
{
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

/* repeat COUNT COMMAND...: the command's words are checked once, as its
** own line's would be; the action runs COUNT times.  A repeat does not
** nest. */
static ScriptAction parse_repeat(const ScriptLine &line, ScriptParser &parser)
{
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
        action = parser.parse_line(*command, inner);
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
/* set's forms name the words that force a kind from the kinds' rows. */
static const char *set_usage(void)
{
    static const std::string usage = "set VAR VALUE [UNIT] | set VAR percent|" +
                                     var_kind_list(&VarKindRow::set_word, "", "|", "|") + " VALUE | set VAR null";
    return usage.c_str();
}

ScriptCommands builtin_script_commands(void)
{
    static const ScriptCommand rows[] = {
        /* name        usage                       parser */
        {"module",     "module FILE.gau",          parse_module    },
        {"name",       "name ELEMENT_NUMBER NAME", parse_name      },
        {"set",        set_usage(),                parse_set       },
        {"print",      "print VAR...",             parse_print     },
        {"query",      "query",                    parse_query     },
        {"install",    "install [INSTALL_ARG]",    parse_install   },
        {"initialize", "initialize",               parse_initialize},
        {"update",     "update [COUNT]",           parse_update    },
        {"generate",   "generate ARG",             parse_generate  },
        {"draw",       "draw",                     parse_draw      },
        {"kill",       "kill",                     parse_kill      },
        {"click",      "click X Y",                parse_click     },
        {"show",       "show",                     parse_show      },
        {"echo",       "echo [TEXT...]",           parse_echo      },
        {"trace",      "trace changes|all|quiet",  parse_trace     },
        {"repeat",     "repeat COUNT COMMAND...",  parse_repeat    },
    };
    ScriptCommands commands;
    for (const ScriptCommand &row : rows)
        commands.add(row);
    return commands;
}
