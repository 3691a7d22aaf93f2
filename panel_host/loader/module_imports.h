/* module_imports.h: the DLL imports and exported names of a loaded module,
** read from its image in memory (the import and export directories of its
** PE headers), for `panelhost list` and whoever wants to show them.
*/
#ifndef PANEL_HOST_MODULE_IMPORTS_H
#define PANEL_HOST_MODULE_IMPORTS_H

#include <string>
#include <vector>

#include <windows.h>

/* One imported function: "USER32.dll" and "wsprintfA", or "#12" for an
** import by ordinal. */
struct ModuleImport {
    std::string dll;
    std::string function;
};

/* Every import of the image, in the order of its import directory. */
std::vector<ModuleImport> module_imports(HMODULE module);

/* The names the image exports, in the order of its name table. */
std::vector<std::string> module_export_names(HMODULE module);

#endif
