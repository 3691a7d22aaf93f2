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
*/
#ifndef PANEL_HOST_VARIABLE_STORE_H
#define PANEL_HOST_VARIABLE_STORE_H

#include "gauge_records.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

enum class VarKind { Double, Integer, Text };

/* A host variable the host knows by name (variable_table.cpp). */
struct VariableInfo {
    const char *name;
    uint32_t token;
    VarKind kind;
    const char *unit = ""; /* unit and sense as the gauges read it, for listings */
};

const VariableInfo *variable_by_name(std::string_view name);
const VariableInfo *variable_by_token(uint32_t token);
/* The whole name table, ended by a row whose name is null. */
const VariableInfo *variable_table(void);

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

    /* "torque_1 = 8192" style, for traces. */
    std::string describe(uint32_t token) const;

private:
    std::map<uint32_t, VarValueOf> values_;
    std::set<std::string, std::less<>> texts_; /* nodes: their c_str() stay put */
    std::set<const ModuleVar *> bound_;
};

/* A token's name from the table, or its hex number. */
std::string token_name(uint32_t token);

/* "double", "integer", "text". */
const char *var_kind_name(VarKind kind);

/* The value as text: a number, or the text in quotes, or "null". */
std::string format_var_value(const VarValueOf &value);

#endif
