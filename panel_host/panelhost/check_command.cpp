/* check_command.cpp: panelhost check, the conformance checker of a gauge
** module (its options: the command table, panelhost_main.cpp).
**
** The static checks (check_shape.h) read the module's file; the run-time
** checks (check_runtime.h) run the gauges whose records can be followed.
** Standard output gets one line per finding and a total (standard error
** when the JSON goes to standard output); the files of --report and
** --json have their names only once complete (base/output_file.h).
** Exit status: 0 no error, 1 errors, 2 bad usage or a file that is not a
** gauge module, 5 the report or the JSON could not be written.
*/
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "base/output_file.h"
#include "check/check_output.h"
#include "check/check_report.h"
#include "check/check_runtime.h"
#include "check/check_shape.h"
#include "services/var_catalogue.h"
#include "services/var_kinds.h"

#include <cctype>
#include <iostream>

namespace {

struct CheckCommandOptions {
    CheckRunOptions run;
    std::string report_path, json_path;
};

} // namespace

static void parse_var(const CommandLine &line, const std::string &text, CheckRunOptions &run)
{
    size_t eq = text.find('=');
    VarKind kind;
    if (eq == std::string::npos || !parse_var_kind(text.substr(eq + 1), &kind))
        throw line.usage_error("--var takes " + var_kind_list("TOKEN=", ", ", " or ") + ", not \"" + text + "\"");
    unsigned long long token = 0;
    if (!host_whole_number(text.substr(0, eq), 1, 0xFFFFFFFFu, &token))
        throw line.usage_error(host_whole_number_wanted("--var's token", text.substr(0, eq), 1, 0xFFFFFFFFu));
    run.var_kinds[(uint32_t)token] = kind;
}

/* Two paths as Windows compares them: in any case, either separator. */
static bool same_file_name(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); k++) {
        char x = (char)std::tolower((unsigned char)a[k]), y = (char)std::tolower((unsigned char)b[k]);
        if (x != y && !((x == '/' || x == '\\') && (y == '/' || y == '\\')))
            return false;
    }
    return true;
}

static CheckCommandOptions parse_check_args(const CommandLine &line)
{
    CheckCommandOptions o;
    CheckRunOptions &run = o.run;
    if (line.operands().empty())
        throw line.usage_error("which module? name a .gau file");
    if (line.operands().size() > 1)
        throw line.usage_error("one module at a time: \"" + line.operands()[0] + "\" and \"" + line.operands()[1] +
                               "\"");
    run.module_path = line.operands()[0];
    run.gauge = line.text("--gauge");
    run.budget_us = (double)line.whole("--budget-us", (unsigned long long)run.budget_us);
    run.updates = (int)line.whole("--updates", (unsigned long long)run.updates);
    run.seed = line.whole("--seed", run.seed);
    o.report_path = line.text("--report");
    o.json_path = line.text("--json");
    for (const std::string &var : line.texts("--var"))
        parse_var(line, var, run);
    for (const std::string &import : line.texts("--allow-import")) {
        if (import.find('!') == std::string::npos || import.front() == '!' || import.back() == '!')
            throw line.usage_error("--allow-import takes DLL!NAME, such as KERNEL32.dll!GetTickCount, not \"" + import +
                                   "\"");
        run.allowed_imports.push_back(import);
    }
    if (!o.report_path.empty() && same_file_name(o.report_path, o.json_path))
        throw line.usage_error("--report and --json name one file, \"" + o.json_path + "\": give each its own");
    return o;
}

/* The outputs the options ask for; throws OutputError for one that could
** not be written. */
static void write_outputs(const CheckCommandOptions &o, const ModuleImage &image, const CheckShapeResult &shape,
                          const CheckOutcome &outcome)
{
    check_write_summary(o.json_path == "-" ? std::cerr : std::cout, outcome);
    try {
        if (o.json_path == "-")
            std::cout << check_json(outcome);
        else if (!o.json_path.empty())
            write_whole_file(o.json_path, check_json(outcome));
        if (!o.report_path.empty())
            check_write_report(o.report_path, image, shape.gauges, outcome);
    } catch (const HostError &) {
        rethrow_as(EXIT_OUTPUT_FAILED);
    }
}

int panelhost_check_command(const CommandLine &line)
{
    panelhost_read_vars(line);
    CheckCommandOptions o = parse_check_args(line);
    /* The kinds of the catalogue in force, for the worker that runs the
    ** gauge (which reads the one beside the module itself). */
    try {
        catalogue_read_beside(o.run.module_path);
    } catch (const HostError &) {
        rethrow_as(EXIT_USAGE);
    }
    o.run.catalogue_files = catalogue_files();
    ModuleImage image(o.run.module_path);
    CheckOutcome outcome;
    outcome.module_path = o.run.module_path;
    CheckShapeResult shape = check_shape(image, o.run.gauge, o.run.allowed_imports, outcome.findings);
    if (!shape.not_a_module.empty())
        throw HostError(o.run.module_path + ": not a gauge module: " + shape.not_a_module, EXIT_USAGE);
    if (shape.unknown_gauge) {
        std::string names;
        for (const std::string &n : shape.all_names)
            names += (names.empty() ? "" : ", ") + n;
        throw line.usage_error(o.run.module_path + " has no gauge \"" + o.run.gauge +
                               "\"; its gauges: " + (names.empty() ? "(none)" : names));
    }
    for (const CheckGauge &g : shape.gauges) {
        outcome.gauges.push_back(g.name);
        if (g.followable)
            o.run.runnable_gauges.push_back(g.name);
    }
    if (!o.run.runnable_gauges.empty())
        check_runtime(o.run, outcome.findings);
    write_outputs(o, image, shape, outcome);
    return outcome.findings.has_error() ? EXIT_FINDINGS : EXIT_DONE;
}
