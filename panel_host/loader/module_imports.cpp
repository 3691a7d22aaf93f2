/* module_imports.cpp: the import and export directories of a loaded image.
**
** The loader has already checked the headers, so they are read in place;
** counts are bounded all the same, since a module of someone else's may
** carry odd tables.
*/
#include "loader/module_imports.h"

/* Tables longer than this are taken as broken and cut there. */
#define MAX_IMPORT_DLLS     256
#define MAX_NAMES_PER_TABLE 4096

static const IMAGE_DATA_DIRECTORY *image_directory(HMODULE module, int which)
{
    const BYTE *base = (const BYTE *)module;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
    const IMAGE_NT_HEADERS32 *nt = (const IMAGE_NT_HEADERS32 *)(base + dos->e_lfanew);
    if ((DWORD)which >= nt->OptionalHeader.NumberOfRvaAndSizes)
        return nullptr;
    const IMAGE_DATA_DIRECTORY *dir = &nt->OptionalHeader.DataDirectory[which];
    return dir->VirtualAddress && dir->Size ? dir : nullptr;
}

static std::vector<std::string> imported_names(const BYTE *base, DWORD thunk_rva)
{
    std::vector<std::string> names;
    const IMAGE_THUNK_DATA32 *thunk = (const IMAGE_THUNK_DATA32 *)(base + thunk_rva);
    for (int k = 0; k < MAX_NAMES_PER_TABLE && thunk[k].u1.AddressOfData; k++) {
        DWORD entry = thunk[k].u1.AddressOfData;
        if (entry & IMAGE_ORDINAL_FLAG32) {
            std::string ordinal = "#";
            ordinal += std::to_string(entry & 0xFFFF);
            names.push_back(ordinal);
        } else
            names.push_back((const char *)((const IMAGE_IMPORT_BY_NAME *)(base + entry))->Name);
    }
    return names;
}

std::vector<ModuleImport> module_imports(HMODULE module)
{
    std::vector<ModuleImport> imports;
    const IMAGE_DATA_DIRECTORY *dir = image_directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!dir)
        return imports;
    const BYTE *base = (const BYTE *)module;
    const IMAGE_IMPORT_DESCRIPTOR *desc = (const IMAGE_IMPORT_DESCRIPTOR *)(base + dir->VirtualAddress);
    for (int d = 0; d < MAX_IMPORT_DLLS && desc[d].Name; d++) {
        std::string dll = (const char *)(base + desc[d].Name);
        /* The name table survives loading; the address table does not. */
        DWORD thunks = desc[d].OriginalFirstThunk;
        if (!thunks) {
            imports.push_back({dll, "(names not kept)"});
            continue;
        }
        for (const std::string &name : imported_names(base, thunks))
            imports.push_back({dll, name});
    }
    return imports;
}

std::vector<std::string> module_export_names(HMODULE module)
{
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY *dir = image_directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (!dir)
        return names;
    const BYTE *base = (const BYTE *)module;
    const IMAGE_EXPORT_DIRECTORY *exports = (const IMAGE_EXPORT_DIRECTORY *)(base + dir->VirtualAddress);
    const DWORD *name_rvas = (const DWORD *)(base + exports->AddressOfNames);
    for (DWORD k = 0; k < exports->NumberOfNames && k < MAX_NAMES_PER_TABLE; k++)
        names.push_back((const char *)(base + name_rvas[k]));
    return names;
}
