/* list_command.cpp: panelhost list, which prints what a gauge module holds
** (listing/module_listing.h), or with --variables the variables a script
** can name (its options: the command table, panelhost_main.cpp).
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
#include "base/host_text.h"
#include "listing/module_listing.h"
#include "loader/module_loader.h"
#include "loader/module_records.h"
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
        panelhost_say("the gauge's run in a child process: " + r.failure);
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

int panelhost_list_command(const CommandLine &line)
{
    panelhost_read_vars(line);
    const std::vector<std::string> &modules = line.operands();
    if (line.given("--variables")) {
        /* The catalogue in force: --vars files and those beside the modules. */
        for (const std::string &m : modules) {
            try {
                catalogue_read_beside(m);
            } catch (const HostError &) {
                rethrow_as(EXIT_USAGE);
            }
        }
        list_host_variables(std::cout);
        return EXIT_DONE;
    }
    if (modules.empty())
        throw line.usage_error("which module? name a .gau file (or --variables)");
    if (modules.size() > 1)
        throw line.usage_error("one module at a time (or --variables): \"" + modules[0] + "\" and \"" + modules[1] +
                               "\"");
    const std::string &path = modules[0];
    std::vector<std::string> vars = line.texts("--vars");
    try {
        LoadedModule::vet(path);
        return list_module(path, std::cout, [&](int k) { return drive_in_child(path, k, vars, std::cout); });
    } catch (const HostError &) {
        rethrow_as(EXIT_USAGE);
    }
}

/* `panelhost list-drive [--vars FILE]... MODULE.gau K`: gauge K of the
** module driven once, in the child process of `list`. */
int panelhost_list_drive_command(const CommandLine &line)
{
    panelhost_read_vars(line);
    unsigned long long k = 0;
    if (line.operands().size() != 2 || !host_whole_number(line.operands()[1], 0, RECORD_MAX_GAUGES - 1, &k))
        throw line.usage_error("a module and the index of one of its gauges");
    try {
        return list_drive_gauge(line.operands()[0], (int)k, std::cout) ? EXIT_DONE : EXIT_FINDINGS;
    } catch (const HostError &e) {
        std::cout << "  driven once: not run: " << e.what() << "\n";
        return EXIT_FINDINGS;
    }
}
