/* host_error.h: the one exception type of the panel host, and the one
** prefix of what it says to its user.
**
** Host code throws HostError with a one-line message that names what
** failed (the file, the element, the service) and a kind, the row of the
** exit-status table (exit_status.h) the command ends with when nothing
** catches it first: a step that failed (EXIT_FINDINGS, the default), bad
** usage or unusable input (EXIT_USAGE), an output that could not be
** written (EXIT_OUTPUT_FAILED), the host's own failure (EXIT_HOST_FAILED).
** It is never thrown through gauge code: the services catch it at their
** boundary and the session rethrows it once the gauge routine has
** returned (gauge_session.h).
**
**     throw HostError("--out " + dir + " is a file, not a folder", EXIT_USAGE);
**     throw OutputError("cannot write " + path + ": the write failed");
**
** OutputError and ScriptError (script.h) are HostErrors named for where
** they come from; every catch reads the kind, never the class.
*/
#ifndef PANEL_HOST_ERROR_H
#define PANEL_HOST_ERROR_H

#include "base/exit_status.h"

#include <stdexcept>
#include <string>

/* How every message to the user starts: "panelhost: ...", or with the
** command that runs, "panelhost panel: ..." (panelhost_main.cpp). */
#define HOST_PREFIX "panelhost"

/* How a failure of the host's own memory is told: never as the gauge's. */
#define HOST_OUT_OF_MEMORY "the host ran out of memory (a failure of the host, not of the gauge)"

class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string &message, ExitStatus kind = EXIT_FINDINGS)
        : std::runtime_error(message), kind_(kind)
    {
    }
    ExitStatus kind() const { return kind_; }

private:
    ExitStatus kind_;
};

/* A file the user asked for that could not be written (a full disk, a
** folder that cannot be made): the command ends with EXIT_OUTPUT_FAILED,
** not with a finding. */
class OutputError : public HostError {
public:
    explicit OutputError(const std::string &message) : HostError(message, EXIT_OUTPUT_FAILED) {}
};

#endif
