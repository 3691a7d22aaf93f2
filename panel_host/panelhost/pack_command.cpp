/* pack_command.cpp: panelhost pack, the zip a simmer unpacks into the
** simulator's folder (pack/gauge_zip.h says what it holds).
**
**   panelhost pack --version V --readme TEMPLATE [--out FILE.zip] MODULE.gau...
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
#include "base/output_file.h"
#include "pack/gauge_zip.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

static const char *const pack_usage =
    "usage: panelhost pack --version V --readme TEMPLATE [--out FILE.zip] MODULE.gau...\n";

namespace {

struct PackOptions {
    std::string version, readme_path, out_path;
    std::vector<std::string> modules;
};

struct PackUsageError {
    std::string message;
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

static PackOptions parse_pack_args(const PanelhostArgs &args)
{
    PackOptions o;
    for (size_t k = 0; k < args.size(); k++) {
        const std::string &a = args[k];
        if (a.size() > 1 && a[0] == '-') {
            if (a != "--version" && a != "--readme" && a != "--out")
                throw PackUsageError{a == "--help" ? "" : "unknown option " + a};
            if (k + 1 >= args.size())
                throw PackUsageError{a + " needs a value"};
            std::string &slot = a == "--version" ? o.version : a == "--readme" ? o.readme_path : o.out_path;
            slot = args[++k];
        } else {
            o.modules.push_back(a);
        }
    }
    if (o.version.empty())
        throw PackUsageError{"--version is needed: the version the zip's name and README carry"};
    /* The version goes into a file name: letters, digits and . - + only. */
    for (char c : o.version)
        if (!isalnum((unsigned char)c) && c != '.' && c != '-' && c != '+')
            throw PackUsageError{"--version takes letters, digits and . - +, not \"" + o.version + "\""};
    if (o.readme_path.empty())
        throw PackUsageError{"--readme is needed: the template of the zip's README.TXT"};
    if (o.modules.empty())
        throw PackUsageError{"which modules? name one or more .gau files"};
    for (size_t k = 0; k < o.modules.size(); k++) {
        std::string name = file_name_of(o.modules[k]);
        if (name.size() < 5 || name.substr(name.size() - 4) != ".gau")
            throw PackUsageError{"a module is a .gau file, not \"" + shown_path(o.modules[k]) + "\""};
        for (size_t j = 0; j < k; j++)
            if (file_name_of(o.modules[j]) == name)
                throw PackUsageError{"two modules named " + name + " would land on one file Gauges/" + name};
    }
    if (o.out_path.empty()) {
        std::string first = file_name_of(o.modules[0]);
        o.out_path = first.substr(0, first.size() - 4) + "-" + o.version + ".zip";
    }
    if (std::string device = windows_device_in(o.out_path); !device.empty())
        throw PackUsageError{"the zip '" + shown_path(o.out_path) + "' is named like the Windows device " + device +
                             ", which is no file: choose another name"};
    return o;
}

/* The moment every entry carries; false for a SOURCE_DATE_EPOCH that is
** not a whole number of seconds. */
static bool source_date(int64_t &seconds)
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    seconds = 946684800; /* 2000-01-01 */
    if (!epoch || !*epoch)
        return true;
    char *end = nullptr;
    long long n = std::strtoll(epoch, &end, 10);
    if (*end || n < 0)
        return false;
    seconds = n;
    return true;
}

int panelhost_pack_command(const PanelhostArgs &args)
{
    PackOptions o;
    int64_t seconds = 0;
    try {
        o = parse_pack_args(args);
        if (!source_date(seconds))
            throw PackUsageError{"SOURCE_DATE_EPOCH is a whole number of seconds since 1970, not \"" +
                                 std::string(std::getenv("SOURCE_DATE_EPOCH")) + "\""};
    } catch (const PackUsageError &e) {
        std::cerr << (e.message.empty() ? "" : "panelhost pack: " + e.message + "\n") << pack_usage;
        return EXIT_USAGE;
    }
    GaugeZipInput input;
    input.version = o.version;
    input.docs_folder = docs_folder_of(o.out_path, o.version);
    if (!read_file(o.readme_path, input.readme_template)) {
        std::cerr << "panelhost pack: cannot read the README template " << shown_path(o.readme_path) << "\n";
        return EXIT_USAGE;
    }
    for (const std::string &path : o.modules) {
        PackedModule m;
        m.file_name = file_name_of(path);
        if (!read_file(path, m.bytes)) {
            std::cerr << "panelhost pack: cannot read " << shown_path(path) << "\n";
            return EXIT_USAGE;
        }
        std::string vars = path.substr(0, path.size() - 4) + ".vars";
        if (file_exists(vars) && !read_file(vars, m.vars_bytes)) {
            std::cerr << "panelhost pack: cannot read " << shown_path(vars) << "\n";
            return EXIT_USAGE;
        }
        m.has_vars = file_exists(vars);
        /* What the simulator would refuse is not shipped. */
        int checked = panelhost_check_command({path});
        if (checked != EXIT_DONE) {
            std::cerr << "panelhost pack: " << shown_path(path)
                      << (checked == EXIT_FINDINGS ? " has errors (above); nothing written\n"
                                                   : " could not be checked (above); nothing written\n");
            return checked == EXIT_FINDINGS ? EXIT_FINDINGS : EXIT_USAGE;
        }
        input.modules.push_back(m);
    }
    std::vector<ZipEntry> entries;
    try {
        entries = gauge_zip_entries(input);
    } catch (const ReadmeTemplateError &e) {
        std::cerr << "panelhost pack: " << shown_path(o.readme_path) << ": " << e.what() << "\n";
        return EXIT_USAGE;
    }
    try {
        write_whole_file(o.out_path, zip_archive(entries, zip_date_of(seconds)));
    } catch (const HostError &e) {
        std::cerr << "panelhost pack: " << e.what() << "\n";
        return EXIT_OUTPUT_FAILED;
    }
    std::cout << "pack: wrote " << shown_path(o.out_path) << ":";
    for (const ZipEntry &e : entries)
        std::cout << " " << e.name;
    std::cout << "\n";
    return EXIT_DONE;
}
