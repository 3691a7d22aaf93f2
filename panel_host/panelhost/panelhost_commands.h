/* panelhost_commands.h: the commands of panelhost.exe, one row each.
**
**   panelhost [run] [--module FILE.gau] [--build-dir DIR] [--out DIR] SCRIPT
**   panelhost COMMAND ARGS...      (the rows of panelhost_command_table)
**
** A command's entry gets the arguments after its name and returns the
** process's exit status, one of base/exit_status.h.  A first argument that names no command is taken
** as the script of `run`, so that `panelhost SCRIPT` keeps working;
** `--help` and `-h` are `help`.
*/
#ifndef PANELHOST_COMMANDS_H
#define PANELHOST_COMMANDS_H

#include "base/exit_status.h"

#include <functional>
#include <string>
#include <vector>

using PanelhostArgs = std::vector<std::string>;

struct PanelhostCommand {
    const char *name;
    const char *usage;   /* one line: the arguments after the name */
    const char *summary; /* one line: what the command does; "internal: ..."
                         ** for a command panelhost runs itself (not listed) */
    int (*entry)(const PanelhostArgs &args);
    /* For --help: one line per option, "--out DIR  what it does"; null
    ** for a command without options. */
    const char *options = nullptr;
};

/* The table, ended by a row whose name is null (panelhost_main.cpp). */
extern const PanelhostCommand panelhost_command_table[];

/* Folder of panelhost.exe, where it looks for modules last. */
std::string panelhost_exe_directory(void);

int panelhost_run_command(const PanelhostArgs &args);

/* The command line's answers (command_line.cpp), each printed to standard
** error with the exit status returned: an unknown option of a command or
** an unknown command, with the nearest names from the table; --version. */
int panelhost_unknown_option(const char *command, const std::string &option);
int panelhost_unknown_command(const std::string &word);
int panelhost_version(void);
/* Every --option a command's row names. */
std::vector<std::string> panelhost_command_options(const char *command);
/* " (did you mean '--out'?)" for a wrong option of a command, or "". */
std::string panelhost_option_hint(const char *command, const std::string &option);
/* Reads the catalogue of each --vars FILE and takes the pair out of args;
** false (the error said) when one is missing or bad: exit EXIT_USAGE. */
bool panelhost_take_vars(const char *command, PanelhostArgs &args);

class ScriptRun;
/* Runs steps on run and finishes it (every open file written, also after
** a step failed); a failure goes to standard error, the host's own memory
** failure said as such.  Returns the exit status of the first failure
** (failure_status, script.h), or 0 (run_command.cpp). */
int run_to_end(ScriptRun &run, const std::function<void()> &steps);
int panelhost_list_command(const PanelhostArgs &args);
int panelhost_help_command(const PanelhostArgs &args);
int panelhost_check_command(const PanelhostArgs &args);
int panelhost_panel_command(const PanelhostArgs &args);
int panelhost_live_command(const PanelhostArgs &args);
int panelhost_check_worker_command(const PanelhostArgs &args);
int panelhost_load_trial_command(const PanelhostArgs &args);
int panelhost_list_drive_command(const PanelhostArgs &args);
int panelhost_pack_command(const PanelhostArgs &args);
int panelhost_new_command(const PanelhostArgs &args);

#endif
