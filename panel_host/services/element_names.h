/* element_names.h: the names the host gives a gauge's elements.
**
** Element records carry no names, so the host numbers elements from 1 in
** tree order (each element before its children).  A gauge whose elements
** a catalogue names (var_catalogue.h) gets those names when its tree has
** as many elements as the catalogue names, and otherwise a note that says
** why not.  Every
** other element is named by its kind and number: "needle3" is element 3,
** a needle.  Traces, scripts, the checker, `list` and the panel preview
** all name elements through this.
**
**     ElementNaming n = name_elements("velkaro", kinds);   // with hsi/velkaro.vars read
**     n.names[1];   // "compass_rose"
**     n.note;       // empty: the table row was used
*/
#ifndef PANEL_HOST_ELEMENT_NAMES_H
#define PANEL_HOST_ELEMENT_NAMES_H

#include <cstdint>
#include <string>
#include <vector>

struct ElementNaming {
    std::vector<std::string> names; /* one per element, in tree order */
    bool from_table = false;        /* the catalogue gave them */
    std::string note;               /* why the catalogue's names were not used, or empty */
};

/* The names of a gauge's elements, given their kinds in tree order;
** gauge_name may be null. */
ElementNaming name_elements(const char *gauge_name, const std::vector<uint32_t> &kinds);

/* "needle3": an element named by its kind and 1-based number. */
std::string element_name_by_kind(uint32_t kind, int number);

/* Reads a name of the form element_name_by_kind makes: its number, or 0. */
int element_number_in_kind_name(const std::string &name);

#endif
