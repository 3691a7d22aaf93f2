/* variable_listing.cpp: `panelhost list --variables`, the host variables
** a script can name, from the host's own table (variable_table.cpp).
*/
#include "listing/module_listing.h"

#include "base/host_text.h"
#include "services/variable_store.h"

#include <algorithm>
#include <cstring>
#include <iomanip>

void list_host_variables(std::ostream &out)
{
    size_t width = 4;
    for (const VariableInfo *v = variable_table(); v->name; v++)
        width = std::max(width, std::strlen(v->name));
    out << "host variables (each reads as its kind's zero until a script sets it):\n";
    out << "  " << std::left << std::setw((int)width + 2) << "name" << std::setw(7) << "token" << std::setw(9) << "kind"
        << std::setw(9) << "default"
        << "unit and sense as the gauges read it\n";
    for (const VariableInfo *v = variable_table(); v->name; v++) {
        VarValueOf zero;
        zero.kind = v->kind;
        out << "  " << std::setw((int)width + 2) << v->name << std::setw(7) << host_hex(v->token) << std::setw(9)
            << var_kind_name(v->kind) << std::setw(9) << format_var_value(zero) << v->unit << "\n";
    }
    out << std::right;
}
