/* module_folders.cpp: the one place that says where panelhost looks for a
** module named by a relative path (run's and live's), after the script's
** folder and the current one (script_run.h).
*/
#include "panelhost/panelhost_commands.h"

#include <cstdlib>

#include <windows.h>

std::string panelhost_exe_directory(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path, n < sizeof path ? n : 0);
    size_t slash = dir.find_last_of("\\/");
    return slash == std::string::npos ? "." : dir.substr(0, slash);
}

std::vector<std::string> panelhost_module_folders(const std::string &build_dir)
{
    std::vector<std::string> folders;
    if (!build_dir.empty())
        folders.push_back(build_dir);
    if (const char *env = std::getenv("GAUGE_BUILD_DIR"))
        folders.push_back(env);
    folders.push_back(panelhost_exe_directory());
    return folders;
}
