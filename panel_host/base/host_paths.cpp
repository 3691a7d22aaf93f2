/* host_paths.cpp: showing and preparing the paths a user names. */
#include "base/host_paths.h"
#include "base/host_error.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <windows.h>

/* Wine shows the native file system as drive Z:. */
static bool under_wine(void)
{
    static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

std::string shown_path(const std::string &path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    if (under_wine() && out.size() >= 3 && (out[0] == 'Z' || out[0] == 'z') && out[1] == ':' && out[2] == '/')
        out.erase(0, 2);
    return out;
}

std::string native_path(const std::string &path)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return shown_path(n > 0 && n < sizeof full ? std::string(full, n) : path);
}

bool path_is_absolute(const std::string &path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

/* The names Windows keeps for devices in every folder, with or without
** an extension. */
static const char *const device_names[] = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",   "com8",
    "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9", "conin$", "conout$",
};

std::string windows_device_in(const std::string &path)
{
    size_t slash = path.find_last_of("/\\:");
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    /* "nul.csv" and "nul .txt" are the device too: Windows drops the
    ** extension and trailing blanks and dots before it looks. */
    std::string stem = last.substr(0, last.find('.'));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.pop_back();
    std::string lower;
    for (char c : stem)
        lower += (char)std::tolower((unsigned char)c);
    for (const char *device : device_names)
        if (lower == device)
            return device;
    return "";
}

static bool is_folder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/* The folders above path, outermost first ("a", "a/b" for "a/b/c.csv");
** a drive ("C:") is no folder to look at or make. */
static std::vector<std::string> folders_above(const std::string &path)
{
    std::vector<std::string> folders;
    for (size_t k = 1; k < path.size(); k++) {
        if (path[k] != '/' && path[k] != '\\')
            continue;
        std::string dir = path.substr(0, k);
        if (!(dir.size() == 2 && dir[1] == ':'))
            folders.push_back(dir);
    }
    return folders;
}

std::string file_above(const std::string &path)
{
    for (const std::string &dir : folders_above(path)) {
        DWORD attributes = GetFileAttributesA(dir.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return "";
        if (!is_folder(attributes))
            return dir;
    }
    return "";
}

void make_parent_folders(const std::string &path)
{
    for (const std::string &dir : folders_above(path)) {
        DWORD attributes = GetFileAttributesA(dir.c_str());
        if (is_folder(attributes))
            continue;
        if (attributes != INVALID_FILE_ATTRIBUTES)
            throw OutputError("cannot write " + shown_path(path) + ": " + shown_path(dir) + " is a file, not a folder");
        if (!CreateDirectoryA(dir.c_str(), nullptr) && !is_folder(GetFileAttributesA(dir.c_str())))
            throw OutputError("cannot write " + shown_path(path) + ": cannot make the folder " + shown_path(dir));
    }
}

std::string current_folder(void)
{
    char dir[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
    return n > 0 && n < sizeof dir ? shown_path(std::string(dir, n)) : std::string(".");
}
