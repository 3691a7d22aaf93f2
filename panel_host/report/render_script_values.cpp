/* render_script_values.cpp: reading plot values by their specs. */
#include "report/render_script_values.h"
#include "report/render_script_run.h"
#include "services/torque_units.h"
#include "services/variable_store.h"

#include <cmath>
#include <cstdlib>

/* Splits "name+1.5" into "name" and 1.5: the offset starts at the first
** sign after the name's first character whose remainder reads as a number. */
static std::string split_offset(const std::string &written, double *offset)
{
    *offset = 0.0;
    // Starting at 1 leaves a leading sign in the name. In "a-b+2" the remainder "-b+2" is no
    // number, so the loop goes on to "+2" and gives "a-b" and 2.
    for (size_t k = 1; k < written.size(); k++) {
        if (written[k] != '+' && written[k] != '-')
            continue;
        const char *start = written.c_str() + k;
        char *end = nullptr;
        double value = std::strtod(start, &end);
        // The whole remainder must be a number: "x+1+2" fails at the first sign and splits into
        // "x+1" and 2.
        if (end == start || *end != '\0')
            continue;
        *offset = value;
        return written.substr(0, k);
    }
    return written;
}

// The name and field are checked once, while parsing, but the returned reader looks the element up
// in the run at each sample.
static std::function<double(ScriptRun &)> element_reader(const std::string &written, size_t dot,
                                                         const ScriptParser &parser)
{
    ElementRef ref = parser.element(written.substr(0, dot));
    std::string field = written.substr(dot + 1);
    struct Field {
        const char *name;
        double (*get)(const HostElement &);
    };
    static const Field fields[] = {
        /* field      reader */
        {"value",     [](const HostElement &e) { return e.state.value; }},
        {"shift_x",   [](const HostElement &e) { return e.state.shift_x; }},
        {"shift_y",   [](const HostElement &e) { return e.state.shift_y; }},
        {"turn",      [](const HostElement &e) { return e.state.turn; }},
        {"hidden",    [](const HostElement &e) { return e.hidden() ? 1.0 : 0.0; }},
    };
    for (const Field &f : fields)
        if (field == f.name) {
            auto get = f.get;
            return [ref, get](ScriptRun &run) { return get(run.element(ref)); };
        }
    throw ScriptError("'" + written + "' is not a number to plot (value, shift_x, shift_y, turn, hidden)");
}

ScriptValue parse_script_value(const std::string &written, const ScriptParser &parser)
{
    double offset = 0.0;
    // The offset comes off first, so the point in "+1.5" isn't taken for the dot between element
    // and field.
    std::string name = split_offset(written, &offset);
    std::function<double(ScriptRun &)> read;
    if (name == "throttle") {
        read = [](ScriptRun &run) { return engine_throttle_of(run); };
    } else if (size_t dot = name.find('.'); dot != std::string::npos) {
        read = element_reader(name, dot, parser);
    } else {
        bool percent = false;
        if (size_t colon = name.find(':'); colon != std::string::npos) {
            if (name.substr(colon + 1) != "percent")
                throw ScriptError("unknown value form '" + written + "' (VAR or VAR:percent)");
            percent = true;
            name.resize(colon);
        }
        uint32_t token = ScriptParser::token(name);
        // A token without an entry passes here; the reader checks the kind again at each sample
        // and gives NaN for text.
        const VariableInfo *info = variable_by_token(token);
        if (info && info->kind == VarKind::Text)
            throw ScriptError("'" + name + "' is a text variable, not a number to plot");
        read = [token, percent](ScriptRun &run) -> double {
            VarValueOf v = run.session().vars().get(token);
            if (v.kind == VarKind::Text)
                return std::nan("");
            // Integers return before the percent step, so ":percent" converts floating values
            // only.
            if (v.kind == VarKind::Integer)
                return (double)v.i;
            return percent ? torque_percent_of_raw(v.d) : v.d;
        };
    }
    if (offset != 0.0) {
        // The copy is needed because read is replaced on the next line; the new reader must call
        // the old one, not itself. A NaN stays NaN with the offset added.
        auto base = read;
        read = [base, offset](ScriptRun &run) { return base(run) + offset; };
    }
    return ScriptValue{written, read};
}
