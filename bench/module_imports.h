/* module_imports.h: a loaded module's import address table, read from the
** placed image by the loader's reader (loader/module_image.h), and the
** patching of its entries.
**
** The benchmark points a gauge's imports (wsprintfA, sprintf) at its own
** wrappers, which count and time the calls and then forward them to the
** original functions with the same arguments.
*/
#ifndef BENCH_MODULE_IMPORTS_H
#define BENCH_MODULE_IMPORTS_H

#include <string>
#include <vector>

#include <windows.h>

struct ImportSlot {
    std::string dll;  /* as the module names it, e.g. "USER32.dll" */
    std::string name; /* function name, or "#n" for an import by ordinal */
    void **slot;      /* its entry in the import address table */
};

/* Every import of the module, in table order. */
std::vector<ImportSlot> placed_import_slots(HMODULE module);

/* Whether the module has a delay-load import table, a bound import table
** or TLS callbacks: other ways for a module to reach code it does not list
** in its import table, or to run code at load. */
struct ImageExtras {
    bool delay_imports = false;
    bool bound_imports = false;
    bool tls = false;
};
ImageExtras placed_image_extras(HMODULE module);

/* Writes value into an import address table entry (made writable for the
** write) and returns what was there. */
void *patch_import(void **slot, void *value);

#endif
