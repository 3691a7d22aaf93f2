/* our_catalogues.h: our two gauges' variable and element names, read for
** tests that name them before (or without) loading a module, as the bench
** reads them beside the modules.  Tests run in the source folder. */
#ifndef OUR_CATALOGUES_H
#define OUR_CATALOGUES_H

#include "services/var_catalogue.h"

inline bool read_our_catalogues(void)
{
    catalogue_read("torque_hold/qorvand.vars");
    catalogue_read("hsi/velkaro.vars");
    return true;
}

/* Read once per test program, before any test runs. */
inline const bool our_catalogues_read = read_our_catalogues();

#endif
