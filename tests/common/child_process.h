/* child_process.h: runs a program of the build as a child process, as a
** user would, and collects its exit status and everything it printed.
*/
#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include "base/child_run.h"
#include "build_paths.h"

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <windows.h>

struct ProgramResult {
    DWORD status = 0;   /* ~0 when it could not be started or did not end in time */
    std::string output; /* standard output and error together */
    bool has_fault = false;
    FaultRecord fault{}; /* the fault it reported, with has_fault */
};

/* Runs command_line through the host's child runner (base/child_run.h),
** waiting at most wait_ms (a minute), and keeps its output in output_path
** as well, for a look after a failure. */
inline ProgramResult run_child(const std::string &command_line, const std::string &output_path, DWORD wait_ms = 60000)
{
    ChildRunOptions o;
    o.command_line = command_line;
    o.time_limit_ms = wait_ms;
    o.errors_into_output = true;
    ChildRunResult r = child_run(o);
    ProgramResult result;
    result.status = r.started && !r.ended_by_limit ? (DWORD)r.status : ~(DWORD)0;
    result.output = r.started ? r.out : "cannot start " + command_line + ": " + r.failure;
    if (r.ended_by_limit)
        result.output += "\n(ended after its time limit: " + command_line + ")";
    result.has_fault = r.has_fault;
    result.fault = r.fault;
    std::ofstream(output_path, std::ios::binary) << result.output;
    return result;
}

/* "a" "b" ...: each argument quoted for the command line. */
inline std::string quoted_command(const std::vector<std::string> &args)
{
    return child_command_line(args);
}

/* Runs the build's panelhost.exe with args, keeping its output in the
** build folder's output_name as well. */
inline ProgramResult run_panelhost_args(const std::vector<std::string> &args, const std::string &output_name)
{
    std::vector<std::string> words = {built_file("panelhost.exe")};
    words.insert(words.end(), args.begin(), args.end());
    return run_child(quoted_command(words), built_file(output_name));
}

#endif
