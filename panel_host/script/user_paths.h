/* user_paths.h: the rules for the files a user names: scripts, modules
** and every output (csv, png, strip, report).
**
** Paths are shown as the user wrote them, with '/' as the one separator
** (Windows accepts both; a mix in one message reads as two paths).  Names
** that Windows takes as devices (nul, con, com1, ...) are refused, since
** writing to one is silently lost or blocks and reading one never ends.
** Missing folders above an output are made; one that is a file is named
** as "not a folder".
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

#include <string>

/* path with every '\' as '/'; under Wine a path on drive Z:, which is the
** native root, as the native path ("Z:\tmp\x" is "/tmp/x"). */
std::string shown_path(const std::string &path);

/* path made full (from the current folder), as shown_path shows it. */
std::string native_path(const std::string &path);

/* Starts at a root: "/x", "\x", "C:...". */
bool path_is_absolute(const std::string &path);

/* The device name that path's last part names ("nul" for "out/NUL.csv"),
** or empty when it names none. */
std::string windows_device_in(const std::string &path);

/* Throws ScriptError when path names a device: what is "the script",
** "the CSV file", ... */
void refuse_device_path(const std::string &path, const std::string &what);

/* The output name path (as a script gives it) as two names of one file
** compare: lower case, '/' between parts, "." and ".." resolved
** ("Sub/../A.PNG" gives "a.png").  Throws ScriptError saying why a path
** is refused; what is "the PNG file", "the report file", ... */
std::string checked_output_name(const std::string &path, const std::string &what);

/* Makes every missing folder above path; throws OutputError naming the
** first part of the path that is a file ("x.txt is not a folder"), or
** a folder that cannot be made. */
void make_parent_folders(const std::string &path);

/* A part above path that exists and is not a folder, or empty. */
std::string file_above(const std::string &path);

/* The folder relative paths are taken in, for the trace. */
std::string current_folder(void);

#endif
