/* child_process.h: runs a program of the build as a child process, as a
** user would, and collects its exit status and everything it printed.
*/
#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

struct ProgramResult {
    DWORD status = 0;
    std::string output; /* standard output and error together */
};

/* Runs command_line with standard output and error sent to output_path,
** waiting at most wait_ms (a minute); status 9999 if it could not be
** started, 9998 if it did not end in time, 9997 if output_path could not
** be made. */
inline ProgramResult run_child(std::string command_line, const std::string &output_path, DWORD wait_ms = 60000)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    /* A child that has just ended may hold the file a moment longer (Wine
    ** closes its handles late); never read the last run's output instead. */
    HANDLE out = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 100 && out == INVALID_HANDLE_VALUE; tries++) {
        out = CreateFileA(output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE)
            Sleep(50);
    }
    ProgramResult result;
    if (out == INVALID_HANDLE_VALUE) {
        result.status = 9997;
        result.output = "cannot create " + output_path;
        return result;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        CloseHandle(out);
        result.status = 9999;
        return result;
    }
    if (WaitForSingleObject(process.hProcess, wait_ms) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 9998);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(out);
    std::ifstream in(output_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

/* "a" "b" ...: each argument quoted for the command line.  Appended piece
** by piece: GCC 12 warns falsely (-Wrestrict) on one long chain of + on
** std::string. */
inline std::string quoted_command(const std::vector<std::string> &args)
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

#endif
