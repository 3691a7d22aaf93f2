/* module_audit.h: what a gauge module is made of and whether it allocates.
**
** Sizes come from the section headers of the .gau file: code (.text),
** initialised data (.data and .rdata), uninitialised data (.bss).
**
** "Allocates no memory at run time" is checked in three ways:
**   1. imports: the loaded module's import table lists exactly the
**      formatters it is allowed (allowed_imports below), so no allocator
**      is within its reach (it has no GetProcAddress or LoadLibrary
**      either), and it has no delay-load, bound import or TLS table;
**   2. the formatters, its only way out besides the host's services, are
**      pointed at counting wrappers: each call is seen, and both write
**      only to the buffer the gauge hands them;
**   3. a census of the process heaps (HeapWalk over GetProcessHeaps: busy
**      blocks and bytes) and of committed private memory (VirtualQuery)
**      before and after `updates` full update steps and every mouse
**      handler called 1,000 times, with the host's table replaced by
**      BareHost so that only gauge code (and the formatters) run between
**      the two counts; both must be equal.  A control run shows that one
**      malloc of 24 bytes and one VirtualAlloc of 64 KiB are seen.
*/
#ifndef BENCH_MODULE_AUDIT_H
#define BENCH_MODULE_AUDIT_H

#include "base/memory_census.h"
#include "bench_scenarios.h"

#include <cstdint>
#include <string>
#include <vector>

struct SectionInfo {
    std::string name;
    uint32_t virtual_size = 0; /* bytes in memory */
    uint32_t raw_size = 0;     /* bytes in the file */
};

struct ModuleAudit {
    std::string module;
    uint64_t file_bytes = 0;
    uint32_t code_bytes = 0;  /* .text */
    uint32_t data_bytes = 0;  /* .data */
    uint32_t rdata_bytes = 0; /* .rdata */
    uint32_t bss_bytes = 0;   /* .bss */
    std::vector<SectionInfo> sections;

    std::vector<std::string> imports;    /* "USER32.dll!wsprintfA" */
    std::vector<std::string> unexpected; /* imports not allowed */
    std::vector<std::string> missing;    /* allowed ones it does not have */
    bool image_extras = false;           /* delay-load, bound imports or TLS */

    int updates = 0;
    uint64_t handler_calls = 0;
    uint64_t callback_calls = 0;
    uint64_t wsprintf_calls = 0;
    uint64_t sprintf_calls = 0;
    HeapCensus before, after;
    bool control_heap_seen = false;
    bool control_virtual_seen = false;

    /* Every check passed: nothing allocated. */
    bool allocates_nothing() const;
};

ModuleAudit audit_module(const std::string &module_dir, const GaugeScenario &scenario, int updates);

#endif
