/* user_paths.cpp: the paths a script names, checked. */
#include "script/user_paths.h"
#include "script/script.h"

#include <cctype>
#include <cstring>
#include <vector>

// Checks the paths a script names and throws ScriptError, quoting the path, for one that cannot be
// used. One check refuses only names of Windows devices; the other also keeps an output file below
// the output folder and returns the path in one plain spelling. The caller's what opens each
// message and says which file is meant.
void refuse_device_path(const std::string &path, const std::string &what)
{
    std::string device = windows_device_in(path);
    if (!device.empty())
        throw ScriptError(what + " '" + shown_path(path) + "' is named like the Windows device " + device +
                          ", which is no file: choose another name");
}

/* ---------------------------------------------------------------------
** Output names
*/

/* Characters Windows refuses in a file name (besides ':' and the controls). */
static const char refused_characters[] = "<>\"|?*";

// Works part by part and returns the parts joined by '/', in small letters and with "." and ".."
// resolved: "Out\.\A.csv" and "out/a.csv" both give "out/a.csv".
std::string checked_output_name(const std::string &path, const std::string &what)
{
    std::string shown = "'";
    shown += shown_path(path);
    shown += '\'';
    // This throws each time it is called, so the code after a call can rely on the condition it
    // refused being false.
    auto refuse = [&](const std::string &why) {
        throw ScriptError(what + " " + shown + " " + why + ": give a path inside the output folder (--out)");
    };
    if (path.empty())
        throw ScriptError(what + " has an empty name");
    if (path[0] == '/' || path[0] == '\\') {
        bool network = path.size() > 1 && (path[1] == '/' || path[1] == '\\');
        refuse(network ? "is a network or device path" : "starts at the root of a drive");
    }
    // "C:\a.csv" is absolute, while "C:a.csv" depends on that drive's current folder; neither lies
    // under the output folder, and each gets its own wording.
    if (path.size() > 1 && path[1] == ':' && std::isalpha((unsigned char)path[0]))
        refuse(path.size() > 2 && (path[2] == '/' || path[2] == '\\') ? "is on a drive (an absolute path)"
                                                                      : "names a drive (a path on that drive)");
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t k = 0; k <= path.size(); k++) {
        if (k < path.size() && path[k] != '/' && path[k] != '\\')
            continue;
        std::string part = path.substr(start, k - start);
        start = k + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // Depth is checked at each step, not just at the end, so "a/../../b" is refused at its
            // second "..".
            if (parts.empty())
                refuse("steps out of the output folder with '..'");
            parts.pop_back();
            continue;
        }
        size_t colon = part.find(':');
        // The device test comes before the one for ':', so "nul:" is reported as a device.
        std::string device = windows_device_in(part.substr(0, colon)); /* "nul:" too */
        if (!device.empty())
            throw ScriptError(what + " " + shown + " is named like the Windows device " + device +
                              ", which is no file: choose another name");
        if (colon != std::string::npos)
            refuse("holds a ':', which on Windows names a drive, a stream or a device");
        for (char c : part) {
            // The cast matters where char is signed: bytes above 0x7F would be negative and pass
            // for control characters.
            if ((unsigned char)c >= 0x20 && !std::strchr(refused_characters, c))
                continue;
            std::string which = "a control character";
            if ((unsigned char)c >= 0x20)
                which = std::string("'") + c + "'";
            refuse("holds " + which + ", which Windows does not allow in a file name");
        }
        if (part.back() == '.' || part.back() == ' ')
            refuse("has a part that ends in a dot or a blank, which Windows drops from a name");
        std::string lower;
        for (char c : part)
            lower += (char)std::tolower((unsigned char)c);
        parts.push_back(lower);
    }
    // No parts are left for "." or "a/..", and a last separator means a folder even when parts
    // remain.
    if (parts.empty() || path.back() == '/' || path.back() == '\\')
        refuse("names a folder, not a file");
    std::string name;
    for (const std::string &part : parts)
        name += (name.empty() ? "" : "/") + part;
    return name;
}
