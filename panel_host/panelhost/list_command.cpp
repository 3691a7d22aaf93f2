/* list_command.cpp: panelhost list, which prints what a gauge module holds
** (listing/module_listing.h).
**
**   panelhost list MODULE.gau
**   panelhost list --variables     the host variables a script can name
**
** The module's records, trees and bitmaps come from its reading; each
** gauge is driven once in a child process of its own (list-drive), so that
** what its code does cannot take the listing with it.
** Exit status (base/exit_status.h): 0 listed, 1 a routine of the gauge
** failed (the listing says where), 2 bad usage or a file that is not a
** gauge module a host can follow (refused before it is loaded), 3 and 4 as
** for run (an unserved slot, a fault of the gauge).
*/
#include "panelhost/panelhost_commands.h"

#include "base/child_run.h"
#include "base/host_error.h"
#include "listing/module_listing.h"
#include "loader/module_loader.h"

#include <cstdlib>
#include <iostream>

/* Gauge k driven in a child process ("list-drive"): its lines copied to
** out, a fault report or a missing slot's message to standard error. */
static int drive_in_child(const std::string &path, int k, std::ostream &out)
{
    ChildRunOptions o;
    o.command_line = child_command_line({child_this_program(), "list-drive", path, std::to_string(k)});
    ChildRunResult r = child_run(o);
    if (!r.started) {
        std::cerr << "panelhost list: the gauge's run in a child process: " << r.failure << "\n";
        return EXIT_HOST_FAILED;
    }
    for (const std::string &line : child_lines(r.out))
        out << line << "\n";
    out.flush();
    for (const std::string &line : child_lines(r.err))
        std::cerr << line << "\n";
    return (int)r.status;
}

int panelhost_list_command(const PanelhostArgs &args)
{
    if (args.size() == 1 && args[0] == "--variables") {
        list_host_variables(std::cout);
        return EXIT_DONE;
    }
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        std::cerr << "usage: panelhost list MODULE.gau | --variables\n";
        return EXIT_USAGE;
    }
    const std::string &path = args[0];
    try {
        LoadedModule::vet(path);
        return list_module(path, std::cout, [&](int k) { return drive_in_child(path, k, std::cout); });
    } catch (const HostError &e) {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return EXIT_USAGE;
    }
}

/* `panelhost list-drive MODULE.gau K`: gauge K of the module driven once,
** in the child process of `list`. */
int panelhost_list_drive_command(const PanelhostArgs &args)
{
    if (args.size() != 2) {
        std::cerr << "usage: panelhost list-drive MODULE.gau GAUGE_INDEX\n";
        return EXIT_USAGE;
    }
    try {
        return list_drive_gauge(args[0], std::atoi(args[1].c_str()), std::cout) ? EXIT_DONE : EXIT_FINDINGS;
    } catch (const HostError &e) {
        std::cout << "  driven once: not run: " << e.what() << "\n";
        return EXIT_FINDINGS;
    }
}
