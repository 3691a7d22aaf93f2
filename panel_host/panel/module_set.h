/* module_set.h: the gauge modules a panel names, each loaded once.
**
** As in the simulator, a module named by several gauge lines (of one
** window or of several) is loaded and connected once, so its gauges
** share its data.  A module is looked up as NAME.gau in each folder of
** the list in turn.
**
**     ModuleSet modules(default_gauge_dirs("Aircraft/X/Panel/panel.cfg"));
**     std::string why;
**     LoadedModule *m = modules.get("velkaro", &why);   // null: why says
*/
#ifndef PANEL_MODULE_SET_H
#define PANEL_MODULE_SET_H

#include "loader/module_loader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

/* Where a cfg's modules are found when no folder is given: the Gauges
** folder of the nearest folder above the cfg's that has one (the
** simulator's folder, which holds the aircraft), then the cfg's own. */
std::vector<std::string> default_gauge_dirs(const std::string &cfg_path);

/* The folder part of path ("." when it has none). */
std::string folder_of(const std::string &path);

class ModuleSet {
public:
    explicit ModuleSet(std::vector<std::string> dirs) : dirs_(std::move(dirs)) {}

    /* The module `name` (a file name without .gau), loaded and connected
    ** to the host's services at its first use; null when it cannot be,
    ** with *problem saying why (the same words at every later call). */
    LoadedModule *get(const std::string &name, std::string *problem);

    const std::vector<std::string> &dirs() const { return dirs_; }

    /* A module as loaded: the module, or why there is none. */
    struct Entry {
        std::unique_ptr<LoadedModule> module;
        std::string problem;
    };

private:
    std::vector<std::string> dirs_;
    std::map<std::string, Entry> by_name_; /* lower case: Windows file names */
};

#endif
