/* user_file.h: reading a file the user named, whole and within a bound,
** with the reason in the user's words when it cannot be had.
**
** Every reader of a user's text or picture (a panel.cfg, a script, a
** variable catalogue, a window's bitmap) goes through here, so that a
** missing file says "not found", a folder says so, and a file over the
** reader's bound is refused before it is read.
**
**     UserFile f = read_user_file(path, MAX_SCRIPT_BYTES);
**     if (f.status != UserFileStatus::Read)
**         throw HostError(shown_path(path) + ": " + user_file_problem(f, MAX_SCRIPT_BYTES, "script"));
*/
#ifndef PANEL_HOST_USER_FILE_H
#define PANEL_HOST_USER_FILE_H

#include <cstdint>
#include <string>

enum class UserFileStatus { Read, NotFound, Folder, TooLarge, Unreadable };

struct UserFile {
    UserFileStatus status = UserFileStatus::Unreadable;
    uint64_t size = 0;  /* the file's size, also when it is too large */
    std::string bytes;  /* the whole file when status is Read */
    std::string detail; /* for Unreadable: what failed */
};

UserFile read_user_file(const std::string &path, uint64_t bound);

/* "not found", "a folder, not a file", "N bytes, over the bound of M bytes
** a WHAT may have", "cannot be read (...)": why f was not read. */
std::string user_file_problem(const UserFile &f, uint64_t bound, const std::string &what);

#endif
