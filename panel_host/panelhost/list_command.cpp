/* list_command.cpp: panelhost list, which prints what a gauge module holds
** (listing/module_listing.h).
**
**   panelhost list MODULE.gau
**   panelhost list --variables     the host variables a script can name
**
** Exit status (base/exit_status.h): 0 listed, 1 a routine of the gauge
** failed (the listing says where), 2 bad usage or a file that is not a
** gauge module a host can follow (refused before it is loaded), 3 and 4 as
** for run (an unserved slot, a fault of the gauge).
*/
#include "panelhost/panelhost_commands.h"

#include "base/host_error.h"
#include "listing/module_listing.h"

#include <iostream>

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
    try {
        return list_module(args[0], std::cout) ? EXIT_DONE : EXIT_FINDINGS;
    } catch (const HostError &e) {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return EXIT_USAGE;
    }
}
