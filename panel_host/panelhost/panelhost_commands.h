/* panelhost_commands.h: the commands of panelhost.exe, one row each, and
** the options of each, one row each (panelhost_main.cpp).
**
**   panelhost COMMAND OPERANDS... [OPTIONS]   (the rows of panelhost_command_table)
**   panelhost SCRIPT ...                      (a first word that names no command: run)
**
** The rows are the one statement of a command's contract: the command
** line is read from them (CommandLine, with the one whole-number parser
** for a number's range), and --help, the usage a bad command line gets and
** the nearest names of a misspelt word are printed from them.  A command's
** entry gets its command line read and returns the process's exit status,
** one of base/exit_status.h; what ends it with an error is a HostError,
** whose kind is the status and whose message panelhost_say prints.
*/
#ifndef PANELHOST_COMMANDS_H
#define PANELHOST_COMMANDS_H

#include "base/exit_status.h"
#include "base/host_error.h"

#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

using PanelhostArgs = std::vector<std::string>;

/* What an option takes after its name. */
enum class OptionTakes {
    Nothing, /* a flag: --all */
    Text,    /* one word: --out DIR */
    Texts,   /* one word, the option given again for more: --vars FILE... */
    Whole,   /* a whole number from low to high: --scale N */
    Choice,  /* one of the words of value, split by '|': --smooth on|off */
};

struct PanelhostOption {
    const char *name; /* "--out"; null ends a command's list */
    OptionTakes takes;
    const char *value;            /* what it takes, as usage and --help name it: "DIR", "N", "on|off" */
    unsigned long long low, high; /* a Whole's range */
    const char *help;             /* what it does, one sentence; --help wraps it */
    bool needed = false;          /* the command cannot run without it */
};

class CommandLine;

struct PanelhostCommand {
    const char *name;
    const char *operands; /* the words after the name: "MODULE.gau", "SCRIPT" */
    const char *summary;  /* one line: what the command does; "internal: ..."
                          ** for a command panelhost runs itself (not listed) */
    int (*entry)(const CommandLine &line);
    /* The options, ended by a row whose name is null; null for a command
    ** that reads its words itself (an internal one). */
    const PanelhostOption *options;
};

/* The table, ended by a row whose name is null (panelhost_main.cpp). */
extern const PanelhostCommand panelhost_command_table[];

/* A command panelhost runs itself, left out of the help and the hints. */
inline bool panelhost_internal(const PanelhostCommand &c)
{
    return std::strncmp(c.summary, "internal:", 9) == 0;
}

/* A command's words read by its rows.  The constructor throws a HostError
** of kind EXIT_USAGE, with the usage lines, for an unknown option (with the
** nearest names), a missing value, a number out of its range, a word not
** among an option's choices, a needed option not given.  The getters take an option's name, which must
** be a row of the command. */
class CommandLine {
public:
    CommandLine(const PanelhostCommand &command, const PanelhostArgs &words);
    const PanelhostCommand &command() const { return command_; }
    /* The words that are no option nor an option's value, in order (every
    ** word for a command without option rows). */
    const std::vector<std::string> &operands() const { return operands_; }
    bool help_asked() const { return help_asked_; }
    bool given(const char *option) const;
    /* The last value given, else otherwise. */
    std::string text(const char *option, const std::string &otherwise = "") const;
    /* Every value given, in order. */
    std::vector<std::string> texts(const char *option) const;
    unsigned long long whole(const char *option, unsigned long long otherwise) const;
    /* The HostError of a bad command line: why, then the usage lines. */
    HostError usage_error(const std::string &why) const;

private:
    struct Given {
        const PanelhostOption *row;
        std::string text;
        unsigned long long number;
    };
    const PanelhostOption &row(const char *option) const;
    const PanelhostCommand &command_;
    std::vector<std::string> operands_;
    std::vector<Given> given_;
    bool help_asked_ = false;
};

/* Reads the command line by the row and runs the row's entry (its help
** for --help or -h); messages said meanwhile name the command. */
int panelhost_call(const PanelhostCommand &command, const PanelhostArgs &words);
const PanelhostCommand *panelhost_command_row(const std::string &name);

/* Says what to standard error: "panelhost CMD: what", CMD the command
** that runs (none before one does). */
void panelhost_say(const std::string &what);

/* In a catch block: the failure caught, again as a HostError of kind
** (the host's own memory failure and what is no std::exception as they
** are): what cannot be read or started becomes "unusable input". */
[[noreturn]] void rethrow_as(ExitStatus kind);

/* What the command line says back (command_line.cpp, help_command.cpp):
** the usage lines of a command; its help (synopsis, summary, options);
** an unknown command, with the nearest names (thrown); --version. */
std::string panelhost_usage(const PanelhostCommand &command);
void panelhost_print_help(const PanelhostCommand &command, std::ostream &out);
[[noreturn]] void panelhost_unknown_command(const std::string &word);
int panelhost_version(void);

/* Reads the catalogue of each --vars FILE (services/var_catalogue.h);
** throws a HostError of kind EXIT_USAGE for one missing or bad. */
void panelhost_read_vars(const CommandLine &line);

/* Folder of panelhost.exe, where it looks for modules last. */
std::string panelhost_exe_directory(void);
/* Where a module named by a relative path is looked for after the
** script's folder and the current one (module_folders.cpp): --build-dir
** when given, $GAUGE_BUILD_DIR, the folder of panelhost.exe. */
std::vector<std::string> panelhost_module_folders(const std::string &build_dir);

class ScriptRun;
/* Runs steps on run and finishes it (every open file written, also after
** a step failed); a failure is said, the host's own memory failure as
** such.  Returns the exit status of the first failure (failure_status,
** script.h), or 0 (run_command.cpp). */
int run_to_end(ScriptRun &run, const std::function<void()> &steps);

int panelhost_run_command(const CommandLine &line);
int panelhost_list_command(const CommandLine &line);
int panelhost_help_command(const CommandLine &line);
int panelhost_check_command(const CommandLine &line);
int panelhost_panel_command(const CommandLine &line);
int panelhost_live_command(const CommandLine &line);
int panelhost_check_worker_command(const CommandLine &line);
int panelhost_load_trial_command(const CommandLine &line);
int panelhost_list_drive_command(const CommandLine &line);
int panelhost_pack_command(const CommandLine &line);
int panelhost_new_command(const CommandLine &line);

#endif
