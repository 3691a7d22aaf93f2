/* panelhost_child.h: runs panelhost.exe on a script as a child process,
** as a user would, and collects its exit status and output. */
#ifndef PANELHOST_CHILD_H
#define PANELHOST_CHILD_H

#include "build_paths.h"
#include "child_process.h"
#include "fixture_paths.h"

#include <fstream>
#include <string>

/* Writes script_text to the fixture directory as script_name and runs
** panelhost.exe on it from the build directory (see run_child). */
inline ProgramResult run_panelhost(const std::string &script_text,
                                   const std::string &script_name = "script_test_script.txt")
{
    std::string script = fixture_file(script_name.c_str());
    std::ofstream(script, std::ios::binary) << script_text;
    return run_child(quoted_command({built_file("panelhost.exe"), "--build-dir", fixture_file(""), script}),
                     script + ".out");
}

#endif
