/* user_paths.h: the rules for the files a script names (user_paths.cpp);
** how the host shows and prepares a path is base/host_paths.h.
**
** A file a script writes is a relative path inside the output folder
** (--out, else the current folder): checked_output_name refuses, with the
** reason, a path that is absolute, rooted ("\x"), on a drive ("C:x"), a
** network or device path, one whose ".." steps leave the folder, a ':'
** (a drive, a stream or a device), a character Windows does not allow, a
** part named like a device or ending in a dot or a blank (which Windows
** drops, so that two names would be one file).
*/
#ifndef PANEL_HOST_USER_PATHS_H
#define PANEL_HOST_USER_PATHS_H

#include "base/host_paths.h"

#include <string>

/* Throws ScriptError when path names a device: what is "the script",
** "the CSV file", ... */
void refuse_device_path(const std::string &path, const std::string &what);

/* The output name path (as a script gives it) as two names of one file
** compare: lower case, '/' between parts, "." and ".." resolved
** ("Sub/../A.PNG" gives "a.png").  Throws ScriptError saying why a path
** is refused; what is "the PNG file", "the report file", ... */
std::string checked_output_name(const std::string &path, const std::string &what);

#endif
