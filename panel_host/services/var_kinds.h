/* var_kinds.h: the kinds of a simulator variable, one row each.
**
** A variable reaches a gauge as a double, a 32-bit integer or a text
** pointer (variable_store.h says how each sits in a ModuleVar).  Every
** place that names a kind reads these rows: the KIND column of catalogue
** files (var_catalogue.h), `panelhost check --var TOKEN=KIND` and the
** checker's worker, listings and traces, and the words of a script's
** `set VAR WORD VALUE` that force a kind.  Code that does something
** different for each kind switches on VarKind without a default, so that
** a new kind is a new row here and whatever the compiler then names.
**
**     VarKind kind;
**     parse_var_kind("integer", &kind);                // true, Integer
**     var_kind_row(VarKind::Integer).set_word;         // "int"
**     var_kind_list("TOKEN=", ", ", " or ");           // TOKEN=double, TOKEN=integer or TOKEN=text
*/
#ifndef PANEL_HOST_VAR_KINDS_H
#define PANEL_HOST_VAR_KINDS_H

#include <string>
#include <string_view>

enum class VarKind { Double, Integer, Text };

struct VarKindRow {
    VarKind kind;
    const char *name;     /* "integer": catalogue files, --var, listings */
    const char *set_word; /* "int": `set VAR int N` forces the kind */
    const char *noun;     /* "an integer": what messages call a value of the kind */
};

/* How a token no catalogue names is served (and read back). */
#define UNNAMED_TOKEN_KIND VarKind::Double

/* The rows, in VarKind's order. */
// clang-format off
inline constexpr VarKindRow var_kind_rows[] = {
    /* kind              name       set_word  noun */
    {VarKind::Double,  "double",  "double", "a double"  },
    {VarKind::Integer, "integer", "int",    "an integer"},
    {VarKind::Text,    "text",    "text",   "a text"    },
};
// clang-format on
#define VAR_KIND_COUNT ((int)(sizeof var_kind_rows / sizeof var_kind_rows[0]))

/* Each row sits at its kind's number, and VarKind ends with Text: a kind
** added without its row, or rows out of order, stop the build here. */
constexpr bool var_kind_rows_in_order(void)
{
    for (int k = 0; k < VAR_KIND_COUNT; k++)
        if ((int)var_kind_rows[k].kind != k)
            return false;
    return VAR_KIND_COUNT == (int)VarKind::Text + 1;
}
static_assert(var_kind_rows_in_order(), "var_kind_rows: one row per VarKind, in its order");

const VarKindRow &var_kind_row(VarKind kind);
/* "double", "integer", "text". */
const char *var_kind_name(VarKind kind);
/* The kind whose name is text; false (and *kind untouched) for any other
** word, in any other case too. */
bool parse_var_kind(std::string_view text, VarKind *kind);
/* The kind whose set_word is word, likewise. */
bool var_kind_of_set_word(std::string_view word, VarKind *kind);
/* A column of the rows (name by default) for a message or a usage line,
** each after before, joined by between and, before the last, by last:
** ("", "|", "|") gives "double|integer|text". */
std::string var_kind_list(const char *before, const char *between, const char *last);
std::string var_kind_list(const char *VarKindRow::*column, const char *before, const char *between, const char *last);

#endif
