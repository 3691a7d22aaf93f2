/* variable_store.cpp: values by token and their transfer into ModuleVars. */
#include "services/variable_store.h"
#include "base/host_error.h"
#include "base/host_text.h"

/* A token nobody has set reads as its known kind's zero, an unnamed one
** as its kind's (all the zeros are the same eight zero bytes). */
static VarValueOf zero_of(uint32_t token)
{
    VarValueOf zero;
    const VariableInfo *info = variable_by_token(token);
    zero.kind = info ? info->kind : UNNAMED_TOKEN_KIND;
    return zero;
}

VariableStore::Slot &VariableStore::slot_for(uint32_t token)
{
    auto found = by_token_.find(token);
    if (found != by_token_.end())
        return *found->second;
    slots_.push_back(Slot{token, zero_of(token)});
    Slot &slot = slots_.back();
    by_token_.emplace(token, &slot);
    return slot;
}

const VariableStore::Slot *VariableStore::find(uint32_t token) const
{
    auto found = by_token_.find(token);
    return found == by_token_.end() ? nullptr : found->second;
}

void VariableStore::set_double(uint32_t token, double value)
{
    VarValueOf &v = slot_for(token).value;
    v = VarValueOf{};
    v.kind = VarKind::Double;
    v.d = value;
}

void VariableStore::set_int(uint32_t token, int32_t value)
{
    VarValueOf &v = slot_for(token).value;
    v = VarValueOf{};
    v.kind = VarKind::Integer;
    v.i = value;
}

void VariableStore::set_text(uint32_t token, std::string_view text)
{
    /* Kept for the life of the store, never freed: the previous pointer
    ** may still sit in a module variable until its next refresh.  Equal
    ** texts share one copy, so a long run that sets the same few texts
    ** over and over does not grow. */
    const char *kept = texts_.emplace(text).first->c_str();
    VarValueOf &v = slot_for(token).value;
    v = VarValueOf{};
    v.kind = VarKind::Text;
    v.s = kept;
}

void VariableStore::set_null_text(uint32_t token)
{
    VarValueOf &v = slot_for(token).value;
    v = VarValueOf{};
    v.kind = VarKind::Text;
    v.s = nullptr;
}

VarValueOf VariableStore::get(uint32_t token) const
{
    const Slot *slot = find(token);
    return slot ? slot->value : zero_of(token);
}

const VarValueOf *VariableStore::value_of(uint32_t token)
{
    return &slot_for(token).value;
}

void VariableStore::write_into(ModuleVar &var) const
{
    const Slot *slot = find(var.token);
    write_value(slot ? slot->value : zero_of(var.token), var);
}

void VariableStore::bind(ModuleVar &var)
{
    Slot &slot = slot_for(var.token);
    auto [at, first] = bound_.emplace(&var, bindings_.size());
    if (first)
        bindings_.push_back(Binding{&var, &slot});
    else
        bindings_[at->second].slot = &slot;
    write_value(slot.value, var);
}

VariableStore::Binding *VariableStore::binding_of(const ModuleVar &var)
{
    if (bindings_.empty())
        return nullptr;
    size_t at = next_refresh_ < bindings_.size() ? next_refresh_ : 0;
    if (bindings_[at].var != &var) {
        auto found = bound_.find(&var);
        if (found == bound_.end())
            return nullptr;
        at = found->second;
    }
    next_refresh_ = at + 1;
    return &bindings_[at];
}

/* The slot found at bind serves as long as the record keeps its token. */
void VariableStore::refresh(ModuleVar &var)
{
    Binding *binding = binding_of(var);
    if (!binding)
        throw HostError("refresh_var: module variable at " + host_hex((uintptr_t)&var) + " (token " +
                        host_hex(var.token) + ") was never bound with bind_var");
    if (binding->slot->token != var.token)
        binding->slot = &slot_for(var.token);
    write_value(binding->slot->value, var);
}

std::string token_name(uint32_t token)
{
    if (const VariableInfo *info = variable_by_token(token))
        return info->name;
    return host_hex(token);
}

std::string format_var_value(const VarValueOf &value)
{
    switch (value.kind) {
    case VarKind::Double:
        return host_number(value.d);
    case VarKind::Integer:
        return std::string(var_kind_row(value.kind).set_word) + " " + std::to_string(value.i); /* as set forces it */
    case VarKind::Text:
        return host_quoted(value.s);
    }
    return "";
}

std::string VariableStore::describe(uint32_t token) const
{
    return token_name(token) + " = " + format_var_value(get(token));
}
