/* check_worker.h: the child process that runs the flight's cases.
**
**   panelhost check-worker MODULE.gau [--gauge NAME | --gauge-index K] [--from-case N]
**       [--seed S] [--updates U] [--budget-us B] [--hang-ms M]
**       [--var TOKEN=KIND]...   (KIND: a name of services/var_kinds.h)
**
** It loads gauge K of the module (0 = the first in Linkage), runs the
** cases from N on and writes one line per event to standard output,
** tab-separated, each line flushed at once:
**
**   gauges  COUNT NAME...             the module's gauges
**   cases   COUNT                     cases of this gauge
**   case    N INPUTS SETTING          case N begins
**   finding CODE WHERE OFFSET ELEMENT INPUTS DETAIL SETTING SEVERITY WHY
**   hang    WHERE OFFSET ELEMENT INPUTS SETTING
**                                     (then exits with CHECK_HANG_EXIT_CODE)
**   shape   SEVERITY CODE WHERE OFFSET ELEMENT DETAIL WHY
**                                     the static half's finding on what
**                                     install registered
**   setup-error MESSAGE               the gauge could not be installed
**   done                              every case ran
**
** SETTING is the case's CheckSetting as a number (0: the simulator's
** own state); SEVERITY is a CheckSeverity, or -1 for the code's own, WHY
** empty for the code's own.
**
** A fault in the gauge ends it through the host's fault report (standard
** error, GAUGE_FAULT_EXIT_CODE) with a line "while checking: INPUTS"; a
** call through a service slot the host lacks ends it with that slot's
** exit code.  check_runtime starts the next worker after the case that
** ended one.
*/
#ifndef PANEL_HOST_CHECK_WORKER_H
#define PANEL_HOST_CHECK_WORKER_H

#include <string>
#include <vector>

#define CHECK_HANG_EXIT_CODE  6
#define CHECK_SETUP_EXIT_CODE 2

int check_worker_main(const std::vector<std::string> &args);

#endif
