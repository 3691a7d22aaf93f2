/* run_command.cpp: panelhost run, which runs a scenario script (its
** options: the command table, panelhost_main.cpp).
**
** The script is checked whole, then run; the trace goes to standard
** output, errors to standard error.  Module names in the script are looked
** up beside the script, as given, then in the module folders
** (panelhost_module_folders), and the catalogue beside the module found is
** read for the script's names (--vars FILE adds others); --module
** replaces the script's module (and loads one for a script that names
** none).  Relative output files (csv, png, strip,
** report) go under --out; without it, the trace says which folder that is.
** --smooth off draws turned and scaled bitmaps unfiltered (render/).
** Exit status (exit_status.h): 0 done, 1 a step failed, 2 bad usage or a
** bad script (one with no commands included, a file outside --out, two
** outputs naming one file, a count past its bound) or a --module that
** cannot be loaded, 3 the gauge called a
** service slot the host does not implement, 4 the gauge faulted (an access
** violation, an illegal instruction, ...; standard error names the
** routine, callback or handler it was in: fault_report.h), 5 an output
** could not be written (a full disk, a folder that cannot be made), 6 the
** host ran out of memory (the message says it was the host).
*/
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_text.h"
#include "loader/module_loader.h"
#include "render/panel_render.h"
#include "report/report_commands.h"
#include "script/script.h"
#include "script/script_run.h"
#include "script/user_paths.h"

#include <climits>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include <windows.h>

/* Tells failure; returns its exit status. */
static int told_failure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        panelhost_say(HOST_OUT_OF_MEMORY);
        return EXIT_HOST_FAILED;
    } catch (const std::exception &e) {
        panelhost_say(e.what());
        return failure_status(e);
    }
}

int run_to_end(ScriptRun &run, const std::function<void()> &steps)
{
    int status = EXIT_DONE;
    try {
        steps();
    } catch (const std::exception &) {
        status = told_failure(std::current_exception());
    }
    /* The files a failed step leaves open are written all the same; the
    ** first failure gives the status. */
    try {
        run.finish();
    } catch (const std::exception &) {
        int finish_status = told_failure(std::current_exception());
        status = status ? status : finish_status;
    }
    return status;
}

/* The folder of a script path, or "" for one in the current folder. */
static std::string folder_of_script(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "" : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

int panelhost_run_command(const CommandLine &line)
{
    panelhost_read_vars(line);
    if (line.operands().empty())
        throw line.usage_error("which script? name a scenario script file");
    if (line.operands().size() > 1)
        throw line.usage_error("one script at a time: \"" + line.operands()[0] + "\" and \"" + line.operands()[1] +
                               "\"");
    const std::string &script_path = line.operands()[0];
    ScriptOptions options;
    options.module_override = line.text("--module");
    options.output_dir = line.text("--out");
    if (line.given("--smooth"))
        set_render_smoothing(line.text("--smooth") == "on");
    options.script_dir = folder_of_script(script_path);
    options.search_dirs = panelhost_module_folders(line.text("--build-dir"));

    unsigned long long fail_at = 0;
    if (const char *fail = std::getenv("PANELHOST_TEST_FAIL_ALLOCATION_AT_UPDATE");
        fail && host_whole_number(fail, 1, INT_MAX, &fail_at))
        options.fail_allocation_at_update = (int)fail_at;

    ScriptCommands commands = builtin_script_commands();
    add_report_commands(commands);

    Script script;
    try {
        if (std::string file = file_above(options.output_dir + "/"); !file.empty())
            throw HostError("--out " + shown_path(options.output_dir) + ": " + shown_path(file) +
                            " is a file, not a folder");
        refuse_device_path(options.module_override, "the module of --module");
        ScriptParser parser(commands);
        if (!options.module_override.empty())
            read_script_module_catalogue(options.module_override, options);
        parser.set_module_hook([&options](const std::string &name) { read_script_module_catalogue(name, options); });
        script = parser.parse_file(script_path);
    } catch (...) {
        rethrow_as(EXIT_USAGE);
    }
    if (script.steps.empty())
        throw HostError(shown_path(script_path) + ": the script has no commands; nothing was done", EXIT_USAGE);
    ScriptRun run(std::cout, options);
    /* A --module that cannot be loaded is bad usage, found before any step
    ** runs; the script's own module line is a step that fails. */
    if (std::string found =
            options.module_override.empty() ? "" : find_module_file(options.module_override, options, nullptr);
        !found.empty()) {
        try {
            LoadedModule::vet(found);
        } catch (const HostError &e) {
            throw HostError(e.what(), EXIT_USAGE);
        }
    }
    return run_to_end(run, [&] {
        if (!options.module_override.empty() && !script.names_module)
            run.load(options.module_override);
        run_script(script, run);
    });
}
