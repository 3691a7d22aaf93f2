/* module_listing.h: what `panelhost list` prints about a gauge module.
**
** list_module loads any module of this kind and prints, for a reader:
** the names it exports and the DLL functions it imports; each gauge header
** of its Linkage with its element tree (number in tree order, name where
** the host knows the gauge, kind, position, bitmaps, source variables)
** and what the gauge does when the host drives it once (query, install,
** initialize, one update, generate and draw, kill): the module variables
** it binds, its click areas and the host services each routine calls.
** Nothing is assumed about our own two gauges.
**
** A module that cannot be loaded throws HostError; a routine that fails
** ends the listing with a line that says so, and list_module returns
** false.  A call through a slot the host does not serve ends the process
** (status 3), as in a script run, after what was listed so far.
*/
#ifndef PANEL_HOST_MODULE_LISTING_H
#define PANEL_HOST_MODULE_LISTING_H

#include "gauge_records.h"

#include <ostream>
#include <string>

/* Prints the listing of the module at path; false when a routine failed. */
bool list_module(const std::string &path, std::ostream &out);

/* The element tree of one gauge header, read from its records alone:
** one line per element with its parent's number. */
void list_gauge_elements(const GaugeHeader *gauge, std::ostream &out);

/* The catalogue in force: name, token, kind, default, unit, description. */
void list_host_variables(std::ostream &out);

/* "heading (0x51, double)", or "0x999 (in no variable catalogue)". */
std::string variable_text(uint32_t token);

/* "qorvand.gau+0x1A20" for an address inside the module, else the address. */
std::string module_offset_text(const std::string &module_name, uintptr_t base, uintptr_t address);

#endif
