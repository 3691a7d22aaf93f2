/* variable_store.h: the simulator variables that the host hands to gauges.
**
** Values are kept by token.  Each value is a double, a 32-bit integer or a
** text (possibly a null text pointer), and is written into a ModuleVar in
** the form of its kind: a double in value.d, an integer in value.i with
** the second word 0, a text pointer in value.s with the second word 0.
** A token nobody has set reads as its known kind's zero, an unknown token
** as the double 0.0 (all three zeros are the same eight zero bytes).
**
** Texts handed out stay valid for the life of the store: a module variable
** may still point at an older text until its next refresh.  Equal texts
** are stored once.
**
** Values sit in slots found by token through a hash index, one slot per
** token ever set or bound, at a fixed address for the life of the store;
** bound records remember their slot, so a refresh finds its value without
** a search, and nothing grows while the same variables are set, bound and
** refreshed over and over.
*/
#ifndef PANEL_HOST_VARIABLE_STORE_H
#define PANEL_HOST_VARIABLE_STORE_H

#include "gauge_records.h"
#include "services/var_kinds.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/* A variable known by name, from the catalogue in force
** (var_catalogue.h); the texts live as long as the catalogue. */
struct VariableInfo {
    const char *name;
    uint32_t token;
    VarKind kind;
    const char *unit = "";        /* one word (var_units.h); "" for none */
    const char *description = ""; /* sense as the gauges read it, for listings */
};

const VariableInfo *variable_by_name(std::string_view name);
const VariableInfo *variable_by_token(uint32_t token);

struct VarValueOf {
    VarKind kind = VarKind::Double;
    double d = 0.0;
    int32_t i = 0;
    const char *s = nullptr; /* Text: null means a null text pointer */
};

class VariableStore {
public:
    void set_double(uint32_t token, double value);
    void set_int(uint32_t token, int32_t value);
    void set_text(uint32_t token, std::string_view text);
    void set_null_text(uint32_t token);
    VarValueOf get(uint32_t token) const;

    /* Writes the current value of var.token into var.value. */
    void write_into(ModuleVar &var) const;

    /* bind_var and refresh_var: bind attaches the record and writes the
    ** current value; refresh writes it and throws HostError for a record
    ** that was never bound. */
    void bind(ModuleVar &var);
    void refresh(ModuleVar &var);
    bool is_bound(const ModuleVar *var) const { return bound_.count(var) != 0; }

    /* The value of token as it changes, at an address that stays put for
    ** the life of the store (a token not set yet reads as get() does). */
    const VarValueOf *value_of(uint32_t token);

    /* Writes value into var in the form of its kind. */
    static void write_value(const VarValueOf &value, ModuleVar &var)
    {
        var.value.words[0] = 0;
        var.value.words[1] = 0;
        switch (value.kind) {
        case VarKind::Double:
            var.value.d = value.d;
            break;
        case VarKind::Integer:
            var.value.i = value.i;
            break;
        case VarKind::Text:
            var.value.s = value.s;
            break;
        }
    }

    /* "torque_1 = 8192" style, for traces. */
    std::string describe(uint32_t token) const;

private:
    struct Slot {
        uint32_t token;
        VarValueOf value;
    };
    Slot &slot_for(uint32_t token);
    const Slot *find(uint32_t token) const;

    std::deque<Slot> slots_; /* a deque: slots stay put */
    std::unordered_map<uint32_t, Slot *> by_token_;
    std::set<std::string, std::less<>> texts_; /* nodes: their c_str() stay put */

    /* Bound records in the order of their first bind.  A gauge refreshes
    ** its records in one order each update, so refresh first tries the
    ** record after the one it refreshed last, then the index. */
    struct Binding {
        const ModuleVar *var;
        const Slot *slot;
    };
    std::vector<Binding> bindings_;
    std::unordered_map<const ModuleVar *, size_t> bound_; /* into bindings_ */
    size_t next_refresh_ = 0;
    Binding *binding_of(const ModuleVar &var);
};

/* A token's name from the table, or its hex number. */
std::string token_name(uint32_t token);

/* The value as text: a number, or the text in quotes, or "null". */
std::string format_var_value(const VarValueOf &value);

#endif
