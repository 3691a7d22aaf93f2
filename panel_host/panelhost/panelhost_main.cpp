/* panelhost_main.cpp: panelhost.exe's entry: picks the command by its
** first argument (panelhost_commands.h) and runs it.
*/
#include "panelhost/panelhost_commands.h"

#include "base/child_run.h"
#include "base/exit_status.h"
#include "base/fault_report.h"
#include "loader/module_trial.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include <windows.h>

/* One row per command; run first, as the command of a bare script.
**   name    arguments    what it does    entry    options (for --help)
** (kept by hand: the formatter would spread the long texts over columns) */
// clang-format off
const PanelhostCommand panelhost_command_table[] = {
    {"run", "[--module FILE.gau] [--build-dir DIR] [--out DIR] [--vars FILE] [--smooth on|off] SCRIPT", "runs a scenario script", panelhost_run_command,
     "--module FILE.gau  load this module in place of the script's own (or for a script without one)\n"
     "--build-dir DIR    look for modules named by the script in DIR too\n"
     "--out DIR          where the files the script writes go (csv, png, strip, report)\n"
     "--vars FILE        read variable and element names from FILE (may be given again; a module's\n"
     "                   NAME.vars beside it is read too)\n"
     "--smooth off       draw turned and scaled bitmaps unfiltered, from the nearest texel\n"},
    {"list", "[--vars FILE] MODULE.gau | --variables [--vars FILE] [MODULE.gau...]", "prints what a gauge module holds: its gauges, element trees, module "
     "variables, click areas and the services it calls", panelhost_list_command,
     "--variables        print the variables a script can name instead (the catalogue in force: --vars\n"
     "                   files and the NAME.vars beside the modules named): token, kind, default, unit\n"
     "--vars FILE        read variable and element names from FILE (may be given again)\n"},
    {"help", "", "lists the commands and their options (also --help, -h)", panelhost_help_command},
    {"check", "MODULE.gau [--gauge NAME] [--report FILE.html] [--json FILE|-] [...]",
     "checks a gauge module: its records, bitmaps, file form and code, then its gauges at run time; exit status 0 "
     "no error, 1 errors, 2 bad usage or not a gauge module", panelhost_check_command,
     "--gauge NAME              check this gauge of the module only\n"
     "--report FILE.html        write a self-contained page: each gauge drawn, the faulty elements outlined\n"
     "--json FILE|-             write the findings as JSON (- for standard output)\n"
     "--allow-import DLL!NAME   allow this import beyond the formatting and math functions\n"
     "--budget-us N             the gauge's own time allowed per call, in microseconds (1000)\n"
     "--updates N               updates of the run-time checks\n"
     "--seed N                  seed of the run-time checks' random values\n"
     "--var TOKEN=KIND          serve a variable as a double, integer or text, whatever a catalogue says\n"
     "--vars FILE               read variable kinds and names from FILE (may be given again; the\n"
     "                          module's NAME.vars beside it is read too)\n"},
    {"panel", "PANEL.CFG [--window N|--all] [--gauges DIR] [--script SCENARIO] [--out DIR] [--scale N] [--updates N] [--smooth on|off]",
     "draws the windows of a panel.cfg with their gauges", panelhost_panel_command,
     "--window N         draw window N ([WindowNN]); default the cfg's first window\n"
     "--all              draw every window\n"
     "--gauges DIR       look for modules in DIR (may be given again; default: the simulator's Gauges\n"
     "                   folder above the cfg, then the cfg's own folder)\n"
     "--out DIR          where STEM_windowNN.png and STEM.html go (default: the current folder)\n"
     "--scale N          enlarge the pictures N times (1 to 16)\n"
     "--updates N        run N updates before drawing (default 1)\n"
     "--script SCENARIO  fly the window with a scenario script in place of the updates: its gauges share\n"
     "                   one variable store; 'gauge NAME' directs clicks and element references\n"
     "--smooth off       draw turned and scaled bitmaps and scaled gauges unfiltered\n"
     "--vars FILE        read variable and element names from FILE (may be given again; each module's\n"
     "                   NAME.vars beside it is read too)\n"
     "--set VAR=VALUE    set a variable as a script's 'set VAR VALUE', before the gauges start (again for more)\n"},
    {"live", "(MODULE.gau [--build-dir DIR] | PANEL.CFG [--window N] [--gauges DIR]) [--script SCENARIO] [--speed N] [--zoom N] [--out DIR]",
     "flies a gauge or a panel window live in a window: clicks, variables, engine", panelhost_live_command,
     "--script SCENARIO  play a scenario in the window (a panel's: 'gauge NAME' directs clicks)\n"
     "--build-dir DIR    look for modules in DIR first\n"
     "--window N         the panel's window N ([WindowNN]); default its first\n"
     "--gauges DIR       look for a panel's modules in DIR\n"
     "--speed N          N updates per eighteenth of a second (1 to 1000)\n"
     "--zoom N           enlarge the view N times (1 to 16; default the largest up to 2 that fits the screen)\n"
     "--vars FILE        read variable and element names from FILE (may be given again)\n"
     "--out DIR          where a scenario's files and saved pictures go\n"
     "--set VAR=VALUE    set a variable as a script's 'set VAR VALUE', before the gauges start (again for more)\n"},
    {"pack", "--version V --readme TEMPLATE [--out FILE.zip] MODULE.gau...",
     "checks modules and writes the zip a simmer unpacks into the simulator's folder (Gauges/, Docs/NAME/)",
     panelhost_pack_command,
     "--version V        the version the zip's name and README carry\n"
     "--readme TEMPLATE  the README.TXT template: @VERSION@, @DOCS@ and @FILES@ are filled in\n"
     "--out FILE.zip     the zip (default NAME-V.zip of the first module); its texts go in Docs/NAME/\n"},
    {"new", "NAME [--dir DIR]", "starts a gauge project from the kit's template in DIR (default ./NAME)",
     panelhost_new_command,
     "--dir DIR          where the project goes: a new or empty folder\n"},
    {"check-worker", "MODULE.gau [--gauge-index K] [--from-case N] ...", "internal: runs the cases of `check` in a child process",
     panelhost_check_worker_command},
    {"list-drive", "MODULE.gau GAUGE_INDEX", "internal: drives one gauge of `list` once in a child process",
     panelhost_list_drive_command},
    {"load-trial", "MODULE.gau", "internal: loads a module in a child process before a command loads it",
     panelhost_load_trial_command},
    {nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

std::string panelhost_exe_directory(void)
{
    // A path that fills the whole buffer counts as a failure, so a folder nested deeper than
    // MAX_PATH allows gives "." and not a cut-off path.
    char path[MAX_PATH];
    // Returns the length without the terminator, 0 on failure, and the full buffer size when the
    // path was cut short.
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // Both bad results, 0 and a length equal to the buffer size, become an empty string here. The
    // count is passed explicitly, so the text does not depend on a terminator in the buffer.
    std::string dir(path, n < sizeof path ? n : 0);
    size_t slash = dir.find_last_of("\\/");
    // The separator itself is dropped: "C:\kit\panelhost.exe" has its last slash at 6 and gives
    // "C:\kit". An empty path has no slash and gives ".", the current folder.
    return slash == std::string::npos ? "." : dir.substr(0, slash);
}

/* An exception that no command caught, or one that met a noexcept: said
** as the host's failure (never as "terminate called" and MinGW's abort,
** whose status 3 means a missing service slot). */
static void host_failed(void)
{
    // Points only at string literals, never at an exception's own text, so it is still valid once
    // the handlers below have ended.
    const char *what = "an internal error";
    try {
        // current_exception is null when terminate was reached with no exception in flight; the
        // first wording then stays. Otherwise the exception is thrown again just to find its type,
        // and the catch-all keeps it from leaving this handler.
        if (std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
        what = "out of memory";
    } catch (...) {
    }
    // _Exit below flushes no stream, so output still buffered would be lost without this. It goes
    // before the message so that the two keep their order when both streams end in one place.
    std::cout.flush();
    std::cerr << "panelhost: the host failed: " << what << " (a failure of the host, not of the gauge)\n";
    std::cerr.flush();
    // A terminate handler must not return. _Exit leaves at once, without destructors or atexit
    // functions, which could fail again in a process already in this state.
    std::_Exit(EXIT_HOST_FAILED);
}

static int run_command(const PanelhostArgs &args);

int main(int argc, char **argv)
{
    // Both handlers are in place before anything else is done. The argument list and the trial
    // command are built outside the try block, so an exception thrown there goes uncaught and ends
    // in host_failed.
    install_fault_report();
    std::set_terminate(host_failed);
    // Leaves out the program's own name: "panelhost list a.gau" gives {"list", "a.gau"}, so
    // args[0] is the command or the script.
    PanelhostArgs args(argv + 1, argv + argc);
    /* Every module is first loaded in a child, except by the children
    ** that do the loading, or whose parent has (a check worker is a child
    ** with limits of its own; list tries the module before its drives). */
    if (args.empty() || (args[0] != "load-trial" && args[0] != "check-worker" && args[0] != "list-drive"))
        set_module_trial_command({child_this_program(), "load-trial"});
    // bad_alloc is itself a std::exception, so its clause has to stand first to get its own
    // message. Something thrown that is not a std::exception passes both clauses and reaches
    // host_failed.
    try {
        // The command's result is the exit status of the process. Failures a command handles
        // itself, as run_to_end does for a script's steps, come back this way and not through the
        // clauses below.
        return run_command(args);
    } catch (const std::bad_alloc &) {
        std::cout.flush();
        std::cerr << "panelhost ran out of memory (a failure of the host, not of the gauge)\n";
    } catch (const std::exception &e) {
        std::cout.flush();
        std::cerr << "panelhost: the host failed: " << e.what() << "\n";
    }
    // Reached only from the two catch clauses, so an exception that got this far gives the same
    // status as one that ended in host_failed.
    return EXIT_HOST_FAILED;
}

// Tries the words in a fixed order: help and version options, the table's names, a probable
// misspelling, and last the script of run. A command's name therefore wins over a script file
// called the same; "run list" still reaches a script named list.
static int run_command(const PanelhostArgs &args)
{
    // With no arguments at all, args[0] must not be read. The empty list goes on to
    // panelhost_run_command, which finds no script path and answers with its usage.
    if (!args.empty()) {
        // These options are no rows of the table and would otherwise reach run as unknown options.
        // Words after them are dropped, while "help" itself gets its arguments through the table.
        if (args[0] == "--help" || args[0] == "-h")
            return panelhost_help_command({});
        if (args[0] == "--version")
            return panelhost_version();
        // Stops at the row whose name is null, so a new command's row has to stand before that
        // one.
        for (const PanelhostCommand *c = panelhost_command_table; c->name; c++) {
            // The match is exact, case included. The entry gets a copy without the name: {"run",
            // "--out", "pics", "demo.txt"} arrives as {"--out", "pics", "demo.txt"}, the same list
            // the bare form hands over at the end.
            if (args[0] == c->name)
                return c->entry(PanelhostArgs(args.begin() + 1, args.end()));
        }
        /* A bare word (no option, no path) that is no file was meant as a
        ** command, not a script. */
        const std::string &word = args[0];
        // With no such file, "chekc" is answered as an unknown command, but "demo.txt" has a dot
        // and goes on to run, which reports the missing script. The file system is asked last,
        // only for a bare word; a folder of that name has attributes too and also goes on to run.
        if (word[0] != '-' && word.find_first_of("./\\") == std::string::npos &&
            GetFileAttributesA(word.c_str()) == INVALID_FILE_ATTRIBUTES)
            return panelhost_unknown_command(word);
    }
    // Nothing is removed here, since the first word is the script's path or an option of run.
    return panelhost_run_command(args);
}
