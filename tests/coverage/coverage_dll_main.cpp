/* coverage_dll_main.cpp: linked into a gauge module only in the coverage
** build, where the module starts through the C runtime so that libgcov's
** counters are registered at load and written at unload.  The runtime
** calls DllMain after its own start-up; the module's own entry still
** decides the result. */
#include <stdint.h>

extern "C" int __stdcall gauge_dll_entry(void *instance, uint32_t reason, void *reserved);

extern "C" int __stdcall DllMain(void *instance, uint32_t reason, void *reserved)
{
    return gauge_dll_entry(instance, reason, reserved);
}
