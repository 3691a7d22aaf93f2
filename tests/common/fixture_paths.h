/* fixture_paths.h: where the host tests find their fixture modules
** (PANEL_HOST_FIXTURE_DIR, set by tests/host/fixtures), and the message of
** a failure. */
#ifndef FIXTURE_PATHS_H
#define FIXTURE_PATHS_H

#include "base/host_error.h"

#include <string>

/* A module built in tests/host/fixtures. */
inline std::string fixture_file(const char *name)
{
    return std::string(PANEL_HOST_FIXTURE_DIR) + "/" + name;
}

/* The message of the HostError that call throws, or "" if none. */
template <typename Call> std::string host_error_of(Call call)
{
    try {
        call();
    } catch (const HostError &e) {
        return e.what();
    }
    return "";
}

#endif
