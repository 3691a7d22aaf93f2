/* check_runtime.cpp: the run-time checks from the parent's side: one
** worker process after another on each gauge, restarted after the case
** that ended the last one, their lines turned into findings. */
#include "check/check_runtime.h"
#include "base/fault_report.h"
#include "check/check_runtime_child.h"
#include "check/check_worker.h"
#include "services/service_table.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

/* Workers started for one gauge at most: past this many faults and hangs
** the rest of its cases are left out (and a note says so). */
#define MAX_WORKERS_PER_GAUGE 40

/* ---------------------------------------------------------------------
** What each code means: its severity and why it matters
*/
struct CodeRow {
    const char *code;
    CheckSeverity severity;
    const char *why;
};

// clang-format off
static const CodeRow code_rows[] = {
    /* code               severity                 why */
    {"stack-imbalance",   CheckSeverity::Error,    "the simulator calls with __stdcall and does not repair ESP: its stack is corrupt after the call"},
    {"callee-saved",      CheckSeverity::Error,    "the simulator keeps values in EBX, ESI, EDI and EBP across the call and works on with wrong ones"},
    {"x87-control",       CheckSeverity::Error,    "the simulator's own arithmetic then runs at another precision, rounding or exception mask"},
    {"x87-stack",         CheckSeverity::Error,    "a register left on (or missing from) the x87 stack makes the simulator's floating point overflow or read garbage"},
    {"x87-exception",     CheckSeverity::Error,    "a pending unmasked exception flag faults in the simulator's next floating-point instruction"},
    {"direction-flag",    CheckSeverity::Error,    "the simulator's string and memory copies run backwards with DF set"},
    {"exception-frame",   CheckSeverity::Error,    "the frame lies on a stack that the call has left: the simulator's next exception, or its own handlers, walk into garbage"},
    {"x87-trap",          CheckSeverity::Error,    "a trapping floating-point exception ends the simulator"},
    {"slow-call",         CheckSeverity::Warning,  "the simulator calls every gauge each frame; a slow call costs frame rate"},
    {"text-overrun",      CheckSeverity::Error,    "the bytes beyond the text buffer are the simulator's heap: it is corrupted"},
    {"text-unterminated", CheckSeverity::Error,    "the simulator reads the text to its NUL and runs past the buffer"},
    {"host-word",         CheckSeverity::Error,    "the simulator relies on the words it wrote into the records and follows them"},
    {"service-table",     CheckSeverity::Error,    "every gauge calls the simulator through that one table: a changed slot sends their calls somewhere else"},
    {"nonfinite-value",   CheckSeverity::Warning,  "the host cannot turn a needle, shift a picture or pick an image by NaN or an infinity: the element is drawn wrong or not at all"},
    {"key-flood",         CheckSeverity::Warning,  "every key event goes into the simulator's queue: a flood of them slows it and drowns the pilot's own"},
    {"fault",             CheckSeverity::Error,    "a fault in a gauge ends the simulator"},
    {"hang",              CheckSeverity::Error,    "a call that never returns freezes the simulator"},
    {"service-slot",      CheckSeverity::Warning,  "this host does not provide that service and ended the call there; the simulator may, but if it does not, the call goes nowhere"},
    {"service-error",     CheckSeverity::Error,    "the simulator's service gets a call it cannot serve"},
    {"stale-state",       CheckSeverity::Warning,  "a gauge the simulator re-installs (a panel reload, a new flight) starts from leftovers"},
    {"allocation",        CheckSeverity::Warning,  "memory that grows with every frame, click or panel reload runs out on a long flight"},
    {"unknown-token",     CheckSeverity::Note,     "the host serves these as doubles; say their kind with --var if they are not"},
    {"run-incomplete",    CheckSeverity::Note,     "cases left out were not checked"},
};
// clang-format on

static const CodeRow &row_of(const std::string &code)
{
    for (const CodeRow &row : code_rows)
        if (code == row.code)
            return row;
    static const CodeRow unknown = {"", CheckSeverity::Error, ""};
    return unknown;
}

/* ---------------------------------------------------------------------
** What a finding seen only in a setting other than the simulator's own
** adds to its detail and its why; it is at most a warning.
** ORDER: as CheckSetting.
*/
struct SettingRow {
    const char *detail;
    const char *why;
};

// clang-format off
static const SettingRow setting_rows[] = {
    /* detail                                                                     why, before the code's own */
    {"",                                                                          ""},
    {"; seen only with the host's x87 control word unmasking invalid operation",  "traps only if another add-on unmasks invalid-operation exceptions (the simulator itself masks them); then: "},
    {"; seen only with the routines called out of the simulator's order",         "the simulator installs before it updates and kills once, so it never meets this; a host that did: "},
};
// clang-format on
#define SETTINGS ((int)(sizeof setting_rows / sizeof setting_rows[0]))

/* ---------------------------------------------------------------------
** Gathering: one finding per code, gauge and place; later ones counted
*/
class Gathered {
public:
    Gathered(CheckFindings &out, std::string gauge) : out_(out), gauge_(std::move(gauge)) {}

    /* severity and why from the table, or as given (why non-empty);
    ** setting: the CheckSetting of the case that showed it. */
    void add(const std::string &code, const std::string &where, uint32_t offset, int element, const std::string &inputs,
             const std::string &detail, CheckSeverity severity = CheckSeverity::Error, const std::string &why = "",
             int setting = 0)
    {
        if (setting < 0 || setting >= SETTINGS)
            setting = 0;
        std::string key = code + "|" + where + "|" + std::to_string(element);
        auto seen = index_.find(key);
        if (seen != index_.end()) {
            counts_[seen->second]++;
            if (setting == 0 && not_simulator_.erase(seen->second)) {
                /* The inputs that show it in the simulator's own state. */
                out_.items[seen->second].inputs = inputs;
                out_.items[seen->second].detail = detail;
            }
            return;
        }
        const CodeRow &row = row_of(code);
        CheckFinding f;
        f.severity = why.empty() ? row.severity : severity;
        f.code = code;
        f.gauge = gauge_;
        f.where = where;
        f.module_offset = offset;
        f.element_index = element;
        f.inputs = inputs;
        f.detail = detail;
        f.why = why.empty() ? row.why : why;
        index_[key] = out_.items.size();
        counts_[out_.items.size()] = 1;
        if (setting != 0)
            not_simulator_[out_.items.size()] = setting;
        out_.add(std::move(f));
    }
    void set_gauge(const std::string &gauge) { gauge_ = gauge; }

    /* "seen N times" on findings that came back; what only a setting
    ** other than the simulator's own showed is at most a warning that
    ** says so. */
    void finish()
    {
        for (auto [at, n] : counts_)
            if (n > 1)
                out_.items[at].detail += " (seen " + std::to_string(n) + " times)";
        for (auto [at, setting] : not_simulator_) {
            CheckFinding &f = out_.items[at];
            if (f.severity == CheckSeverity::Note)
                continue;
            f.severity = CheckSeverity::Warning;
            f.detail += setting_rows[setting].detail;
            f.why = setting_rows[setting].why + f.why;
        }
        not_simulator_.clear();
    }

private:
    CheckFindings &out_;
    std::string gauge_;
    std::map<std::string, size_t> index_;
    std::map<size_t, int> counts_;
    std::map<size_t, int> not_simulator_; /* finding -> the setting that showed it */
};

/* The tab-separated fields of a line, an empty last one included. */
static std::vector<std::string> fields_of(const std::string &line)
{
    std::vector<std::string> out;
    if (line.empty())
        return out;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        out.push_back(line.substr(from, tab - from));
    out.push_back(line.substr(from));
    return out;
}

/* What one worker said. */
struct WorkerRun {
    int cases = -1;
    int last_case = -1;
    int last_setting = 0;
    bool done = false;
    bool hang_seen = false;
    bool setup_error = false;
    std::string last_inputs;
    std::vector<std::string> gauges;
};

/* The worker's lines in order; its gauge's name (from the first line)
** goes on every finding after it. */
static WorkerRun read_lines(const std::string &out, const CheckRunOptions &o, int gauge_index, Gathered &g)
{
    WorkerRun run;
    std::stringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> f = fields_of(line);
        if (f.empty())
            continue;
        if (f[0] == "gauges" && f.size() >= 2) {
            run.gauges.assign(f.begin() + 2, f.end());
            if (o.gauge.empty() && gauge_index < (int)run.gauges.size())
                g.set_gauge(run.gauges[(size_t)gauge_index]);
        } else if (f[0] == "cases" && f.size() == 2)
            run.cases = std::atoi(f[1].c_str());
        else if (f[0] == "case" && f.size() == 4) {
            run.last_case = std::atoi(f[1].c_str());
            run.last_inputs = f[2];
            run.last_setting = std::atoi(f[3].c_str());
        } else if (f[0] == "finding" && f.size() == 10) {
            int severity = std::atoi(f[8].c_str());
            bool given = severity >= 0 && !f[9].empty();
            g.add(f[1], f[2], (uint32_t)std::strtoul(f[3].c_str(), nullptr, 0), std::atoi(f[4].c_str()), f[5], f[6],
                  given ? (CheckSeverity)severity : CheckSeverity::Error, given ? f[9] : "", std::atoi(f[7].c_str()));
        } else if (f[0] == "hang" && f.size() == 6) {
            g.add("hang", f[1], (uint32_t)std::strtoul(f[2].c_str(), nullptr, 0), std::atoi(f[3].c_str()), f[4],
                  "the call did not return within the watchdog's limit", CheckSeverity::Error, "",
                  std::atoi(f[5].c_str()));
            run.hang_seen = true;
        } else if (f[0] == "shape" && f.size() == 8) {
            g.add(f[2], f[3], (uint32_t)std::strtoul(f[4].c_str(), nullptr, 0), std::atoi(f[5].c_str()), "", f[6],
                  (CheckSeverity)std::atoi(f[1].c_str()), f[7]);
        } else if (f[0] == "setup-error") {
            run.setup_error = true;
            g.add("service-error", "install", 0, 0, "loading, installing and initialising the gauge",
                  (f.size() > 1 ? f[1] : std::string("")) + "; no run-time case could run");
        } else if (f[0] == "done")
            run.done = true;
    }
    return run;
}

/* A worker that ended early: its fault record (a fault, the slot stub),
** a hang; a worker that ended without a record is told by its status and
** what it printed. */
/* True when the fault record's module is the module under check, so that
** its offset says where in the user's file (a fault inside a system DLL
** the gauge called has its place in the headline only). */
static bool fault_in_module(const FaultRecord &f, const std::string &module_path)
{
    const size_t slash = module_path.find_last_of("\\/");
    const std::string file = slash == std::string::npos ? module_path : module_path.substr(slash + 1);
    return f.module[0] && _stricmp(f.module, file.c_str()) == 0;
}

static void read_ending(const ChildResult &r, const WorkerRun &run, const std::string &module_path, Gathered &g)
{
    const std::string &last_inputs = run.last_inputs;
    int setting = run.last_setting;
    if (run.hang_seen)
        return;
    if (r.timed_out) {
        g.add("hang", "", 0, 0, last_inputs, "the worker stopped making progress and was ended", CheckSeverity::Error,
              "", setting);
        return;
    }
    const FaultRecord &f = r.fault;
    if (r.has_fault && f.cause == FaultCause::Exception) {
        /* Where without the update number, so that faults at one place
        ** are gathered into one finding. */
        const FaultRecordFrame *inner = f.innermost();
        g.add("fault", inner ? inner->what : "", fault_in_module(f, module_path) ? f.module_offset : 0, 0,
              f.note.inputs[0] ? f.note.inputs : last_inputs, fault_headline(f), CheckSeverity::Error, "", setting);
        return;
    }
    if (r.has_fault && f.cause == FaultCause::HostStop && r.status == UNIMPLEMENTED_SLOT_EXIT_CODE) {
        std::string slot = std::to_string(f.number);
        g.add("service-slot", "service slot " + slot, 0, 0, last_inputs,
              "the gauge called service slot " + slot + ", which the host does not provide", CheckSeverity::Error, "",
              setting);
        return;
    }
    if (r.has_fault) {
        const FaultRecordFrame *inner = f.innermost();
        g.add("fault", inner ? inner->what : "", 0, 0, last_inputs,
              std::string(f.kind) + " " + std::to_string(f.number), CheckSeverity::Error, "", setting);
        return;
    }
    /* A fault's status without its record: the worker died while
    ** reporting it, or was ended by something else. */
    std::string status = std::to_string(r.status);
    if (r.status == GAUGE_FAULT_EXIT_CODE || r.status == UNIMPLEMENTED_SLOT_EXIT_CODE)
        status += " (" + std::string(exit_status_table[r.status].meaning) + ") but left no fault record";
    g.add("fault", "", 0, 0, last_inputs, "the worker ended with status " + status + ": " + r.err, CheckSeverity::Error,
          "", setting);
}

/* Runs one gauge's cases to the end, restarting after each early end. */
static std::vector<std::string> check_gauge(const CheckRunOptions &o, int gauge_index, Gathered &g)
{
    int from = 0;
    std::vector<std::string> gauges;
    for (int workers = 0; workers < MAX_WORKERS_PER_GAUGE; workers++) {
        ChildResult r = check_run_worker(o, gauge_index, from);
        WorkerRun run = read_lines(r.out, o, gauge_index, g);
        if (!run.gauges.empty())
            gauges = run.gauges;
        if (run.done || run.setup_error)
            return gauges;
        read_ending(r, run, o.module_path, g);
        if (run.last_case < from)
            return gauges; /* it ended before any case: so would the next */
        from = run.last_case + 1;
        if (run.cases >= 0 && from >= run.cases)
            return gauges;
    }
    g.add("run-incomplete", "", 0, 0, "",
          "the cases from " + std::to_string(from) + " on were not run: " + std::to_string(MAX_WORKERS_PER_GAUGE) +
              " workers ended early");
    return gauges;
}

void check_runtime(const CheckRunOptions &options, CheckFindings &findings)
{
    /* The command names the gauges safe to run; the worker finds each by
    ** its name.  Without that list, every gauge of the module runs. */
    if (!options.runnable_gauges.empty()) {
        for (const std::string &name : options.runnable_gauges) {
            CheckRunOptions one = options;
            one.gauge = name;
            Gathered g(findings, name);
            check_gauge(one, 0, g);
            g.finish();
        }
        return;
    }
    Gathered g(findings, options.gauge);
    std::vector<std::string> gauges = check_gauge(options, 0, g);
    for (int k = 1; options.gauge.empty() && k < (int)gauges.size(); k++)
        check_gauge(options, k, g);
    g.finish();
}
