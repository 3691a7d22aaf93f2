/* list_command.cpp: panelhost list, which prints what a gauge module holds
** (listing/module_listing.h).
**
**   panelhost list [--vars FILE]... MODULE.gau
**   panelhost list --variables [--vars FILE]... [MODULE.gau...]
**                                  the variables a script can name: the
**                                  catalogue in force (--vars files, and
**                                  the NAME.vars beside the modules)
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
#include "base/exit_status.h"
#include "base/host_error.h"
#include "listing/module_listing.h"
#include "loader/module_loader.h"
#include "services/var_catalogue.h"

#include <cstdlib>
#include <iostream>

/* Gauge k driven in a child process ("list-drive", with the --vars files
** given): its lines copied to out, a fault report or a missing slot's
** message to standard error, its fault record passed on. */
static int drive_in_child(const std::string &path, int k, const std::vector<std::string> &vars, std::ostream &out)
{
    std::vector<std::string> line = {child_this_program(), "list-drive"};
    for (const std::string &file : vars)
        line.insert(line.end(), {"--vars", file});
    line.insert(line.end(), {path, std::to_string(k)});
    ChildRunOptions o;
    o.command_line = child_command_line(line);
    ChildRunResult r = child_run(o);
    if (!r.started) {
        std::cerr << "panelhost list: the gauge's run in a child process: " << r.failure << "\n";
        return EXIT_HOST_FAILED;
    }
    for (const std::string &text : child_lines(r.out))
        out << text << "\n";
    out.flush();
    for (const std::string &text : child_lines(r.err))
        std::cerr << text << "\n";
    if (r.has_fault)
        write_fault_record(r.fault); /* this process's parent gets it too */
    return (int)r.status;
}

/* The files of the --vars options of args, in order. */
static std::vector<std::string> vars_files(const PanelhostArgs &args)
{
    std::vector<std::string> files;
    for (size_t k = 0; k + 1 < args.size(); k++)
        if (args[k] == "--vars")
            files.push_back(args[++k]);
    return files;
}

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
    const std::string &path = modules[0];
    std::vector<std::string> vars = vars_files(given);
    try {
        LoadedModule::vet(path);
        return list_module(path, std::cout, [&](int k) { return drive_in_child(path, k, vars, std::cout); });
    } catch (const HostError &e) {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return EXIT_USAGE;
    }
}

/* `panelhost list-drive [--vars FILE]... MODULE.gau K`: gauge K of the
** module driven once, in the child process of `list`. */
int panelhost_list_drive_command(const PanelhostArgs &given)
{
    PanelhostArgs args = given;
    if (!panelhost_take_vars("list-drive", args))
        return EXIT_USAGE;
    if (args.size() != 2) {
        std::cerr << "usage: panelhost list-drive [--vars FILE] MODULE.gau GAUGE_INDEX\n";
        return EXIT_USAGE;
    }
    try {
        return list_drive_gauge(args[0], std::atoi(args[1].c_str()), std::cout) ? EXIT_DONE : EXIT_FINDINGS;
    } catch (const HostError &e) {
        std::cout << "  driven once: not run: " << e.what() << "\n";
        return EXIT_FINDINGS;
    }
}
