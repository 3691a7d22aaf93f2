/* memory_census.cpp: HeapWalk and VirtualQuery. */
#include "base/memory_census.h"

#include <cstring>

#include <windows.h>

// Takes one snapshot in two passes: first the busy blocks of the heaps that can be locked, then
// the address space region by region for committed private pages.
HeapCensus take_census()
{
    HeapCensus c;
    HANDLE heaps[256];
    DWORD n = GetProcessHeaps(256, heaps);
    if (n > 256)
        n = 256;
    c.heaps = n;
    for (DWORD k = 0; k < n; k++) {
        if (!HeapLock(heaps[k]))
            continue;
        PROCESS_HEAP_ENTRY e;
        // HeapWalk starts at a heap's first entry only if lpData is null.
        std::memset(&e, 0, sizeof e);
        while (HeapWalk(heaps[k], &e)) {
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                c.blocks++;
                c.bytes += e.cbData;
            }
        }
        HeapUnlock(heaps[k]);
    }
    MEMORY_BASIC_INFORMATION m;
    for (char *p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m; p = (char *)m.BaseAddress + m.RegionSize) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE)
            c.committed += m.RegionSize;
        // A region end that wraps past the top address would start the walk again from the bottom.
        if ((char *)m.BaseAddress + m.RegionSize < p)
            break;
    }
    return c;
}
