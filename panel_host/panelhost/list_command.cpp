/* list_command.cpp: panelhost list, which prints what a gauge module holds
** (listing/module_listing.h).
**
**   panelhost list [--vars FILE]... MODULE.gau
**   panelhost list --variables [--vars FILE]... [MODULE.gau...]
**                                  the variables a script can name: the
**                                  catalogue in force (--vars files, and
**                                  the NAME.vars beside the modules)
**
** Exit status: 0 listed, 1 a routine of the gauge failed (the listing says
** where), 2 bad usage or a file that is not a gauge module, 3 and 4 as for
** run (an unserved slot, a fault of the gauge).
*/
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "listing/module_listing.h"
#include "services/var_catalogue.h"

#include <iostream>

int panelhost_list_command(const PanelhostArgs &given)
{
    PanelhostArgs args = given;
    if (!panelhost_take_vars("list", args))
        return EXIT_USAGE;
    bool variables = false;
    std::vector<std::string> modules;
    for (const std::string &a : args) {
        if (a == "--variables")
            variables = true;
        else if (a.size() > 1 && a[0] == '-')
            return panelhost_unknown_option("list", a);
        else
            modules.push_back(a);
    }
    if (variables) {
        /* The catalogue in force: --vars files and those beside the modules. */
        for (const std::string &m : modules) {
            try {
                catalogue_read_beside(m);
            } catch (const HostError &e) {
                std::cerr << e.what() << "\n";
                return EXIT_USAGE;
            }
        }
        list_host_variables(std::cout);
        return EXIT_DONE;
    }
    if (modules.size() != 1) {
        std::cerr << "usage: panelhost list [--vars FILE] MODULE.gau | --variables [--vars FILE] [MODULE.gau...]\n";
        return EXIT_USAGE;
    }
    try {
        return list_module(modules[0], std::cout) ? EXIT_DONE : EXIT_FINDINGS;
    } catch (const HostError &e) {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return EXIT_USAGE;
    }
}
