/* live_variables.cpp: finding the variables a gauge reads, and the script
** lines that edit them. */
#include "live/live_variables.h"

#include "base/host_text.h"
#include "services/torque_units.h"
#include "services/var_kinds.h"
#include "services/var_units.h"

#include <cmath>

/* Raw torques, shown and nudged in percent (torque_units.h). */
static bool is_torque(const LiveVariable &var)
{
    return unit_is_torque(var.unit);
}

static void add_token(std::vector<LiveVariable> &list, uint32_t token)
{
    if (token == 0)
        return;
    // A variable used by several elements is listed once, at its first place. The linear search
    // keeps that order without a second container.
    for (const LiveVariable &v : list)
        if (v.token == token)
            return;
    const VariableInfo *info = variable_by_token(token);
    // A token missing from the catalogue is still listed, with the fallback kind and no unit, so
    // it can be edited too.
    list.push_back({token, info ? info->kind : UNNAMED_TOKEN_KIND, token_name(token), info ? info->unit : ""});
}

std::vector<LiveVariable> live_variables_read(GaugeSession &session)
{
    std::vector<LiveVariable> list;
    for (const auto &e : session.elements().elements())
        for (ModuleVar *var : element_module_vars(e->record))
            add_token(list, var->token);
    for (const ModuleVar *var : session.bound_vars())
        add_token(list, var->token);
    return list;
}

std::string live_variable_line(const VariableStore &vars, const LiveVariable &var)
{
    VarValueOf v = vars.get(var.token);
    // The unit note depends on the kind the store holds now, not on var.kind, because v.d is read
    // only for a double.
    return vars.describe(var.token) + (v.kind == VarKind::Double ? unit_note(var.unit, v.d) : "");
}

std::string live_variable_value(const VariableStore &vars, const LiveVariable &var)
{
    VarValueOf v = vars.get(var.token);
    switch (v.kind) {
    case VarKind::Text:
        return v.s ? v.s : "";
    case VarKind::Integer:
        return std::to_string(v.i);
    case VarKind::Double:
        break;
    }
    // A torque gets its percent sign here so that the text, put back through live_set_line
    // unchanged, is taken as percent and not as a raw value.
    return is_torque(var) ? host_number(torque_percent_of_raw(v.d)) + "%" : host_number(v.d);
}

/* A word of a script line that reads back as text exactly. */
static std::string script_word(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        // Quotes and backslashes are escaped, so a"b becomes "a\"b" and the word does not end
        // early.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string live_set_line(const LiveVariable &var, const std::string &typed)
{
    std::string set = "set " + var.name + " ";
    // "95%" for a torque gives: set torque_1 percent "95". Without the sign the number is stored
    // as raw. The empty() test must come before back(), which is undefined on an empty string.
    if (var.kind == VarKind::Double && !typed.empty() && typed.back() == '%' && is_torque(var))
        return set + "percent " + script_word(typed.substr(0, typed.size() - 1));
    return set + var_kind_row(var.kind).set_word + " " + script_word(typed);
}

std::string live_null_line(const LiveVariable &var)
{
    return "set " + var.name + " null";
}

std::string live_nudge_line(const VariableStore &vars, const LiveVariable &var, double steps)
{
    VarValueOf now = vars.get(var.token);
    switch (var.kind) {
    case VarKind::Text:
        return "";
    case VarKind::Integer:
        // Fractions of a step are rounded, halves away from zero: 7 nudged by 0.5 gives 8, by 0.4
        // stays 7. The sum is made in long long, and the set command judges the result.
        return "set " + var.name + " " + var_kind_row(var.kind).set_word + " " +
               std::to_string((long long)now.i + (long long)std::lround(steps));
    case VarKind::Double:
        break;
    }
    if (is_torque(var)) {
        /* From the tenth of a percent, so that nudged torques read as round figures. */
        double percent = std::round(torque_percent_of_raw(now.d) * 10.0) / 10.0 + steps;
        return "set " + var.name + " percent " + host_number(percent);
    }
    // Doubles keep fractional steps, so half a wheel notch moves 90 to 90.5.
    return "set " + var.name + " " + var_kind_row(var.kind).set_word + " " + host_number(now.d + steps);
}
