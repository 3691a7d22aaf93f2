/* module_trial.h: a module's first load, in a child process with a time
** limit, before this process loads it.
**
** A module whose export, import or TLS directory is broken can make the
** system loader itself fault or wait for ever while it holds the loader's
** lock; in a child that costs the child only.  The program that hosts
** the trial is set once (panelhost sets itself with its load-trial
** command); until then there is no trial, as in a test program that
** links the loader.
**
**     set_module_trial_command({child_this_program(), "load-trial"});
**     module_trial_load("C:\\gauges\\x.gau");   // throws HostError
*/
#ifndef PANEL_HOST_MODULE_TRIAL_H
#define PANEL_HOST_MODULE_TRIAL_H

#include <string>
#include <vector>

/* How long a trial load may take. */
#define MODULE_TRIAL_MS 5000

/* The program and arguments that, with a module's path added, load the
** module and end with 0, or print why not (one line) and end with 2;
** empty: no trial. */
void set_module_trial_command(const std::vector<std::string> &command);

/* Loads full_path in the trial program (once per file in this process);
** throws HostError with what went wrong: the trial's own line, a fault of
** the system loader, or a load that did not end within MODULE_TRIAL_MS. */
void module_trial_load(const std::string &full_path);

/* Held around this process's own load of a module that passed its trial:
** should the system loader still not return within twice the trial's
** time (a loader that hangs only now and then), the process says so and
** ends with the usage status instead of hanging.  Only where trials are
** on. */
class ModuleLoadWatch {
public:
    explicit ModuleLoadWatch(const std::string &path);
    ~ModuleLoadWatch();
    ModuleLoadWatch(const ModuleLoadWatch &) = delete;
    ModuleLoadWatch &operator=(const ModuleLoadWatch &) = delete;

private:
    void *done_ = nullptr, *thread_ = nullptr;
    std::string message_;
};

#endif
