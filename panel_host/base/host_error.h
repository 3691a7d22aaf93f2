/* host_error.h: the exception types of the panel host.
**
** Host code throws HostError with a one-line message that names what
** failed (the file, the element, the service).  It is never thrown through
** gauge code: the services catch it at their boundary and the session
** rethrows it once the gauge routine has returned (gauge_session.h).
**
** OutputError is the HostError of a file the user asked for that could not
** be written (a full disk, a folder that cannot be made); commands end with
** EXIT_OUTPUT_FAILED for it (exit_status.h), not with a finding.
*/
#ifndef PANEL_HOST_ERROR_H
#define PANEL_HOST_ERROR_H

#include <stdexcept>
#include <string>

class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string &message) : std::runtime_error(message) {}
};

class OutputError : public HostError {
public:
    explicit OutputError(const std::string &message) : HostError(message) {}
};

#endif
