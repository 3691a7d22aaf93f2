/* element_names.h: element names of the gauges the host knows.
**
** Element records carry no names, so the host names elements by their
** 1-based index in tree order (each element before its children).  For
** the two known gauges it also knows their names, listed here in that
** order; traces and scripts use them where they exist.
*/
#ifndef PANEL_HOST_ELEMENT_NAMES_H
#define PANEL_HOST_ELEMENT_NAMES_H

#include <string>
#include <vector>

/* The names of gauge_name's elements in tree order, or an empty list. */
std::vector<std::string> known_element_names(const char *gauge_name);

#endif
