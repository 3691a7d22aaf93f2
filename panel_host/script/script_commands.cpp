/* script_commands.cpp: the built-in script commands, one parser each.
**
** A parser checks its line's words and returns the action; it reads
** nothing of the gauge, so a script is checked whole before it runs.
*/
#include "script/script.h"
#include "base/host_text.h"
#include "services/torque_units.h"
#include "services/variable_store.h"

#include <fstream>
#include <memory>

/* ---------------------------------------------------------------------
** Module and routines
*/
static ScriptAction parse_module(const ScriptLine &line, ScriptParser &parser)
{
    ScriptParser::need_args(line, 1, 1);
    parser.note_module();
    const std::string &name = line.arg(0);
    return [name](ScriptRun &run) { run.load(name); };
}

static ScriptAction parse_query(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) {
        run.session().query();
        run.trace() << "query\n";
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
        run.trace() << "install (install_arg " << host_hex(install_arg) << "): " << s.elements().elements().size()
                    << " elements\n";
        run.trace_new_key_events();
    };
}

static ScriptAction parse_initialize(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) {
        run.session().initialize();
        run.trace() << "initialize\n";
    };
}

static ScriptAction parse_update(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 1);
    int32_t count = line.args() ? ScriptParser::integer(line.arg(0)) : 1;
    if (count < 1)
        throw ScriptError("update count must be 1 or more, not " + line.arg(0));
    return [count](ScriptRun &run) {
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
        run.trace() << "generate " << arg << "\n";
    };
}

static ScriptAction parse_draw(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) {
        run.session().draw();
        run.trace() << "draw\n";
    };
}

static ScriptAction parse_kill(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 0, 0);
    return [](ScriptRun &run) {
        run.session().kill();
        run.trace() << "kill\n";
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
        run.trace() << "set " << vars.describe(token) << note << "\n";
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
            run.trace() << run.session().vars().describe(token) << "\n";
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
        ClickResult result = run.session().click(x, y);
        run.trace() << "click " << x << "," << y << ": " << result.outcome << "\n";
        run.trace_new_key_events();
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
    return [text](ScriptRun &run) { run.trace() << text << "\n"; };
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
** CSV of per-update values
*/
using CsvColumn = std::function<std::string(ScriptRun &)>;

static std::string csv_cell(const std::string &text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

/* update | key | VAR | VAR:percent | ELEMENT.FIELD */
static CsvColumn csv_column(const std::string &spec, const ScriptParser &parser)
{
    if (spec == "update")
        return [](ScriptRun &run) { return std::to_string(run.session().update_number()); };
    if (spec == "key")
        return [](ScriptRun &run) {
            GaugeSession &s = run.session();
            std::string keys;
            for (const KeyEvent &k : s.keys().events()) {
                if (k.update_number != s.update_number())
                    continue;
                if (!keys.empty())
                    keys += ' ';
                keys += std::to_string(k.event);
            }
            return keys;
        };
    size_t dot = spec.find('.');
    if (dot != std::string::npos) {
        ElementRef ref = parser.element(spec.substr(0, dot));
        std::string field = spec.substr(dot + 1);
        static const char *const fields[] = {"text", "value", "hidden", "shift_x", "shift_y", "turn"};
        bool known = false;
        for (const char *f : fields)
            known = known || field == f;
        if (!known)
            throw ScriptError("unknown element field " + script_quoted(field) + " in " + script_quoted(spec) +
                              "' (text, value, hidden, shift_x, shift_y, turn)");
        return [ref, field](ScriptRun &run) {
            HostElement &e = run.element(ref);
            const ElementState &s = e.state;
            if (field == "text")
                return std::string(s.text ? s.text : "");
            if (field == "hidden")
                return std::string(e.hidden() ? "1" : "0");
            double v = field == "value" ? s.value : field == "shift_x" ? s.shift_x : field == "shift_y" ? s.shift_y : s.turn;
            return host_number(v);
        };
    }
    bool percent = false;
    std::string name = spec;
    size_t colon = spec.find(':');
    if (colon != std::string::npos) {
        if (spec.substr(colon + 1) != "percent")
            throw ScriptError("unknown variable column form " + script_quoted(spec) + " (VAR or VAR:percent)");
        percent = true;
        name = spec.substr(0, colon);
    }
    uint32_t token = ScriptParser::token(name);
    return [token, percent](ScriptRun &run) {
        VarValueOf v = run.session().vars().get(token);
        if (percent)
            return host_number(torque_percent_of_raw(v.d));
        switch (v.kind) {
        case VarKind::Integer:
            return std::to_string(v.i);
        case VarKind::Text:
            return std::string(v.s ? v.s : "");
        default:
            return host_number(v.d);
        }
    };
}

static ScriptAction parse_csv(const ScriptLine &line, ScriptParser &parser)
{
    ScriptParser::need_args(line, 1, 256);
    if (line.args() == 1 && line.keyword(0, "off"))
        return [](ScriptRun &run) { run.set_update_observer("csv", nullptr); };
    if (line.args() < 2)
        throw ScriptError("csv needs a file and at least one column");
    const std::string &file = line.arg(0);
    std::vector<std::string> header;
    std::vector<CsvColumn> columns;
    for (size_t k = 1; k < line.args(); k++) {
        header.push_back(line.arg(k));
        columns.push_back(csv_column(line.arg(k), parser));
    }
    return [file, header, columns](ScriptRun &run) {
        std::string path = run.output_path(file);
        auto out = std::make_shared<std::ofstream>(path, std::ios::binary);
        if (!*out)
            throw HostError("cannot write the CSV file " + path);
        for (size_t k = 0; k < header.size(); k++)
            *out << (k ? "," : "") << csv_cell(header[k]);
        *out << "\n";
        run.trace() << "csv " << path << ": one row per update\n";
        run.set_update_observer("csv", [out, columns](ScriptRun &r) {
            for (size_t k = 0; k < columns.size(); k++)
                *out << (k ? "," : "") << csv_cell(columns[k](r));
            *out << "\n";
            out->flush();
        });
    };
}

/* ---------------------------------------------------------------------
** Table
*/
ScriptCommands builtin_script_commands(void)
{
    static const ScriptCommand rows[] = {
        /* name        usage                                        parser */
        {"module",     "module FILE.gau",                           parse_module},
        {"name",       "name ELEMENT_NUMBER NAME",                  parse_name},
        {"set",        "set VAR VALUE | set VAR percent|int|double|text VALUE | set VAR null", parse_set},
        {"print",      "print VAR...",                              parse_print},
        {"query",      "query",                                     parse_query},
        {"install",    "install [INSTALL_ARG]",                     parse_install},
        {"initialize", "initialize",                                parse_initialize},
        {"update",     "update [COUNT]",                            parse_update},
        {"generate",   "generate ARG",                              parse_generate},
        {"draw",       "draw",                                      parse_draw},
        {"kill",       "kill",                                      parse_kill},
        {"click",      "click X Y",                                 parse_click},
        {"show",       "show",                                      parse_show},
        {"echo",       "echo TEXT...",                              parse_echo},
        {"trace",      "trace changes|all|quiet",                   parse_trace},
        {"csv",        "csv FILE COLUMN... | csv off",              parse_csv},
    };
    ScriptCommands commands;
    for (const ScriptCommand &row : rows)
        commands.add(row);
    return commands;
}
