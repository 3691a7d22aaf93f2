/* module_set.cpp: finding, loading and connecting each module once. */
#include "panel/module_set.h"
#include "services/var_catalogue.h"

#include "services/service_table.h"

#include <cctype>

#include <windows.h>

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

std::vector<std::string> default_gauge_dirs(const std::string &cfg_path)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(cfg_path.c_str(), sizeof full, full, nullptr);
    std::string cfg_folder = folder_of(n > 0 && n < sizeof full ? std::string(full, n) : cfg_path);
    std::vector<std::string> dirs;
    for (std::string up = folder_of(cfg_folder);; up = folder_of(up)) {
        if (is_folder(up + "\\Gauges")) {
            dirs.push_back(up + "\\Gauges");
            break;
        }
        if (folder_of(up) == up || up.size() <= 3)
            break; /* a drive's root: nothing above it */
    }
    dirs.push_back(cfg_folder);
    return dirs;
}

/* The module's entry: loaded and connected, or the reason it is not. */
static ModuleSet::Entry load_entry(const std::vector<std::string> &dirs, const std::string &name)
{
    ModuleSet::Entry entry;
    std::string looked;
    for (const std::string &dir : dirs) {
        std::string path = dir + "/" + name + ".gau";
        if (!is_file(path)) {
            looked += (looked.empty() ? "" : ", ") + dir;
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
    entry.problem = "module " + name + ".gau not found (looked in " + looked + ")";
    return entry;
}

LoadedModule *ModuleSet::get(const std::string &name, std::string *problem)
{
    std::string key;
    for (char c : name)
        key += (char)std::tolower((unsigned char)c);
    auto [it, added] = by_name_.try_emplace(key);
    if (added)
        it->second = load_entry(dirs_, name);
    if (!it->second.module && problem)
        *problem = it->second.problem;
    return it->second.module.get();
}
