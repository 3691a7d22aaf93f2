/* child_run.cpp: CreateProcess with captured output and limits. */
#include "base/child_run.h"

#include <fstream>
#include <sstream>

#include <windows.h>

/* How often a running child's limits are looked at. */
#define CHILD_POLL_MS 50

/* A new empty file in the temporary folder, open for the child to write. */
static HANDLE capture_file(std::string &path)
{
    char dir[MAX_PATH], file[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    // GetTempPathA returns the size it needs when the buffer is too small, so a result of sizeof
    // dir or more is a failure, like 0. The 0 passed to GetTempFileNameA makes it pick an unused
    // name and create the file.
    if (n == 0 || n >= sizeof dir || !GetTempFileNameA(dir, "phc", 0, file))
        return INVALID_HANDLE_VALUE;
    // Set before the open, so that child_run removes the file even when the open fails.
    path = file;
    // The TRUE makes the handle inheritable; without it the child could not write through it.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

static std::string read_and_remove(const std::string &path)
{
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    DeleteFileA(path.c_str());
    return text;
}

/* Waits for the child, ending it when a limit is passed. */
static void wait_within_limits(const ChildRunOptions &o, HANDLE process, HANDLE out, ChildRunResult &r)
{
    DWORD waited = 0, silent = 0, last_size = 0;
    while (WaitForSingleObject(process, CHILD_POLL_MS) == WAIT_TIMEOUT) {
        // Time is counted in polls, not read from a clock: a time limit of 120 ends the child at
        // the third timeout, when waited is 150.
        waited += CHILD_POLL_MS;
        DWORD size = GetFileSize(out, nullptr);
        // Any change in size starts the silence again. Only out is measured, so text going to a
        // separate error file does not count.
        silent = size == last_size ? silent + CHILD_POLL_MS : 0;
        last_size = size;
        if ((o.time_limit_ms && waited >= o.time_limit_ms) || (o.silent_limit_ms && silent >= o.silent_limit_ms)) {
            TerminateProcess(process, (UINT)o.ended_status);
            WaitForSingleObject(process, 5000);
            r.ended_by_limit = true;
            break;
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    // After a forced end the real status is not used: the child may have exited by itself just
    // before, or still be running after the 5 second wait.
    r.status = r.ended_by_limit ? o.ended_status : status;
}

ChildRunResult child_run(const ChildRunOptions &o)
{
    ChildRunResult r;
    std::string out_path, err_path;
    HANDLE out = capture_file(out_path);
    HANDLE err = o.errors_into_output ? out : capture_file(err_path);
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        r.failure = "no temporary file could be made for its output";
    } else {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = err;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION process = {};
        // CreateProcessA takes a writable buffer, and the options are const, hence the copy.
        std::string line = o.command_line;
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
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
    // With errors_into_output both names hold one handle, which must be closed only once.
    if (err != INVALID_HANDLE_VALUE && err != out)
        CloseHandle(err);
    // Reached on failure too, so no path leaves a temporary file that was named.
    if (!out_path.empty())
        r.out = read_and_remove(out_path);
    if (!err_path.empty())
        r.err = read_and_remove(err_path);
    return r;
}

std::vector<std::string> child_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // "a\r\n\r\nb\r\n" gives "a", "" and "b": blank lines are kept, and the final line end
        // adds none.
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
    // A path that was cut gives n equal to the buffer size; that and a failed call (0) both return
    // "".
    return std::string(path, n < sizeof path ? n : 0);
}
