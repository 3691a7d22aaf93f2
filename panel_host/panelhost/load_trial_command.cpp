/* load_trial_command.cpp: `panelhost load-trial MODULE.gau`, the child
** process in which every other command first loads a module
** (loader/module_trial.h): status 0 when it loads, 2 with the reason on
** standard error when it does not; a fault of the system loader or of the
** module's entry ends it with the fault report.  Not a command for users,
** so the help does not list it. */
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "loader/module_loader.h"

#include <iostream>

int panelhost_load_trial_command(const CommandLine &line)
{
    if (line.operands().size() != 1)
        throw line.usage_error("one module");
    try {
        LoadedModule module(line.operands()[0]);
    } catch (const HostError &) {
        rethrow_as(EXIT_USAGE);
    }
    return EXIT_DONE;
}
