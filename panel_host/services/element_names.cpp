/* element_names.cpp: element names from the catalogue, and names by kind
** and number for all others. */
#include "services/element_names.h"
#include "services/element_services.h"
#include "services/var_catalogue.h"

#include <cstdlib>
#include <cstring>

/* Why the tree does not match the catalogue's names, or empty when it does. */
static std::string mismatch(const CatalogueGauge &gauge, const std::vector<uint32_t> &kinds)
{
    if (kinds.size() == gauge.names.size())
        return "";
    return "the gauge has " + std::to_string(kinds.size()) + " elements, not the " +
           std::to_string(gauge.names.size()) + " that " + gauge.file + " names for " + gauge.gauge_name;
}

std::string element_name_by_kind(uint32_t kind, int number)
{
    /* The kind's last word: "static image" gives "image3". */
    std::string kind_name = element_kind_name(kind);
    size_t blank = kind_name.find_last_of(' ');
    if (!element_kind_info(kind))
        kind_name = "kind" + std::to_string(kind) + "_";
    else if (blank != std::string::npos)
        kind_name = kind_name.substr(blank + 1);
    return kind_name + std::to_string(number);
}

int element_number_in_kind_name(const std::string &name)
{
    size_t digits = name.find_first_of("0123456789");
    if (digits == std::string::npos || digits == 0 || name[digits] == '0')
        return 0;
    char *end = nullptr;
    long number = std::strtol(name.c_str() + digits, &end, 10);
    if (*end != '\0' || number < 1 || number > 100000)
        return 0;
    /* Any kind whose name the stem is; kinds are small numbers. */
    for (uint32_t kind = 0; kind < 16; kind++)
        if (element_kind_info(kind) && element_name_by_kind(kind, (int)number) == name)
            return (int)number;
    return 0;
}

ElementNaming name_elements(const char *gauge_name, const std::vector<uint32_t> &kinds)
{
    ElementNaming naming;
    const CatalogueGauge *gauge = catalogue_element_names(gauge_name);
    if (gauge) {
        naming.note = mismatch(*gauge, kinds);
        naming.from_table = naming.note.empty();
    }
    for (size_t k = 0; k < kinds.size(); k++)
        naming.names.push_back(gauge && naming.from_table ? gauge->names[k]
                                                          : element_name_by_kind(kinds[k], (int)k + 1));
    if (!naming.note.empty())
        naming.note = "elements named by kind and number: " + naming.note;
    return naming;
}
