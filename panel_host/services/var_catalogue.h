/* var_catalogue.h: the names a host knows for a gauge's variables and
** elements, read from catalogue files.
**
** A gauge's records carry tokens and element kinds, never names.  A
** catalogue file gives them, one entry a line ('#' starts a comment,
** columns separated by blanks):
**
**     var TOKEN NAME KIND UNIT DESCRIPTION...
**     element GAUGE_NAME NAME...
**
** TOKEN is decimal or hex (0x88), not 0; NAME starts with a letter and
** holds letters, digits and '_'; KIND is the name of a kind of
** var_kinds.h (integer, say); UNIT is one word ('-' for none; var_units.h
** lists those `set` converts); DESCRIPTION is the rest of the line.  An element line names one gauge's
** elements in tree order (each element before its children).
**
** The catalogue in force is every file read so far in this process:
** those given with --vars and the NAME.vars found beside each module the
** host loads.  A file may repeat what an earlier one said; one that gives
** a known name another token, or a known token another kind, or a known
** gauge other element names, is refused, naming both files.  Scripts,
** traces, listings, the checker and the live window all ask it through
** variable_by_name / variable_by_token (variable_store.h) and
** catalogue_element_names.
**
**     catalogue_read("torque_hold/qorvand.vars");
**     variable_by_name("torque_1")->token;          // 0x88
**     catalogue_element_names("QOR.vand")->names;   // panel_background, ...
*/
#ifndef PANEL_HOST_VAR_CATALOGUE_H
#define PANEL_HOST_VAR_CATALOGUE_H

#include "services/variable_store.h"

#include <deque>
#include <string>
#include <vector>

/* The ending of a catalogue file beside its module: qorvand.gau has
** qorvand.vars. */
#define CATALOGUE_FILE_ENDING ".vars"

struct CatalogueGauge {
    std::string gauge_name;
    std::vector<std::string> names; /* in tree order */
    std::string file;               /* where they were read, as given */
};

/* Reads a catalogue file into the catalogue in force; throws HostError
** "FILE:LINE: what is wrong" (nothing of a faulty file is kept).  A file
** already read is not read again. */
void catalogue_read(const std::string &path);
/* The catalogue beside a module (DIR/NAME.vars for DIR/NAME.gau), read
** when there is one; returns its path, or "" when there is none. */
std::string catalogue_read_beside(const std::string &module_path);
/* The path catalogue_read_beside looks at. */
std::string catalogue_path_beside(const std::string &module_path);

/* The files read, in order. */
const std::vector<std::string> &catalogue_files(void);
/* Every variable, in the order the files gave them. */
const std::deque<VariableInfo> &catalogue_variables(void);
/* The element names of a gauge, or null when no file names them. */
const CatalogueGauge *catalogue_element_names(const char *gauge_name);
/* Every element name of every gauge, for checking and suggesting names
** before a module is loaded. */
std::vector<std::string> catalogue_all_element_names(void);

/* Forgets everything read (for tests). */
void catalogue_clear(void);

#endif
