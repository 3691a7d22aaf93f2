/* user_file.cpp: a user's file read whole, or the reason it was not. */
#include "base/user_file.h"

#include <windows.h>

// Reads a named file whole and hands back any failure as a status, not an exception. The steps run
// in order, attributes, open, size, read, and the first that fails ends the work. The status
// starts as Unreadable, so a step that sets only detail has already reported failure. The second
// function words the result and needs the same bound as the read, since it prints it.
UserFile read_user_file(const std::string &path, uint64_t bound)
{
    UserFile f;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        f.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
                       ? UserFileStatus::NotFound
                       : UserFileStatus::Unreadable;
        return f;
    }
    // Asked before opening, because CreateFileA with these flags fails on a folder and the reason
    // would be lost.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        f.status = UserFileStatus::Folder;
        return f;
    }
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        f.detail = "it is there, but could not be opened";
        return f;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) {
        f.detail = "its size could not be had";
    } else if ((f.size = (uint64_t)size.QuadPart) > bound) {
        f.status = UserFileStatus::TooLarge;
    } else {
        f.bytes.resize((size_t)f.size);
        DWORD got = 0;
        // An empty file skips the read and counts as Read. A file that shrank since its size was
        // taken gives got below size and fails.
        if (!f.bytes.empty() && (!ReadFile(file, &f.bytes[0], (DWORD)f.bytes.size(), &got, nullptr) || got != f.size))
            f.detail = "reading it failed";
        else
            f.status = UserFileStatus::Read;
    }
    CloseHandle(file);
    if (f.status != UserFileStatus::Read)
        f.bytes.clear();
    return f;
}

std::string user_file_problem(const UserFile &f, uint64_t bound, const std::string &what)
{
    switch (f.status) {
    case UserFileStatus::Read:
        return "";
    case UserFileStatus::NotFound:
        return "not found";
    case UserFileStatus::Folder:
        return "a folder, not a file";
    case UserFileStatus::TooLarge:
        return std::to_string((unsigned long long)f.size) + " bytes, over the bound of " +
               std::to_string((unsigned long long)bound) + " bytes a " + what + " may have";
    case UserFileStatus::Unreadable:
        break;
    }
    // detail is empty when the attributes could not be had for a reason other than a missing file.
    return f.detail.empty() ? "cannot be read" : "cannot be read (" + f.detail + ")";
}
