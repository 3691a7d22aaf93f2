/* panelhost_main.cpp: panelhost.exe's entry: picks the command by its
** first argument (panelhost_commands.h) and runs it.
*/
#include "panelhost/panelhost_commands.h"

#include "base/fault_report.h"

#include <cstring>
#include <iostream>

#include <windows.h>

/* One row per command; run first, as the command of a bare script. */
const PanelhostCommand panelhost_command_table[] = {
    {"run", "[--module FILE.gau] [--build-dir DIR] [--out DIR] [--smooth on|off] SCRIPT", "runs a scenario script", panelhost_run_command},
    {"panel", "PANEL.CFG [--window N|--all] [--gauges DIR] [--out DIR] [--scale N] [--updates N] [--smooth on|off]", "draws the windows of a panel.cfg with their gauges", panelhost_panel_command},
    {nullptr, nullptr, nullptr, nullptr},
};

std::string panelhost_exe_directory(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path, n < sizeof path ? n : 0);
    size_t slash = dir.find_last_of("\\/");
    return slash == std::string::npos ? "." : dir.substr(0, slash);
}

int main(int argc, char **argv)
{
    install_fault_report();
    PanelhostArgs args(argv + 1, argv + argc);
    if (!args.empty()) {
        for (const PanelhostCommand *c = panelhost_command_table; c->name; c++) {
            if (args[0] == c->name)
                return c->entry(PanelhostArgs(args.begin() + 1, args.end()));
        }
    }
    return panelhost_run_command(args);
}
