/* check_command.cpp: panelhost check, the conformance checker of a gauge
** module.
**
**   panelhost check MODULE.gau [--gauge NAME] [--budget-us N] [--updates N]
**       [--report FILE.html] [--json FILE|-] [--seed N]
**       [--var TOKEN=double|integer|text] [--allow-import DLL!NAME]
**
** The static checks (check_shape.h) read the module's file; the run-time
** checks (check_runtime.h) run the gauges whose records can be followed.
** Standard output gets one line per finding and a total (standard error
** when the JSON goes to standard output); the files of --report and
** --json have their names only once complete (report/output_file.h).
** Exit status: 0 no error, 1 errors, 2 bad usage or a file that is not a
** gauge module, 5 the report or the JSON could not be written.
*/
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "check/check_output.h"
#include "check/check_report.h"
#include "check/check_runtime.h"
#include "check/check_shape.h"
#include "report/file_bytes.h"
#include "services/var_catalogue.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

static const char *const check_usage =
    "usage: panelhost check MODULE.gau [--gauge NAME] [--budget-us N] [--updates N] [--report FILE.html]\n"
    "                       [--json FILE|-] [--seed N] [--var TOKEN=double|integer|text] [--vars FILE]\n"
    "                       [--allow-import DLL!NAME]\n";

namespace {

struct CheckCommandOptions {
    CheckRunOptions run;
    std::string report_path, json_path;
};

/* A bad argument: the message, then the usage. */
struct UsageError {
    std::string message;
};

} // namespace

/* text as a whole number in [low, high] (decimal or 0x hex). */
static unsigned long long whole_number(const std::string &option, const std::string &text, unsigned long long low,
                                       unsigned long long high)
{
    char *end = nullptr;
    unsigned long long n = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || text[0] == '-' || *end || n < low || n > high)
        throw UsageError{option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not \"" + text + "\""};
    return n;
}

static void parse_var(const std::string &text, CheckRunOptions &run)
{
    size_t eq = text.find('=');
    VarKind kind;
    if (eq == std::string::npos || !parse_var_kind(text.substr(eq + 1), &kind))
        throw UsageError{"--var takes " + var_kind_list("TOKEN=", ", ", " or ") + ", not \"" + text + "\""};
    uint32_t token = (uint32_t)whole_number("--var's token", text.substr(0, eq), 1, 0xFFFFFFFFu);
    run.var_kinds[token] = kind;
}

static void parse_option(const std::string &a, const std::string &value, CheckCommandOptions &o)
{
    CheckRunOptions &run = o.run;
    if (a == "--gauge")
        run.gauge = value;
    else if (a == "--budget-us")
        run.budget_us = (double)whole_number(a, value, 1, 10000000);
    else if (a == "--updates")
        run.updates = (int)whole_number(a, value, 1, 100000000);
    else if (a == "--seed")
        run.seed = whole_number(a, value, 0, ~0ull);
    else if (a == "--report")
        o.report_path = value;
    else if (a == "--json")
        o.json_path = value;
    else if (a == "--var")
        parse_var(value, run);
    else if (a == "--allow-import" && value.find('!') != std::string::npos && value.front() != '!' &&
             value.back() != '!')
        run.allowed_imports.push_back(value);
    else if (a == "--allow-import")
        throw UsageError{"--allow-import takes DLL!NAME, such as KERNEL32.dll!GetTickCount, not \"" + value + "\""};
    else
        throw UsageError{"unknown option " + a + panelhost_option_hint("check", a)};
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

static CheckCommandOptions parse_check_args(const PanelhostArgs &args)
{
    CheckCommandOptions o;
    for (size_t k = 0; k < args.size(); k++) {
        const std::string &a = args[k];
        if (a.size() > 1 && a[0] == '-') {
            if (k + 1 >= args.size())
                throw UsageError{a == "--help" ? "" : a + " needs a value"};
            parse_option(a, args[k + 1], o);
            k++;
        } else if (o.run.module_path.empty()) {
            o.run.module_path = a;
        } else {
            throw UsageError{"one module at a time: \"" + o.run.module_path + "\" and \"" + a + "\""};
        }
    }
    if (o.run.module_path.empty())
        throw UsageError{"which module? name a .gau file"};
    if (!o.report_path.empty() && same_file_name(o.report_path, o.json_path))
        throw UsageError{"--report and --json name one file, \"" + o.json_path + "\": give each its own"};
    return o;
}

/* The outputs the options ask for; false (with a message) when one could
** not be written. */
static bool write_outputs(const CheckCommandOptions &o, const ModuleImage &image, const CheckShapeResult &shape,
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
    } catch (const HostError &e) {
        std::cerr << "panelhost check: " << e.what() << "\n";
        return false;
    }
    return true;
}

int panelhost_check_command(const PanelhostArgs &given)
{
    PanelhostArgs args = given;
    if (!panelhost_take_vars("check", args))
        return EXIT_USAGE;
    CheckCommandOptions o;
    try {
        o = parse_check_args(args);
    } catch (const UsageError &e) {
        std::cerr << (e.message.empty() ? "" : "panelhost check: " + e.message + "\n") << check_usage;
        return EXIT_USAGE;
    }
    /* The kinds of the catalogue in force, for the worker that runs the
    ** gauge (which reads the one beside the module itself). */
    try {
        catalogue_read_beside(o.run.module_path);
    } catch (const HostError &e) {
        std::cerr << "panelhost check: " << e.what() << "\n";
        return EXIT_USAGE;
    }
    o.run.catalogue_files = catalogue_files();
    ModuleImage image(o.run.module_path);
    CheckOutcome outcome;
    outcome.module_path = o.run.module_path;
    CheckShapeResult shape = check_shape(image, o.run.gauge, o.run.allowed_imports, outcome.findings);
    if (!shape.not_a_module.empty()) {
        std::cerr << o.run.module_path << ": not a gauge module: " << shape.not_a_module << "\n";
        return EXIT_USAGE;
    }
    if (shape.unknown_gauge) {
        std::string names;
        for (const std::string &n : shape.all_names)
            names += (names.empty() ? "" : ", ") + n;
        std::cerr << "panelhost check: " << o.run.module_path << " has no gauge \"" << o.run.gauge
                  << "\"; its gauges: " << (names.empty() ? "(none)" : names) << "\n"
                  << check_usage;
        return EXIT_USAGE;
    }
    for (const CheckGauge &g : shape.gauges) {
        outcome.gauges.push_back(g.name);
        if (g.followable)
            o.run.runnable_gauges.push_back(g.name);
    }
    if (!o.run.runnable_gauges.empty())
        check_runtime(o.run, outcome.findings);
    if (!write_outputs(o, image, shape, outcome))
        return EXIT_OUTPUT_FAILED;
    return outcome.findings.has_error() ? EXIT_FINDINGS : EXIT_DONE;
}
