/* host_paths.h: the files a user names (scripts, modules, every output),
** as the host shows them and prepares their folders.
**
** Paths are shown as the user wrote them, with '/' as the one separator
** (Windows accepts both; a mix in one message reads as two paths).
** windows_device_in finds the names Windows takes as devices (nul, con,
** com1, ...), which the commands refuse: writing to one is silently lost
** or blocks, and reading one never ends.
** Missing folders above an output are made; one that is a file is named
** as "not a folder".
*/
#ifndef PANEL_HOST_HOST_PATHS_H
#define PANEL_HOST_HOST_PATHS_H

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

/* Makes every missing folder above path; throws OutputError naming the
** first part of the path that is a file ("x.txt is not a folder"), or
** a folder that cannot be made. */
void make_parent_folders(const std::string &path);

/* A part above path that exists and is not a folder, or empty. */
std::string file_above(const std::string &path);

/* The folder relative paths are taken in, for the trace. */
std::string current_folder(void);

#endif
