/* new_command.cpp: panelhost new, a gauge project started from the kit's
** template (its options: the command table, panelhost_main.cpp).
**
** Writes the files of the installed kit's template (share/GaugeFrame/
** template) into DIR (default ./NAME), with @NAME@ in their names and
** text replaced by NAME and @KIT@ by the kit's folder, so that the
** project's build file finds the kit's toolchain and package.  A DIR that
** exists and is not empty is refused: nothing of the user's is
** overwritten.
*/
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "base/host_paths.h"
#include "base/output_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <windows.h>

namespace {

struct TemplateFile {
    std::string relative; /* '/'-separated, below the template folder */
    std::string bytes;
};

} // namespace

static bool is_folder(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

static bool exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

static bool folder_is_empty(const std::string &dir)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    bool empty = true;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            empty = false;
    } while (empty && FindNextFileA(h, &found));
    FindClose(h);
    return empty;
}

/* Every file below dir, in name order (FindFirstFile's order is the
** file system's), into files; throws HostError on one it cannot read
** (the kit's own fault: the host's). */
static void read_tree(const std::string &dir, const std::string &relative, std::vector<TemplateFile> &files)
{
    std::vector<std::pair<std::string, bool>> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    for (const auto &[name, folder] : names) {
        std::string path = dir + "\\" + name, rel = relative.empty() ? name : relative + "/" + name;
        if (folder) {
            read_tree(path, rel, files);
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        if (!in)
            throw HostError("cannot read the template's file " + shown_path(path), EXIT_HOST_FAILED);
        files.push_back({rel, all.str()});
    }
}

static std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/* The kit's own folder as the project's build file names it: the
** launcher says it natively (GAUGE_KIT_DIR); else the folder above
** panelhost.exe, Wine's Z: drive written as the root it stands for. */
static std::string kit_folder(void)
{
    const char *given = std::getenv("GAUGE_KIT_DIR");
    if (given && *given)
        return shown_path(given);
    std::string exe = panelhost_exe_directory();
    return native_path(exe + "\\..");
}

static bool valid_name(const std::string &name)
{
    if (name.empty() || name.size() > 32 || !isalpha((unsigned char)name[0]))
        return false;
    for (char c : name)
        if (!isalnum((unsigned char)c) && c != '_')
            return false;
    return true;
}

int panelhost_new_command(const CommandLine &line)
{
    const std::vector<std::string> &names = line.operands();
    if (names.size() > 1)
        throw line.usage_error("one project at a time: \"" + names[0] + "\" and \"" + names[1] + "\"");
    std::string name = names.empty() ? "" : names[0], dir = line.text("--dir", name);
    if (!valid_name(name))
        throw line.usage_error(name.empty() ? "name the gauge" : "\"" + name + "\" cannot name a gauge");
    if (exists(dir) && !is_folder(dir))
        throw HostError(shown_path(dir) + " is a file, not a folder", EXIT_USAGE);
    if (is_folder(dir) && !folder_is_empty(dir))
        throw HostError(shown_path(dir) + " is not empty; name a new or empty folder with --dir (nothing written)",
                        EXIT_USAGE);
    std::string kit = kit_folder();
    std::string template_dir = panelhost_exe_directory() + "\\..\\share\\GaugeFrame\\template";
    std::vector<TemplateFile> files;
    if (is_folder(template_dir))
        read_tree(template_dir, "", files);
    if (files.empty())
        throw HostError(
            "no template beside this panelhost (" + shown_path(template_dir) +
                "): run the panelhost of an installed kit (make install PREFIX=DIR, then DIR/bin/panelhost)",
            EXIT_USAGE);
    try {
        for (const TemplateFile &f : files) {
            std::string path = dir + "/" + replaced(f.relative, "@NAME@", name);
            make_parent_folders(path);
            write_whole_file(path, replaced(replaced(f.bytes, "@NAME@", name), "@KIT@", kit));
        }
    } catch (const HostError &) {
        rethrow_as(EXIT_OUTPUT_FAILED);
    }
    std::cout << "new: wrote the gauge project " << name << " into " << shown_path(dir) << " (" << files.size()
              << " files); build and test it with\n"
              << "  cd " << shown_path(dir) << "\n"
              << "  cmake -B build && cmake --build build && ctest --test-dir build --output-on-failure\n";
    return EXIT_DONE;
}
