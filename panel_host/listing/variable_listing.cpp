/* variable_listing.cpp: `panelhost list --variables`, the variables a
** script can name: the catalogue in force (var_catalogue.h).
*/
#include "listing/module_listing.h"

#include "base/host_text.h"
#include "services/var_catalogue.h"

#include <algorithm>
#include <cstring>
#include <iomanip>

// Prints the catalogue as an aligned table in two passes: the first measures the longest name and
// unit, the second writes one padded row per variable. With no catalogue file read, it prints a
// hint and stops there.
void list_host_variables(std::ostream &out)
{
    const std::deque<VariableInfo> &vars = catalogue_variables();
    if (catalogue_files().empty()) {
        out << "no variable catalogue is read: name one with --vars FILE, or a module whose NAME.vars lies beside "
               "it; scripts can still give any variable by its token\n";
        return;
    }
    out << "variables of";
    for (const std::string &file : catalogue_files())
        out << " " << file;
    out << " (each reads as its kind's zero until a script sets it):\n";
    // Both widths start at 4, the length of the headings "name" and "unit". A longest name of 12
    // gives a column of 14, two of them spaces.
    size_t width = 4, unit_width = 4;
    for (const VariableInfo &v : vars) {
        width = std::max(width, std::strlen(v.name));
        unit_width = std::max(unit_width, std::strlen(v.unit));
    }
    out << "  " << std::left << std::setw((int)width + 2) << "name" << std::setw(7) << "token" << std::setw(9) << "kind"
        << std::setw(9) << "default" << std::setw((int)unit_width + 2) << "unit"
        << "description\n";
    for (const VariableInfo &v : vars) {
        VarValueOf zero;
        zero.kind = v.kind;
        out << "  " << std::setw((int)width + 2) << v.name << std::setw(7) << host_hex(v.token) << std::setw(9)
            << var_kind_name(v.kind) << std::setw(9) << format_var_value(zero) << std::setw((int)unit_width + 2)
            << (*v.unit ? v.unit : "-") << v.description << "\n";
    }
    // std::left stays set on the caller's stream, unlike setw, which lasts for one field.
    out << std::right;
}
