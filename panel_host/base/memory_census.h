/* memory_census.h: a count of the process's heap blocks and committed
** private memory, taken before and after a stretch in which only gauge
** code runs, to see whether the gauge allocates (the benchmark's audit and
** the module checker both take it).
**
** Heaps are walked with HeapWalk over GetProcessHeaps (busy blocks and
** their bytes); committed private memory is summed with VirtualQuery.
*/
#ifndef PANEL_HOST_MEMORY_CENSUS_H
#define PANEL_HOST_MEMORY_CENSUS_H

#include <cstddef>

struct HeapCensus {
    size_t heaps = 0;
    size_t blocks = 0;    /* busy heap blocks */
    size_t bytes = 0;     /* bytes in them */
    size_t committed = 0; /* committed private memory, bytes */
};

HeapCensus take_census();

#endif
