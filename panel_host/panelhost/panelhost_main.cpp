/* panelhost_main.cpp: panelhost.exe's entry, and the command table: picks
** the command by its first argument (panelhost_commands.h) and runs it.
*/
#include "panelhost/panelhost_commands.h"

#include "base/child_run.h"
#include "base/exit_status.h"
#include "base/fault_report.h"
#include "loader/module_trial.h"
#include "services/var_kinds.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include <windows.h>

/* The options, one row each:
**   name    takes    value    low, high (a whole number's)    what it does    needed
** Rows that several commands share are written once; {} ends a list. */
using enum OptionTakes;

// clang-format off
static const PanelhostOption vars_row =
    {"--vars", Texts, "FILE", 0, 0, "read variable and element names from FILE (each module's NAME.vars beside it is read too)"};
static const PanelhostOption set_row =
    {"--set", Texts, "VAR=VALUE", 0, 0, "set a variable as a script's 'set VAR VALUE' does, before the gauges start"};
static const PanelhostOption window_row =
    {"--window", Whole, "N", 0, 999, "the panel's window N ([WindowNN]); default its first"};

static const PanelhostOption run_options[] = {
    {"--module",    Text,   "FILE.gau", 0, 0, "load this module in place of the script's own (or for a script without one)"},
    {"--build-dir", Text,   "DIR",      0, 0, "look for modules named by the script in DIR too"},
    {"--out",       Text,   "DIR",      0, 0, "where the files the script writes go (csv, png, strip, report)"},
    vars_row,
    {"--smooth",    Choice, "on|off",   0, 0, "off: draw turned and scaled bitmaps unfiltered, from the nearest texel (on, filtered, is the default)"},
    {},
};
static const PanelhostOption list_options[] = {
    {"--variables", Nothing, nullptr, 0, 0, "print the variables a script can name instead, from the catalogue in force (the --vars files and the NAME.vars beside the modules named, none or several): token, kind, default, unit"},
    vars_row,
    {},
};
/* Built from the kinds' rows, so that the help names each of them. */
static const std::string var_help =
    "serve the variable TOKEN as a value of KIND (" + var_kind_list("", ", ", " or ") + "), whatever a catalogue says";
static const PanelhostOption check_options[] = {
    {"--gauge",        Text,  "NAME",       0, 0,         "check this gauge of the module only"},
    {"--report",       Text,  "FILE.html",  0, 0,         "write a self-contained page: each gauge drawn, the faulty elements outlined"},
    {"--json",         Text,  "FILE|-",     0, 0,         "write the findings as JSON (- for standard output)"},
    {"--allow-import", Texts, "DLL!NAME",   0, 0,         "allow this import beyond the formatting and math functions"},
    {"--budget-us",    Whole, "N",          1, 10000000,  "the gauge's own time allowed per call, in microseconds (default 1000)"},
    {"--updates",      Whole, "N",          1, 100000000, "updates of the run-time checks"},
    {"--seed",         Whole, "N",          0, ~0ull,     "seed of the run-time checks' random values"},
    {"--var",          Texts, "TOKEN=KIND", 0, 0,         var_help.c_str()},
    vars_row,
    {},
};
static const PanelhostOption panel_options[] = {
    window_row,
    {"--all",     Nothing, nullptr,    0, 0,       "draw every window"},
    {"--gauges",  Texts,   "DIR",      0, 0,       "look for modules in DIR (default: the simulator's Gauges folder above the cfg, then the cfg's own folder)"},
    {"--script",  Text,    "SCENARIO", 0, 0,       "fly the window with a scenario script in place of the updates: its gauges share one variable store; 'gauge NAME' directs clicks and element references"},
    {"--out",     Text,    "DIR",      0, 0,       "where STEM_windowNN.png and STEM.html go (default: the current folder)"},
    {"--scale",   Whole,   "N",        1, 16,      "enlarge the pictures N times"},
    {"--updates", Whole,   "N",        1, 1000000, "run N updates before drawing (default 1)"},
    {"--smooth",  Choice,  "on|off",   0, 0,       "off: draw turned and scaled bitmaps and scaled gauges unfiltered (on, filtered, is the default)"},
    vars_row,
    set_row,
    {},
};
static const PanelhostOption live_options[] = {
    {"--script",        Text,  "SCENARIO", 0, 0,    "play a scenario in the window (a panel's: 'gauge NAME' directs clicks)"},
    {"--build-dir",     Text,  "DIR",      0, 0,    "look for the module in DIR first (a module, not a panel)"},
    window_row,
    {"--gauges",        Text,  "DIR",      0, 0,    "look for a panel's modules in DIR"},
    {"--speed",         Whole, "N",        1, 1000, "N updates per eighteenth of a second"},
    {"--zoom",          Whole, "N",        1, 16,   "enlarge the view N times (default the largest up to 2 that fits the screen)"},
    {"--out",           Text,  "DIR",      0, 0,    "where a scenario's files and saved pictures go"},
    {"--selftest-dump", Text,  "PREFIX",   0, 0,    "F12 writes the view's pixels read back, PREFIX.N.client.png, beside the renderer's picture, PREFIX.N.render.png, and traces whether they are equal (the live window's self-test)"},
    vars_row,
    set_row,
    {},
};
static const PanelhostOption pack_options[] = {
    {"--version", Text, "V",        0, 0, "the version the zip's name and README carry", true},
    {"--readme",  Text, "TEMPLATE", 0, 0, "the README.TXT template: @VERSION@, @DOCS@ and @FILES@ are filled in", true},
    {"--out",     Text, "FILE.zip", 0, 0, "the zip (default NAME-V.zip of the first module); its texts go in Docs/NAME/"},
    {},
};
static const PanelhostOption new_options[] = {
    {"--dir", Text, "DIR", 0, 0, "where the project goes: a new or empty folder (default ./NAME)"},
    {},
};
static const PanelhostOption list_drive_options[] = {vars_row, {}};
static const PanelhostOption no_options[] = {{}};

/* One row per command; run first, as the command of a bare script.
**   name    operands    what it does    entry    options */
const PanelhostCommand panelhost_command_table[] = {
    {"run", "SCRIPT", "runs a scenario script", panelhost_run_command, run_options},
    {"list", "MODULE.gau", "prints what a gauge module holds: its gauges, element trees, module variables, click areas and the services it calls", panelhost_list_command, list_options},
    {"help", "", "lists the commands and their options (also --help, -h)", panelhost_help_command, no_options},
    {"check", "MODULE.gau", "checks a gauge module: its records, bitmaps, file form and code, then its gauges at run time; exit status 0 no error, 1 errors, 2 bad usage or not a gauge module", panelhost_check_command, check_options},
    {"panel", "PANEL.CFG", "draws the windows of a panel.cfg with their gauges", panelhost_panel_command, panel_options},
    {"live", "MODULE.gau|PANEL.CFG", "flies a gauge or a panel window live in a window: clicks, variables, engine", panelhost_live_command, live_options},
    {"pack", "MODULE.gau...", "checks modules and writes the zip a simmer unpacks into the simulator's folder (Gauges/, Docs/NAME/)", panelhost_pack_command, pack_options},
    {"new", "NAME", "starts a gauge project from the kit's template in DIR (default ./NAME); NAME: a letter, then letters, digits or _ (at most 32)", panelhost_new_command, new_options},
    {"check-worker", "MODULE.gau [--gauge-index K] [--from-case N] ...", "internal: runs the cases of `check` in a child process", panelhost_check_worker_command, nullptr},
    {"list-drive", "MODULE.gau GAUGE_INDEX", "internal: drives one gauge of `list` once in a child process", panelhost_list_drive_command, list_drive_options},
    {"load-trial", "MODULE.gau", "internal: loads a module in a child process before a command loads it", panelhost_load_trial_command, no_options},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

/* An exception that no command caught, or one that met a noexcept: said
** as the host's failure (never as "terminate called" and MinGW's abort,
** whose status 3 means a missing service slot). */
static void host_failed(void)
{
    const char *what = "the host failed: an internal error (a failure of the host, not of the gauge)";
    try {
        if (std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
        what = HOST_OUT_OF_MEMORY;
    } catch (...) {
    }
    panelhost_say(what);
    std::_Exit(EXIT_HOST_FAILED);
}

static int run_command(const PanelhostArgs &args);

int main(int argc, char **argv)
{
    install_fault_report();
    std::set_terminate(host_failed);
    PanelhostArgs args(argv + 1, argv + argc);
    /* Every module is first loaded in a child, except by the children
    ** that do the loading, or whose parent has (a check worker is a child
    ** with limits of its own; list tries the module before its drives). */
    if (args.empty() || (args[0] != "load-trial" && args[0] != "check-worker" && args[0] != "list-drive"))
        set_module_trial_command({child_this_program(), "load-trial"});
    /* What ends a command: a HostError, its kind the exit status. */
    try {
        return run_command(args);
    } catch (const HostError &e) {
        panelhost_say(e.what());
        return e.kind();
    } catch (const std::bad_alloc &) {
        panelhost_say(HOST_OUT_OF_MEMORY);
    } catch (const std::exception &e) {
        panelhost_say(std::string("the host failed: ") + e.what());
    }
    return EXIT_HOST_FAILED;
}

static int run_command(const PanelhostArgs &args)
{
    if (!args.empty()) {
        if (args[0] == "--help" || args[0] == "-h")
            return panelhost_call(*panelhost_command_row("help"), {});
        if (args[0] == "--version")
            return panelhost_version();
        if (const PanelhostCommand *c = panelhost_command_row(args[0]))
            return panelhost_call(*c, PanelhostArgs(args.begin() + 1, args.end()));
        /* A bare word (no option, no path) that is no file was meant as a
        ** command, not a script. */
        const std::string &word = args[0];
        if (word[0] != '-' && word.find_first_of("./\\") == std::string::npos &&
            GetFileAttributesA(word.c_str()) == INVALID_FILE_ATTRIBUTES)
            panelhost_unknown_command(word);
    }
    return panelhost_call(panelhost_command_table[0], args);
}
