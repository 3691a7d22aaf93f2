/* check_runtime_child.cpp: the worker process and its fault report. */
#include "check/check_runtime_child.h"
#include "check/check_worker.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <windows.h>

/* A worker that writes nothing for this long (a gauge that loops through
** the host, which the per-call watchdog cannot see) is ended. */
#define SILENT_WORKER_MS 20000
#define POLL_MS          100

static std::string this_program(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n < sizeof path ? n : 0);
}

static std::string temp_file(const char *what)
{
    static int serial = 0;
    char dir[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    std::string base = n ? std::string(dir, n) : std::string(".\\");
    return base + "panelhost_check_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(serial++) + "_" +
           what + ".txt";
}

static std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

static void add_argument(std::string &line, const std::string &arg)
{
    if (!line.empty())
        line += ' ';
    line += '"';
    line += arg;
    line += '"';
}

static std::string command_line(const CheckRunOptions &o, int gauge_index, int from_case)
{
    std::string line;
    add_argument(line, o.worker_program.empty() ? this_program() : o.worker_program);
    add_argument(line, "check-worker");
    add_argument(line, o.module_path);
    if (!o.gauge.empty()) {
        add_argument(line, "--gauge");
        add_argument(line, o.gauge);
    } else {
        add_argument(line, "--gauge-index");
        add_argument(line, std::to_string(gauge_index));
    }
    // clang-format off
    const std::pair<const char *, std::string> numbers[] = {
        {"--from-case", std::to_string(from_case)},
        {"--seed", std::to_string(o.seed)},
        {"--budget-us", std::to_string(o.budget_us)},
        {"--hang-ms", std::to_string(o.hang_ms)},
    };
    // clang-format on
    for (const auto &[name, value] : numbers) {
        add_argument(line, name);
        add_argument(line, value);
    }
    if (o.updates > 0) {
        add_argument(line, "--updates");
        add_argument(line, std::to_string(o.updates));
    }
    for (const std::string &file : o.catalogue_files) {
        add_argument(line, "--vars");
        add_argument(line, file);
    }
    for (const auto &[token, kind] : o.var_kinds) {
        add_argument(line, "--var");
        add_argument(line, std::to_string(token) + "=" +
                               (kind == CheckVarKind::Integer ? "integer"
                                : kind == CheckVarKind::Text  ? "text"
                                                              : "double"));
    }
    return line;
}

static HANDLE inheritable_file(const std::string &path)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

ChildResult check_run_worker(const CheckRunOptions &o, int gauge_index, int from_case)
{
    std::string out_path = temp_file("out"), err_path = temp_file("err");
    HANDLE out = inheritable_file(out_path), err = inheritable_file(err_path);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    ChildResult result;
    std::string line = command_line(o, gauge_index, from_case);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        result.status = 9999;
        result.err = "cannot start the check worker: " + line;
    } else {
        DWORD silent = 0, last_size = 0;
        while (WaitForSingleObject(process.hProcess, POLL_MS) == WAIT_TIMEOUT) {
            DWORD size = GetFileSize(out, nullptr);
            silent = size == last_size ? silent + POLL_MS : 0;
            last_size = size;
            if (silent > SILENT_WORKER_MS) {
                TerminateProcess(process.hProcess, CHECK_HANG_EXIT_CODE);
                WaitForSingleObject(process.hProcess, 5000);
                result.timed_out = true;
                break;
            }
        }
        GetExitCodeProcess(process.hProcess, &result.status);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(out);
    CloseHandle(err);
    result.out = read_file(out_path);
    result.err += read_file(err_path);
    DeleteFileA(out_path.c_str());
    DeleteFileA(err_path.c_str());
    return result;
}

/* ---------------------------------------------------------------------
** The fault report (base/fault_report.h's format)
*/
CheckFaultText check_parse_fault_report(const std::string &report)
{
    static const char head[] = "panel host: the gauge faulted: ";
    static const char frame[] = "  in the ";
    CheckFaultText t;
    std::stringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(head, 0) == 0) {
            t.what = line.substr(sizeof head - 1);
            size_t plus = t.what.rfind("+0x");
            if (plus != std::string::npos)
                t.offset = (uint32_t)std::strtoul(t.what.c_str() + plus + 1, nullptr, 16);
        } else if (line.rfind(frame, 0) == 0 && t.where.empty()) {
            /* Without the update number, so that faults at one place are
            ** gathered into one finding. */
            t.where = line.substr(sizeof frame - 1);
            size_t number = t.where.find(" (update ");
            if (number != std::string::npos)
                t.where.erase(number);
        } else if (line.find(CHECK_INPUTS_TAG) != std::string::npos) {
            t.inputs = line.substr(line.find(CHECK_INPUTS_TAG) + sizeof CHECK_INPUTS_TAG - 1);
        }
    }
    if (t.what.empty())
        t.what = report.substr(0, report.find('\n'));
    return t;
}
