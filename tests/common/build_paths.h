/* build_paths.h: where the tests find what the build made.
**
** The build directory under test comes from $GAUGE_BUILD_DIR (CTest sets
** it; the current directory otherwise).  The coverage build instruments
** the modules, which then carry the C runtime and its entry point; it says
** so with GAUGE_MODULES_INSTRUMENTED=1, and the few checks of a shipped
** module's start-up that still run there look at it.
*/
#ifndef TESTS_BUILD_PATHS_H
#define TESTS_BUILD_PATHS_H

#include <cstdlib>
#include <string>

/* A file of the build directory under test. */
inline std::string built_file(const std::string &name)
{
    const char *dir = std::getenv("GAUGE_BUILD_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

/* The built module NAME, given without ".gau". */
inline std::string module_path(const std::string &name)
{
    return built_file(name + ".gau");
}

inline bool modules_instrumented()
{
    const char *v = std::getenv("GAUGE_MODULES_INSTRUMENTED");
    return v && *v && *v != '0';
}

#endif
