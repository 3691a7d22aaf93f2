/* variable_store.cpp: values by token and their transfer into ModuleVars. */
#include "services/variable_store.h"
#include "base/host_error.h"
#include "base/host_text.h"


void VariableStore::set_double(uint32_t token, double value)
{
    VarValueOf v;
    v.kind = VarKind::Double;
    v.d = value;
    values_[token] = v;
}

void VariableStore::set_int(uint32_t token, int32_t value)
{
    VarValueOf v;
    v.kind = VarKind::Integer;
    v.i = value;
    values_[token] = v;
}

void VariableStore::set_text(uint32_t token, std::string_view text)
{
    /* Kept for the life of the store, never freed: the previous pointer
    ** may still sit in a module variable until its next refresh.  Equal
    ** texts share one copy, so a long run that sets the same few texts
    ** over and over does not grow. */
    VarValueOf v;
    v.kind = VarKind::Text;
    v.s = texts_.emplace(text).first->c_str();
    values_[token] = v;
}

void VariableStore::set_null_text(uint32_t token)
{
    VarValueOf v;
    v.kind = VarKind::Text;
    v.s = nullptr;
    values_[token] = v;
}

VarValueOf VariableStore::get(uint32_t token) const
{
    auto found = values_.find(token);
    if (found != values_.end())
        return found->second;
    VarValueOf zero;
    if (const VariableInfo *info = variable_by_token(token))
        zero.kind = info->kind;
    return zero;
}

void VariableStore::write_into(ModuleVar &var) const
{
    VarValueOf v = get(var.token);
    var.value.words[0] = 0;
    var.value.words[1] = 0;
    switch (v.kind) {
    case VarKind::Double:
        var.value.d = v.d;
        break;
    case VarKind::Integer:
        var.value.i = v.i;
        break;
    case VarKind::Text:
        var.value.s = v.s;
        break;
    }
}

void VariableStore::bind(ModuleVar &var)
{
    bound_.insert(&var);
    write_into(var);
}

void VariableStore::refresh(ModuleVar &var)
{
    if (!is_bound(&var))
        throw HostError("refresh_var: module variable at " + host_hex((uintptr_t)&var) + " (token " +
                        host_hex(var.token) + ") was never bound with bind_var");
    write_into(var);
}

std::string token_name(uint32_t token)
{
    if (const VariableInfo *info = variable_by_token(token))
        return info->name;
    return host_hex(token);
}

const char *var_kind_name(VarKind kind)
{
    switch (kind) {
    case VarKind::Double:
        return "double";
    case VarKind::Integer:
        return "integer";
    case VarKind::Text:
        return "text";
    }
    return "";
}

std::string format_var_value(const VarValueOf &value)
{
    switch (value.kind) {
    case VarKind::Double:
        return host_number(value.d);
    case VarKind::Integer:
        return "int " + std::to_string(value.i);
    case VarKind::Text:
        return host_quoted(value.s);
    }
    return "";
}

std::string VariableStore::describe(uint32_t token) const
{
    return token_name(token) + " = " + format_var_value(get(token));
}
