/* module_set.cpp: finding, loading and connecting each module once. */
#include "panel/module_set.h"
#include "services/var_catalogue.h"

#include "base/host_paths.h"
#include "services/service_table.h"

#include <cctype>

#include <windows.h>

static std::string lower_text(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        c = (char)std::tolower((unsigned char)c);
    return out;
}

static bool is_folder(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

static bool is_file(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string folder_of(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

/* The folder above dir, written as the user's path goes: "a/b" -> "a",
** "a" -> ".", "." -> "..", "../x/.." -> "../x/../.." (textual, so the
** shown path stays the user's). */
static std::string folder_above(const std::string &dir)
{
    size_t slash = dir.find_last_of("\\/");
    std::string last = slash == std::string::npos ? dir : dir.substr(slash + 1);
    if (dir == ".")
        return "..";
    if (last == "..")
        return dir + "/..";
    if (last == ".")
        return folder_above(folder_of(dir));
    return folder_of(dir);
}

/* How many folders lie above path's own (its depth from the root). */
static int folders_above(const std::string &path)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full)
        return 0;
    int depth = 0;
    for (DWORD k = 3; k < n; k++) /* past "C:\" */
        depth += full[k] == '\\' || full[k] == '/';
    return depth;
}

std::vector<std::string> default_gauge_dirs(const std::string &cfg_path)
{
    std::string cfg_folder = shown_path(folder_of(cfg_path));
    std::vector<std::string> dirs;
    std::string up = cfg_folder;
    for (int k = folders_above(cfg_path); k > 0; k--) {
        up = folder_above(up);
        bool root = up.back() == '/' || up.back() == '\\';
        std::string gauges = (up == "." ? "" : root ? up : up + "/") + "Gauges";
        if (is_folder(gauges)) {
            dirs.push_back(gauges);
            break;
        }
    }
    dirs.push_back(cfg_folder);
    return dirs;
}

/* The sub-folders and file name of a module name, with '/': either
** separator is the same folder, as on Windows; empty parts are dropped. */
static std::string module_relative_path(const std::string &name)
{
    std::string out;
    size_t at = 0;
    while (at <= name.size()) {
        size_t cut = name.find_first_of("/\\", at);
        std::string part = name.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
        if (!part.empty())
            out += (out.empty() ? "" : "/") + part;
        if (cut == std::string::npos)
            break;
        at = cut + 1;
    }
    return out;
}

static bool ends_with_gau(const std::string &name)
{
    return name.size() > 4 && lower_text(name.substr(name.size() - 4)) == ".gau";
}

/* What stands in a gauges folder under the module's name when no .gau
** does: a later simulator's XML gauge package, a folder or a cabinet. */
static std::string later_package(const std::string &dir, const std::string &relative)
{
    if (is_folder(dir + "/" + relative))
        return dir + "/" + relative + "/ is a later simulator's XML gauge folder, not a module this simulator loads";
    if (is_file(dir + "/" + relative + ".cab"))
        return dir + "/" + relative +
               ".cab is a later simulator's XML gauge package (a cabinet), not a module this "
               "simulator loads";
    return "";
}

/* The module's entry: loaded and connected, or the reason it is not. */
static ModuleSet::Entry load_entry(const std::vector<std::string> &dirs, const std::string &name)
{
    ModuleSet::Entry entry;
    std::string relative = module_relative_path(name);
    std::string looked;
    for (const std::string &dir : dirs) {
        std::string path = shown_path(dir) + "/" + relative + ".gau";
        if (!is_file(path)) {
            looked += (looked.empty() ? "" : ", ") + shown_path(dir);
            continue;
        }
        try {
            entry.module = std::make_unique<LoadedModule>(path);
            entry.module->connect(host_service_table());
            catalogue_read_beside(path); /* its variables' and elements' names */
        } catch (const std::exception &e) {
            entry.module.reset();
            entry.problem = e.what();
        }
        return entry;
    }
    for (const std::string &dir : dirs) {
        entry.problem = later_package(shown_path(dir), relative);
        if (!entry.problem.empty())
            return entry;
    }
    entry.problem = "module " + relative + ".gau not found (looked in " + looked + ")";
    if (ends_with_gau(name))
        entry.problem += "; a gauge line names the module without .gau: " + name.substr(0, name.size() - 4);
    return entry;
}

LoadedModule *ModuleSet::get(const std::string &name, std::string *problem)
{
    /* Windows file names: one module whatever the case or separator. */
    auto [it, added] = by_name_.try_emplace(lower_text(module_relative_path(name)));
    if (added)
        it->second = load_entry(dirs_, name);
    if (!it->second.module && problem)
        *problem = it->second.problem;
    return it->second.module.get();
}
