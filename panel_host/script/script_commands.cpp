/* script_commands.cpp: the built-in script commands, one parser each.
**
** A parser checks its line's words and returns the action; it reads
** nothing of the gauge, so a script is checked whole before it runs.
*/
#include "base/host_text.h"
#include "script/script.h"
#include "script/user_paths.h"
#include "services/var_units.h"

#include "services/variable_store.h"
#include <cmath>

/* ---------------------------------------------------------------------
** Module and routines
*/
static ScriptAction parse_module(const ScriptLine &line, ScriptParser &parser)
{
    ScriptParser::need_args(line, 1, 1);
    const std::string &name = line.arg(0);
    refuse_device_path(name, "the module");
    try {
        // This runs while the script is being checked, not when it runs: the hook can read the
        // module's variable names here, and the lines below may then use them.
        parser.note_module(name);
    } catch (const ScriptError &) {
        // ScriptError is itself a HostError, so it has to be caught first to pass through with its
        // own status. Any other HostError is rewrapped below, because parse_text collects
        // ScriptErrors alone and a plain HostError would end the check of the whole script.
        throw;
    } catch (const HostError &e) {
        throw ScriptError(e.what());
    }
    // The capture copies the string. The reference points into a line that parse_text drops after
    // each pass, while the action runs much later.
    return [name](ScriptRun &run) { run.load(name); };
}

static ScriptAction parse_query(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    // The trace line comes after the call, so a query that throws leaves no "query" in the trace.
    return [](ScriptRun &run) {
        run.session().query();
        run.say("query");
    };
}

static ScriptAction parse_install(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 1);
    bool given = line.args() == 1;
    // The cast keeps the bit pattern: -1 and 0xFFFFFFFF both reach the gauge as 4294967295.
    uint32_t arg = given ? (uint32_t)ScriptParser::integer(line.arg(0)) : 0;
    return [given, arg](ScriptRun &run) {
        GaugeSession &s = run.session();
        // Without an argument the session's own value is used. It is asked for when the step runs,
        // since a parser has no session to ask.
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
    // Zero and negative counts are refused while checking, so the loop in the action runs at least
    // once.
    if (count < 1)
        throw ScriptError("update count must be 1 or more, not " + line.arg(0));
    return [count](ScriptRun &run) {
        // Whether the gauge is installed depends on the steps before this one, so it is tested at
        // run time. loaded() is asked first so that session() is not touched on a run without a
        // module.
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
        // The argument is unsigned by now, so `generate -1` is traced as 4294967295.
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
static bool is_value_form(const ScriptLine &line, size_t n)
{
    // keyword() is false for a quoted word, so `set VAR "percent"` is not taken as a form. Word n
    // must exist, as keyword() does not check its index; parse_set's need_args sees to that.
    for (const char *f : {"percent", "int", "double", "text"})
        if (line.keyword(n, f))
            return true;
    return false;
}

/* set VAR VALUE [UNIT] | set VAR percent|int|double|text VALUE | set VAR null
**
** A number given with a unit word is converted into the variable's unit
** (var_units.h); the trace says the value in that unit, and a warning
** follows a value the unit makes unlikely.  The older `set VAR percent P`
** is `set VAR P percent`; for a token no catalogue names it takes the
** engine's torque scale, as it always has. */
static ScriptAction parse_set(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 2, 3);
    uint32_t token = ScriptParser::token(line.arg(0));
    const VariableInfo *info = variable_by_token(token);
    // A token that no catalogue names is treated as a double without a unit.
    VarKind kind = info ? info->kind : VarKind::Double;
    std::string unit = info ? info->unit : "";
    std::string name = info ? info->name : line.arg(0);
    std::string form, word = line.arg(1), unit_word;
    // An explicit form is tried before the unit word and overrides the catalogue's kind: `set VAR
    // int 5` stores an integer whatever kind the variable is listed as.
    if (line.args() == 3 && is_value_form(line, 1)) {
        form = line.arg(1);
        word = line.arg(2);
        // percent is turned into a double with the unit word "percent", so that `set VAR percent
        // 60` and `set VAR 60 percent` share the conversion below.
        if (form == "percent") {
            form = "double";
            unit_word = "percent";
            if (!info)
                unit = "torque_raw";
        }
    } else if (line.args() == 3) {
        // Reached when the middle word is no form, so the third word can only be a unit, and units
        // are converted for doubles alone.
        if (kind != VarKind::Double)
            throw ScriptError(name + " is " + (kind == VarKind::Text ? "a text" : "an integer") +
                              ": it takes no unit word (not " + script_quoted(line.arg(2)) + ")");
        form = "double";
        unit_word = line.arg(2);
    } else if (is_value_form(line, 1)) {
        // `set VAR text` stops here as a form without its value. To store the word itself, quote
        // it: `set VAR "text"`.
        throw ScriptError("missing value after " + script_quoted(line.arg(1)));
    } else if (line.keyword(1, "null")) {
        // A quoted "null" falls through to the next branch, where a text variable gets the four
        // letters instead of a null.
        form = "null";
    } else {
        form = kind == VarKind::Integer ? "int" : kind == VarKind::Text ? "text" : "double";
    }

    std::string note, warning;
    std::function<void(VariableStore &)> store;
    if (form == "double") {
        double given = ScriptParser::number(word), value = given;
        if (!unit_word.empty()) {
            try {
                // The conversion is done once, while checking, so a unit that does not suit the
                // variable is reported with its line before anything runs.
                value = unit_convert(name, unit, value, unit_word);
            } catch (const ScriptError &) {
                throw;
            } catch (const HostError &e) {
                throw ScriptError(e.what());
            }
        }
        // The note is the tail of the trace line. The "from" part goes in before its last
        // character, and only if conversion changed the number; two NaNs count as unchanged, which
        // == alone would not say.
        note = unit_note(unit, value);
        /* A converted value says what it was given as. */
        if (note.size() > 2 && !(value == given || (std::isnan(value) && std::isnan(given))) && !unit_is_torque(unit))
            note.insert(note.size() - 1, ", from " + word + " " + unit_word);
        warning = unit_warning(name, unit, value);
        // Each store function holds copies of the token and value, so it needs neither the line
        // nor the parser when it runs.
        store = [token, value](VariableStore &v) { v.set_double(token, value); };
    } else if (form == "int") {
        int32_t value = ScriptParser::integer(word);
        store = [token, value](VariableStore &v) { v.set_int(token, value); };
    } else if (form == "text") {
        store = [token, word](VariableStore &v) { v.set_text(token, word); };
    } else {
        store = [token](VariableStore &v) { v.set_null_text(token); };
    }
    return [token, store, note, warning](ScriptRun &run) {
        VariableStore &vars = run.session().vars();
        store(vars);
        // describe() is called after the store, so the trace shows what the variable holds now,
        // not the word in the script.
        run.say("set " + vars.describe(token) + note);
        if (!warning.empty())
            run.say("warning: " + warning);
    };
}

static ScriptAction parse_print(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 1, 64);
    std::vector<std::pair<uint32_t, std::string>> tokens; /* token, unit */
    for (size_t k = 0; k < line.args(); k++) {
        uint32_t token = ScriptParser::token(line.arg(k));
        const VariableInfo *info = variable_by_token(token);
        // The unit is looked up now and kept with the token, so the action does no catalogue
        // search.
        tokens.emplace_back(token, info ? info->unit : "");
    }
    return [tokens](ScriptRun &run) {
        for (const auto &[token, unit] : tokens) {
            // The kind is taken from the stored value, not from the catalogue: a variable that was
            // set with the int form prints without a unit note.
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
    ScriptParser::need_args(line, 2, 2);
    ElementRef ref = parser.element(line.arg(0));
    // element() fills index for a word that starts with a digit and leaves it 0 for a name, so
    // this turns away names such as needle3.
    if (!ref.index)
        throw ScriptError("'name' takes an element number, not " + script_quoted(line.arg(0)));
    std::string alias = line.arg(1);
    // A leading digit is refused because element() reads such a word as a number and would never
    // look the alias up.
    if (alias.empty() || (alias[0] >= '0' && alias[0] <= '9') || alias.find('.') != std::string::npos)
        throw ScriptError("bad element name " + script_quoted(alias) + " (a name starts with a letter and has no dot)");
    // Two steps are needed: the parser learns the alias now, so that later lines using it pass
    // their check, and the run binds it to the element when the action is reached. Lines above
    // this one do not know the alias.
    parser.declare_alias(alias);
    int index = ref.index;
    return [index, alias](ScriptRun &run) { run.set_alias(alias, index); };
}

static ScriptAction parse_click(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 2, 2);
    // Coordinates may be negative or outside the gauge; the parser checks just that they are
    // 32-bit integers.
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
        // On a switch to changes the present state is remembered at once, provided that a module
        // is loaded and has elements. The loaded() test must stay in front of the session() calls.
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
    // Dropping `repeat` and COUNT makes the rest an ordinary line: `repeat 3 update 2` becomes
    // `update 2`, with the command in words[0] and one argument. File and line number stay, so
    // errors still point to the right place.
    inner.words.erase(inner.words.begin(), inner.words.begin() + 2);
    // Argument 1 of the outer line is the inner command. A quoted "repeat" passes this test but is
    // refused by command_of, which accepts no quoted command.
    if (line.keyword(1, "repeat"))
        throw ScriptError("repeat: a repeat does not repeat another (multiply the counts)");
    const ScriptCommand *command = nullptr;
    try {
        command = &parser.command_of(inner);
    } catch (const ScriptError &e) {
        throw ScriptError(std::string("repeat: ") + e.what());
    }
    // The inner parser can read the count through repeat_count(). It must be back at 1 on both
    // ways out: parse_text goes on after a faulty line, and the lines below would otherwise be
    // taken as repeated.
    parser.set_repeat_count(count);
    ScriptAction action;
    try {
        action = command->parse(inner, parser);
    } catch (...) {
        parser.set_repeat_count(1);
        throw;
    }
    parser.set_repeat_count(1);
    // One action object is run count times, so `repeat 3 update 2` makes 6 updates. An exception
    // from any round ends the repeat.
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
        {"module",     "module FILE.gau",                                                             parse_module    },
        {"name",       "name ELEMENT_NUMBER NAME",                                                    parse_name      },
        {"set",        "set VAR VALUE [UNIT] | set VAR percent|int|double|text VALUE | set VAR null", parse_set       },
        {"print",      "print VAR...",                                                                parse_print     },
        {"query",      "query",                                                                       parse_query     },
        {"install",    "install [INSTALL_ARG]",                                                       parse_install   },
        {"initialize", "initialize",                                                                  parse_initialize},
        {"update",     "update [COUNT]",                                                              parse_update    },
        {"generate",   "generate ARG",                                                                parse_generate  },
        {"draw",       "draw",                                                                        parse_draw      },
        {"kill",       "kill",                                                                        parse_kill      },
        {"click",      "click X Y",                                                                   parse_click     },
        {"show",       "show",                                                                        parse_show      },
        {"echo",       "echo TEXT...",                                                                parse_echo      },
        {"trace",      "trace changes|all|quiet",                                                     parse_trace     },
        {"repeat",     "repeat COUNT COMMAND...",                                                     parse_repeat    },
    };
    // Each call builds a fresh table, so a caller may add rows or replace one by name without
    // changing what the next caller gets.
    ScriptCommands commands;
    for (const ScriptCommand &row : rows)
        commands.add(row);
    return commands;
}
