/* child_run.cpp: CreateProcess with captured output and limits. */
#include "base/child_run.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include <windows.h>

/* How often a running child's limits are looked at. */
#define CHILD_POLL_MS 50

/* A new empty file in the temporary folder; false when none can be made. */
static bool temporary_file(std::string &path)
{
    char dir[MAX_PATH], file[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    // GetTempPathA returns the length it needed when dir is too small, so n >= sizeof dir means
    // dir was not filled. GetTempFileNameA with 0 creates the file as well as naming it, so
    // concurrent runs get different names.
    if (n == 0 || n >= sizeof dir || !GetTempFileNameA(dir, "phc", 0, file))
        return false;
    path = file;
    return true;
}

/* A new empty file in the temporary folder, open for the child to write. */
static HANDLE capture_file(std::string &path)
{
    if (!temporary_file(path))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // CREATE_ALWAYS reopens the file that temporary_file just made. The handle has to be
    // inheritable, or the child could not use it as its standard output or error.
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

static std::string read_and_remove(const std::string &path)
{
    std::string text;
    {
        // Binary mode keeps "\r\n" as written; child_lines strips it later. The inner scope closes
        // the stream before the file is deleted.
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    DeleteFileA(path.c_str());
    return text;
}

/* This process's environment with FAULT_RECORD_VARIABLE naming path
** (any value it had replaced), for CreateProcess: a block of one's own,
** since several threads may start children at once. */
static std::string environment_with_record(const std::string &path)
{
    std::string block;
    const std::string name = FAULT_RECORD_VARIABLE "=";
    if (char *env = GetEnvironmentStringsA()) {
        // The block is a run of zero-terminated strings ended by an empty one, so each step skips
        // a string and its zero. Names are compared without case, as Windows does.
        for (const char *p = env; *p; p += std::strlen(p) + 1)
            if (_strnicmp(p, name.c_str(), name.size()) != 0)
                block.append(p, std::strlen(p) + 1);
        FreeEnvironmentStringsA(env);
    }
    block += name + path;
    // One zero ends the last string, the other ends the block.
    block.append(2, '\0');
    return block;
}

/* Waits for the child, ending it when a limit is passed. */
static void wait_within_limits(const ChildRunOptions &o, HANDLE process, HANDLE out, ChildRunResult &r)
{
    DWORD waited = 0, silent = 0, last_size = 0;
    while (WaitForSingleObject(process, CHILD_POLL_MS) == WAIT_TIMEOUT) {
        waited += CHILD_POLL_MS;
        DWORD size = GetFileSize(out, nullptr);
        // Only growth of the standard output file resets the silence count; error text counts when
        // it shares that file.
        silent = size == last_size ? silent + CHILD_POLL_MS : 0;
        last_size = size;
        // Time is counted in whole polls, so a limit of 120 ms is acted on at the third timeout,
        // at 150.
        if ((o.time_limit_ms && waited >= o.time_limit_ms) || (o.silent_limit_ms && silent >= o.silent_limit_ms)) {
            TerminateProcess(process, (UINT)o.ended_status);
            // TerminateProcess only requests the end; this waits up to five seconds for it, so the
            // output is read afterwards.
            WaitForSingleObject(process, 5000);
            r.ended_by_limit = true;
            break;
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    r.status = r.ended_by_limit ? o.ended_status : status;
}

// Makes the capture files, runs the child, then cleans up on one path shared by success and
// failure: handles are closed first, then files are read and deleted.
ChildRunResult child_run(const ChildRunOptions &o)
{
    ChildRunResult r;
    std::string out_path, err_path, record_path;
    HANDLE out = capture_file(out_path);
    HANDLE err = o.errors_into_output ? out : capture_file(err_path);
    bool record = temporary_file(record_path); /* the child writes it, or leaves it empty */
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE || !record) {
        r.failure = "no temporary file could be made for its output";
    } else {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = err;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION process = {};
        // CreateProcessA takes a writable command line, and o is const, so it gets a copy.
        std::string line = o.command_line;
        std::string environment = environment_with_record(record_path);
        const char *folder = o.working_folder.empty() ? nullptr : o.working_folder.c_str();
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, environment.data(), folder, &startup,
                           &process)) {
            r.started = true;
            wait_within_limits(o, process.hProcess, out, r);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        } else {
            r.failure = "it could not be started (Windows error " + std::to_string(GetLastError()) + ")";
        }
    }
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    // With errors_into_output both names hold one handle, which must be closed once.
    if (err != INVALID_HANDLE_VALUE && err != out)
        CloseHandle(err);
    // A path can be set although opening its file failed, so removal goes by the path, not the
    // handle.
    if (!out_path.empty())
        r.out = read_and_remove(out_path);
    if (!err_path.empty())
        r.err = read_and_remove(err_path);
    if (!record_path.empty()) {
        r.has_fault = r.started && read_fault_record(record_path, r.fault);
        DeleteFileA(record_path.c_str());
    }
    return r;
}

std::vector<std::string> child_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Empty lines are kept, but a final newline adds none: "a\r\n\r\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string child_command_line(const std::vector<std::string> &args)
{
    std::string line;
    for (const std::string &a : args) {
        if (!line.empty())
            line += ' ';
        line += '"';
        line += a;
        line += '"';
    }
    return line;
}

std::string child_this_program(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A result that fills the buffer means the path was cut short; that and a failure (0) both
    // give "".
    return std::string(path, n < sizeof path ? n : 0);
}
