/* pack_command.cpp: panelhost pack, the zip a simmer unpacks into the
** simulator's folder (pack/gauge_zip.h says what it holds; its options:
** the command table, panelhost_main.cpp).
**
** Every module is checked first, as `panelhost check` does; one with
** errors stops the pack (exit 1) and nothing is written.  The zip is the
** same bytes for the same inputs: its entries come in a fixed order and
** all carry the time SOURCE_DATE_EPOCH gives (2000-01-01 when unset).
** The default FILE.zip is NAME-V.zip of the first module, in the current
** folder.
*/
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "base/host_paths.h"
#include "base/host_text.h"
#include "base/output_file.h"
#include "pack/gauge_zip.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

struct PackOptions {
    std::string version, readme_path, out_path;
    std::vector<std::string> modules;
};

} // namespace

static bool read_file(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

static bool file_exists(const std::string &path)
{
    return std::ifstream(path, std::ios::binary).good();
}

/* The file name of path, after its last separator. */
static std::string file_name_of(const std::string &path)
{
    size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static PackOptions parse_pack_args(const CommandLine &line)
{
    PackOptions o;
    o.version = line.text("--version");
    o.readme_path = line.text("--readme");
    o.out_path = line.text("--out");
    o.modules = line.operands();
    /* The version goes into a file name: letters, digits and . - + only. */
    for (char c : o.version)
        if (!isalnum((unsigned char)c) && c != '.' && c != '-' && c != '+')
            throw line.usage_error("--version takes letters, digits and . - +, not \"" + o.version + "\"");
    if (o.modules.empty())
        throw line.usage_error("which modules? name one or more .gau files");
    for (size_t k = 0; k < o.modules.size(); k++) {
        std::string name = file_name_of(o.modules[k]);
        if (name.size() < 5 || name.substr(name.size() - 4) != ".gau")
            throw line.usage_error("a module is a .gau file, not \"" + shown_path(o.modules[k]) + "\"");
        for (size_t j = 0; j < k; j++)
            if (file_name_of(o.modules[j]) == name)
                throw line.usage_error("two modules named " + name + " would land on one file Gauges/" + name);
    }
    if (o.out_path.empty()) {
        std::string first = file_name_of(o.modules[0]);
        o.out_path = first.substr(0, first.size() - 4) + "-" + o.version + ".zip";
    }
    if (std::string device = windows_device_in(o.out_path); !device.empty())
        throw line.usage_error("the zip '" + shown_path(o.out_path) + "' is named like the Windows device " + device +
                               ", which is no file: choose another name");
    return o;
}

/* The moment every entry carries: SOURCE_DATE_EPOCH, else 2000-01-01. */
static int64_t source_date(void)
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    unsigned long long seconds = 946684800;
    if (epoch && *epoch && !host_whole_number(epoch, 0, INT64_MAX, &seconds))
        throw HostError("SOURCE_DATE_EPOCH is a whole number of seconds since 1970, not \"" + std::string(epoch) + "\"",
                        EXIT_USAGE);
    return (int64_t)seconds;
}

int panelhost_pack_command(const CommandLine &line)
{
    PackOptions o = parse_pack_args(line);
    int64_t seconds = source_date();
    GaugeZipInput input;
    input.version = o.version;
    input.docs_folder = docs_folder_of(o.out_path, o.version);
    if (!read_file(o.readme_path, input.readme_template))
        throw HostError("cannot read the README template " + shown_path(o.readme_path), EXIT_USAGE);
    for (const std::string &path : o.modules) {
        PackedModule m;
        m.file_name = file_name_of(path);
        if (!read_file(path, m.bytes))
            throw HostError("cannot read " + shown_path(path), EXIT_USAGE);
        std::string vars = path.substr(0, path.size() - 4) + ".vars";
        if (file_exists(vars) && !read_file(vars, m.vars_bytes))
            throw HostError("cannot read " + shown_path(vars), EXIT_USAGE);
        m.has_vars = file_exists(vars);
        /* What the simulator would refuse is not shipped. */
        int checked = EXIT_DONE;
        try {
            checked = panelhost_call(*panelhost_command_row("check"), {path});
        } catch (const HostError &e) {
            panelhost_say(e.what());
            throw HostError(shown_path(path) + " could not be checked (above); nothing written", EXIT_USAGE);
        }
        if (checked != EXIT_DONE)
            throw HostError(shown_path(path) + " has errors (above); nothing written", EXIT_FINDINGS);
        input.modules.push_back(m);
    }
    std::vector<ZipEntry> entries;
    try {
        entries = gauge_zip_entries(input);
    } catch (const HostError &e) {
        throw HostError(shown_path(o.readme_path) + ": " + e.what(), EXIT_USAGE);
    }
    try {
        write_whole_file(o.out_path, zip_archive(entries, zip_date_of(seconds)));
    } catch (const HostError &) {
        rethrow_as(EXIT_OUTPUT_FAILED);
    }
    std::cout << "pack: wrote " << shown_path(o.out_path) << ":";
    for (const ZipEntry &e : entries)
        std::cout << " " << e.name;
    std::cout << "\n";
    return EXIT_DONE;
}
