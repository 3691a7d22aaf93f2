/* panelhost_child.h: runs panelhost.exe on a script as a child process,
** as a user would, and collects its exit status and output. */
#ifndef PANELHOST_CHILD_H
#define PANELHOST_CHILD_H

#include "fixture_paths.h"
#include "torque_fixture.h"

#include <fstream>
#include <sstream>
#include <string>

#include <windows.h>

struct ProgramResult {
    DWORD status = 0;
    std::string output; /* standard output and error together */
};

/* Writes script_text to the fixture directory as script_name and runs
** panelhost.exe on it from the build directory, waiting at most a minute;
** status 9999 if it could not be started, 9998 if it did not end. */
inline ProgramResult run_panelhost(const std::string &script_text,
                                   const std::string &script_name = "script_test_script.txt")
{
    std::string script = fixture_file(script_name.c_str());
    std::ofstream(script, std::ios::binary) << script_text;
    std::string out_path = script + ".out";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    /* Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on one
    ** long chain of + on std::string. */
    std::string command = "\"";
    command += built_file("panelhost.exe");
    command += "\" --build-dir \"";
    command += fixture_file("");
    command += "\" \"";
    command += script;
    command += "\"";
    ProgramResult result;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(out);
        result.status = 9999;
        return result;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 9998);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(out);
    std::ifstream in(out_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

#endif
