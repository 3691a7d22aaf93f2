/* module_listing.h: what `panelhost list` prints about a gauge module.
**
** list_module prints, for a reader, from the module's reading
** (loader/module_records.h): the names it exports and the DLL functions it
** imports; each gauge header of its Linkage with its element tree (number
** in tree order, name where the host knows the gauge, kind, position,
** bitmaps, source variables).  What needs the gauge's code (the module
** variables it binds and the click areas it registers at install, the
** host services each routine calls when the host drives it once: query,
** install, initialize, one update, generate and draw, kill) comes from
** list_drive_gauge, which the command runs in a child process per gauge.
** Nothing is assumed about our own two gauges.
**
** A module whose records a host cannot follow is refused (HostError)
** before anything is printed.  A routine that fails ends the gauge's part
** with a line that says so (the driver's status 1); a call through a slot
** the host does not serve (3) or a fault of the gauge (4) ends the
** listing there with that status, after what was listed so far.
*/
#ifndef PANEL_HOST_MODULE_LISTING_H
#define PANEL_HOST_MODULE_LISTING_H

#include "gauge_records.h"
#include "loader/module_records.h"

#include <functional>
#include <ostream>
#include <string>

/* Prints the listing of the module at path; drive(k) prints what gauge k
** (0-based, in the Linkage's order) does when driven and gives its status
** (0, or 1 when a routine failed, or what ended it).  Returns the
** listing's status. */
int list_module(const std::string &path, std::ostream &out, const std::function<int(int gauge_index)> &drive);

/* Loads the module in this process and drives gauge gauge_index once,
** printing what it binds, registers and calls; false when a routine
** failed.  Throws HostError when the module or gauge cannot be used. */
bool list_drive_gauge(const std::string &path, int gauge_index, std::ostream &out);

/* The element tree of one gauge, from the module's reading: one line per
** element with its parent's number. */
void list_gauge_elements(const ModuleImage &image, const RecordGauge &gauge, std::ostream &out);

/* The catalogue in force: name, token, kind, default, unit, description. */
void list_host_variables(std::ostream &out);

/* "heading (0x51, double)", or "0x999 (in no variable catalogue)". */
std::string variable_text(uint32_t token);

/* "qorvand.gau+0x1A20" for an address inside the module, else the address. */
std::string module_offset_text(const std::string &module_name, uintptr_t base, uintptr_t address);

#endif
