/* check_worker_command.cpp: `panelhost check-worker`, the child process in
** which `panelhost check` runs a gauge's cases (check/check_worker.h);
** not a command for users, so the help does not list it. */
#include "check/check_worker.h"
#include "panelhost/panelhost_commands.h"

int panelhost_check_worker_command(const CommandLine &line)
{
    return check_worker_main(line.operands());
}
