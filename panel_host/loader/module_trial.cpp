/* module_trial.cpp: the trial load through the child runner. */
#include "loader/module_trial.h"

#include "base/child_run.h"
#include "base/exit_status.h"
#include "base/host_error.h"

#include <set>

#include <windows.h>

static std::vector<std::string> trial_command;
/* Files whose trial passed, so that a panel's second line of a module or
** a script's reload costs no second child. */
static std::set<std::string> passed;

void set_module_trial_command(const std::vector<std::string> &command)
{
    trial_command = command;
}

/* The first line of text that is not empty, else "". */
static std::string first_line(const std::string &text)
{
    for (const std::string &line : child_lines(text))
        if (!line.empty())
            return line;
    return "";
}

void module_trial_load(const std::string &full_path)
{
    if (trial_command.empty() || passed.count(full_path))
        return;
    std::vector<std::string> args = trial_command;
    args.push_back(full_path);
    ChildRunOptions o;
    o.command_line = child_command_line(args);
    o.time_limit_ms = MODULE_TRIAL_MS;
    ChildRunResult r = child_run(o);
    std::string said = first_line(r.err);
    if (!r.started)
        throw HostError("the trial load in a child process failed: " + r.failure);
    if (r.ended_by_limit)
        throw HostError("loading it did not end within " + std::to_string(MODULE_TRIAL_MS / 1000) +
                        " seconds (tried in a child process, which was ended): the system loader or the module's "
                        "library entry point hangs on it");
    if (r.status == EXIT_DONE) {
        passed.insert(full_path);
        return;
    }
    if (r.status == EXIT_USAGE && !said.empty()) {
        /* The trial's own words, without the path it starts with. */
        size_t after = said.rfind(full_path + ": ", 0) == 0 ? full_path.size() + 2 : 0;
        throw HostError(said.substr(after));
    }
    if (r.has_fault && r.fault.cause == FaultCause::Exception)
        throw HostError("the system loader faulted while loading it (in a child process): " + fault_headline(r.fault));
    throw HostError("its trial load in a child process ended with status " + std::to_string(r.status) +
                    (said.empty() ? "" : ": " + said));
}

/* The watch's thread: the message and the end, unless done comes first. */
static DWORD WINAPI watch_load(void *watch_)
{
    auto *watch = (std::pair<HANDLE, const std::string *> *)watch_;
    if (WaitForSingleObject(watch->first, 2 * MODULE_TRIAL_MS) == WAIT_OBJECT_0)
        return 0;
    DWORD written = 0;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    WriteFile(err, watch->second->data(), (DWORD)watch->second->size(), &written, nullptr);
    FlushFileBuffers(err);
    /* ExitProcess would wait for the loader's lock, which the hang holds. */
    TerminateProcess(GetCurrentProcess(), EXIT_USAGE);
    return 0;
}

static std::pair<HANDLE, const std::string *> watched;

ModuleLoadWatch::ModuleLoadWatch(const std::string &path)
{
    if (trial_command.empty())
        return;
    message_ = path + ": loading it did not end within " + std::to_string(2 * MODULE_TRIAL_MS / 1000) +
               " seconds, although its trial in a child process did: the system loader hangs on it\n";
    done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    watched = {done_, &message_};
    if (done_)
        thread_ = CreateThread(nullptr, 0, watch_load, &watched, 0, nullptr);
}

ModuleLoadWatch::~ModuleLoadWatch()
{
    if (!done_)
        return;
    SetEvent(done_);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    CloseHandle(done_);
}
