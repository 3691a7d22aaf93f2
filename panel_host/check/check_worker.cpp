/* check_worker.cpp: the worker's options, its lines, its watchdog and the
** loop over the cases. */
#include "check/check_worker.h"
#include "base/fault_report.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "check/check_flight.h"
#include "check/check_thunk.h"
#include "services/var_catalogue.h"
#include "services/var_kinds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <windows.h>

// Runs one gauge's cases in a child process and writes each event as a tab-separated line on
// standard output. check_worker_main reads the options, sets up the fault report and the watchdog
// thread, lets the flight load and install the gauge, then hands over to run_cases. Findings come
// back through report, which drops repeats and writes by way of emit. case_inputs and case_setting
// are shared state: run_cases sets them before a case runs, and report and the watchdog read them
// to say what was running.
struct WorkerOptions {
    std::string module;
    int gauge_index = 0;
    std::string gauge_name; /* --gauge: picks the index by name */
    int from_case = 0;
    uint64_t seed = 1;
    int updates = 2000;
    double budget_us = 1000.0;
    int hang_ms = 2000;
    std::map<uint32_t, VarKind> kinds;
};

/* The inputs of the running case, for findings, the fault report and the
** watchdog; a fixed buffer, since the fault report reads it from another
** thread after the gauge broke the heap or the stack. */
static char case_inputs[1024] = "loading the module";
/* The running case's CheckSetting, as its line's field. */
static const char *volatile case_setting = "0";
static int hang_ms = 2000;
static std::set<std::string> reported;

/* One line, tabs and line ends inside fields made spaces. */
static void emit(const std::vector<std::string> &fields)
{
    // A tab is added only once the line holds text, so the first field must not be empty, or the
    // others would shift one place left. Later fields may be empty: a where of "" leaves two tabs
    // side by side.
    std::string line;
    for (const std::string &f : fields) {
        if (!line.empty())
            line += '\t';
        for (char c : f)
            line += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    }
    line += '\n';
    std::fputs(line.c_str(), stdout);
    // The process may end through TerminateProcess, which does not flush stdio; a line still in
    // the buffer would be lost.
    std::fflush(stdout);
}

static void set_inputs(const std::string &inputs)
{
    std::snprintf(case_inputs, sizeof case_inputs, "%s", inputs.c_str());
}

static void fault_note(FaultNote &note)
{
    std::snprintf(note.line, sizeof note.line, "while checking: %s", case_inputs);
    std::snprintf(note.inputs, sizeof note.inputs, "%s", case_inputs);
}

/* Each broken rule once per worker and setting: the first inputs that
** broke it. */
static void report(const CheckEvent &e)
{
    // Detail and inputs stay out of the key: the same code, place and element in settings "0" and
    // "1" gives two lines, but a second case that breaks it in setting "0" gives none.
    std::string key = std::string(e.code) + "|" + e.where + "|" + std::to_string(e.element_index) + "|" + case_setting;
    if (!reported.insert(key).second)
        return;
    emit({"finding", e.code, e.where, host_hex(e.module_offset), std::to_string(e.element_index), case_inputs, e.detail,
          case_setting, std::to_string(e.severity), e.why});
}

static DWORD WINAPI watchdog(void *)
{
    for (;;) {
        Sleep(50);
        int64_t since = 0;
        const CheckCallee *c = check_thunk_innermost(&since);
        // With the limit at 2000, a call is ended once it has lasted more than 2000 ms, noticed at
        // the next 50 ms look.
        if (c && (int64_t)GetTickCount64() - since > hang_ms) {
            emit({"hang", c->where, host_hex(c->module_offset), std::to_string(c->element_index), case_inputs,
                  case_setting});
            // A stuck call does not give its thread back, so the whole process is ended from here,
            // after the hang line is out.
            TerminateProcess(GetCurrentProcess(), CHECK_HANG_EXIT_CODE);
        }
    }
}

static bool parse_options(const std::vector<std::string> &args, WorkerOptions &o)
{
    for (size_t k = 0; k < args.size(); k++) {
        const std::string &a = args[k];
        bool has_value = k + 1 < args.size();
        // Tested before has_value, so the module may be the last word. If several are given, the
        // last one counts.
        if (a[0] != '-') {
            o.module = a;
        } else if (!has_value) {
            return false;
        } else if (a == "--gauge") {
            o.gauge_name = args[++k];
        } else if (a == "--gauge-index") {
            o.gauge_index = std::atoi(args[++k].c_str());
        } else if (a == "--from-case") {
            o.from_case = std::atoi(args[++k].c_str());
        } else if (a == "--seed") {
            o.seed = std::strtoull(args[++k].c_str(), nullptr, 10);
        } else if (a == "--updates") {
            o.updates = std::atoi(args[++k].c_str());
        } else if (a == "--budget-us") {
            o.budget_us = std::atof(args[++k].c_str());
        } else if (a == "--hang-ms") {
            o.hang_ms = std::atoi(args[++k].c_str());
        } else if (a == "--vars") {
            try {
                catalogue_read(args[++k]); /* the command read it first */
            } catch (const HostError &) {
                return false;
            }
        } else if (a == "--var") {
            const std::string &v = args[++k];
            size_t eq = v.find('=');
            if (eq == std::string::npos)
                return false;
            VarKind kind;
            if (!parse_var_kind(v.substr(eq + 1), &kind))
                return false;
            // Base 0 takes decimal or 0x tokens: "0x51=double" is split at 4 and sets the kind of
            // token 81. A token given twice keeps the last kind.
            o.kinds[(uint32_t)std::strtoul(v.substr(0, eq).c_str(), nullptr, 0)] = kind;
        } else {
            return false;
        }
    }
    return !o.module.empty();
}

// Gathers the tokens into one finding instead of one each; a token whose kind --var gave is left
// out.
static void report_unknown_tokens(CheckSession &session)
{
    std::string tokens;
    for (const CheckVar &v : session.vars())
        if (!v.known && !session.kind_given(v.token))
            tokens += (tokens.empty() ? "" : ", ") + host_hex(v.token);
    if (!tokens.empty())
        report(CheckEvent{"unknown-token", "install routine", 0, 0,
                          "tokens the host does not know, served as doubles unless --var says otherwise: " + tokens});
}

/* The static half's findings on what the first install registered. */
static void emit_install_findings(CheckSession &session)
{
    for (const CheckFinding &f : session.install_findings().items)
        emit({"shape", std::to_string((int)f.severity), f.code, f.where, host_hex(f.module_offset),
              std::to_string(f.element_index), f.detail, f.why});
}

static void run_cases(CheckFlight &flight, int from_case)
{
    const std::vector<CheckCase> &cases = flight.cases();
    emit({"cases", std::to_string(cases.size())});
    for (int n = from_case; n < (int)cases.size(); n++) {
        set_inputs(flight.inputs_of(cases[(size_t)n]));
        static const char *const settings[] = {"0", "1", "2"};
        // Indexed by the CheckSetting, whose values must stay within 0 to 2. The strings are
        // literals, so the pointer stays valid for the watchdog thread.
        case_setting = settings[(int)CheckFlight::setting_of(cases[(size_t)n])];
        emit({"case", std::to_string(n), case_inputs, case_setting});
        // A HostError ends this case only; the loop goes on with the next.
        try {
            flight.run(cases[(size_t)n]);
        } catch (const HostError &e) {
            report(CheckEvent{"service-error", "", 0, 0, e.what()});
        }
    }
    // Reset before finish, so that what is reported from there is not pinned on the last case.
    set_inputs("every case of this worker");
    case_setting = "0";
    flight.finish();
    emit({"done"});
}

int check_worker_main(const std::vector<std::string> &args)
{
    WorkerOptions o;
    if (!parse_options(args, o)) {
        std::fprintf(stderr, HOST_PREFIX " check-worker: not the words panelhost check gives its worker\n");
        return CHECK_SETUP_EXIT_CODE;
    }
    hang_ms = o.hang_ms;
    install_fault_report();
    set_fault_note(fault_note);
    check_thunk_calibrate_clock();
    check_thunk_take_traps();
    check_thunk_set_budget_us(o.budget_us);
    CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr);

    CheckFlightOptions fo;
    fo.seed = o.seed;
    fo.long_run = o.updates;
    // Captures o by reference, so a session made after --gauge has settled gauge_index below gets
    // the new value.
    auto make = [&]() {
        auto s = std::make_unique<CheckSession>(o.module, o.gauge_index, report);
        s->set_kind_overrides(o.kinds);
        return s;
    };
    CheckFlight flight(make, fo, report);
    try {
        std::vector<std::string> names = CheckSession::gauge_names(o.module);
        std::vector<std::string> line = {"gauges", std::to_string(names.size())};
        line.insert(line.end(), names.begin(), names.end());
        // Written before the name is looked up, so the reader gets the names even when --gauge
        // matches none.
        emit(line);
        if (!o.gauge_name.empty()) {
            auto at = std::find(names.begin(), names.end(), o.gauge_name);
            if (at == names.end())
                throw HostError(o.module + ": no gauge named " + o.gauge_name);
            o.gauge_index = (int)(at - names.begin());
        }
        set_inputs("loading, installing and initialising the gauge");
        flight.start();
    } catch (const HostError &e) {
        if (flight.started())
            emit_install_findings(flight.session());
        emit({"setup-error", e.what()});
        return CHECK_SETUP_EXIT_CODE;
    }
    // A worker that resumes at a later case would only repeat what the first one wrote.
    if (o.from_case == 0) {
        report_unknown_tokens(flight.session());
        emit_install_findings(flight.session());
    }
    run_cases(flight, o.from_case);
    return 0;
}
