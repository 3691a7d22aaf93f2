/* gauge_zip.h: what the simmer's zip of `panelhost pack` holds.
**
**   Gauges/NAME.gau            each module, in the order given
**   Gauges/NAME.vars           its catalogue, when one lies beside it
**   Docs/FOLDER/README.TXT     the README template filled in, CR LF
**   Docs/FOLDER/SHA256SUMS     the SHA-256 of every file above
**
** Unpacked into the simulator's folder, the modules land in its Gauges
** folder and the zip's own texts in a folder the simulator never reads.
** The README template's fields:
**   @VERSION@   the version
**   @DOCS@      the texts' folder, Docs\FOLDER
**   @FILES@     every file of the zip, one a line, indented by two
** Any other @WORD@ of capitals is refused, as a misspelt field would
** otherwise ship as it stands.
*/
#ifndef PANEL_HOST_GAUGE_ZIP_H
#define PANEL_HOST_GAUGE_ZIP_H

#include "pack/zip_writer.h"

#include "base/host_error.h"

#include <string>
#include <vector>

struct PackedModule {
    std::string file_name; /* NAME.gau */
    std::string bytes;
    bool has_vars = false;
    std::string vars_bytes; /* NAME.vars */
};

struct GaugeZipInput {
    std::string version;
    std::string readme_template;
    std::string docs_folder; /* FOLDER of Docs/FOLDER */
    std::vector<PackedModule> modules;
};

/* The entries in their fixed order; throws a HostError of kind EXIT_USAGE
** naming the field for a template that cannot be filled. */
std::vector<ZipEntry> gauge_zip_entries(const GaugeZipInput &input);

/* text with every line end made CR LF. */
std::string crlf_text(const std::string &text);

/* The docs folder a zip's name gives: its file name without ".zip" and
** without a trailing "-VERSION" (panel-gauges-1.0.0.zip: panel-gauges). */
std::string docs_folder_of(const std::string &zip_path, const std::string &version);

#endif
