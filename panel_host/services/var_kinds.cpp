/* var_kinds.cpp: the lookups over the rows of the variable kinds. */
#include "services/var_kinds.h"

// Indexing by the kind's number works because the header's static_assert holds the rows to
// VarKind's order. A number outside the enum is not checked.
const VarKindRow &var_kind_row(VarKind kind)
{
    return var_kind_rows[(int)kind];
}

const char *var_kind_name(VarKind kind)
{
    return var_kind_row(kind).name;
}

bool parse_var_kind(std::string_view text, VarKind *kind)
{
    for (const VarKindRow &row : var_kind_rows)
        if (text == row.name) {
            *kind = row.kind;
            return true;
        }
    return false;
}

bool var_kind_of_set_word(std::string_view word, VarKind *kind)
{
    // Matches the script's word, not the name: "int" gives Integer, "integer" gives false.
    for (const VarKindRow &row : var_kind_rows)
        if (word == row.set_word) {
            *kind = row.kind;
            return true;
        }
    return false;
}

std::string var_kind_list(const char *VarKindRow::*column, const char *before, const char *between, const char *last)
{
    std::string list;
    // The first row gets no joiner and the final one gets last, so three kinds use between once.
    for (int k = 0; k < VAR_KIND_COUNT; k++)
        list += std::string(k == 0 ? "" : k + 1 == VAR_KIND_COUNT ? last : between) + before + var_kind_rows[k].*column;
    return list;
}

std::string var_kind_list(const char *before, const char *between, const char *last)
{
    return var_kind_list(&VarKindRow::name, before, between, last);
}
