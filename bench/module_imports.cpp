/* module_imports.cpp: walking and patching a mapped module's imports. */
#include "module_imports.h"

// Reads the PE headers of a module already mapped by the loader, lists its imports and rewrites
// single entries. Offsets in the headers count from the module handle, which is the image's base
// address. The slots handed out point into the live image, so they hold only while the module
// stays loaded. patch_import takes such a slot and returns its former value, which a second call
// can put back.
static const IMAGE_NT_HEADERS32 *nt_headers(HMODULE module)
{
    const BYTE *base = (const BYTE *)module;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
    return (const IMAGE_NT_HEADERS32 *)(base + dos->e_lfanew);
}

// An index beyond the directories the header declares yields a zero entry, which the callers take
// as a table that is absent.
static IMAGE_DATA_DIRECTORY directory(HMODULE module, unsigned k)
{
    const IMAGE_OPTIONAL_HEADER32 &opt = nt_headers(module)->OptionalHeader;
    return k < opt.NumberOfRvaAndSizes ? opt.DataDirectory[k] : IMAGE_DATA_DIRECTORY{0, 0};
}

std::vector<ImportSlot> module_imports(HMODULE module)
{
    std::vector<ImportSlot> out;
    BYTE *base = (BYTE *)module;
    IMAGE_DATA_DIRECTORY dir = directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!dir.VirtualAddress)
        return out;
    // A descriptor with a zero Name ends the table.
    for (auto *d = (IMAGE_IMPORT_DESCRIPTOR *)(base + dir.VirtualAddress); d->Name; d++) {
        const char *dll = (const char *)(base + d->Name);
        /* The lookup table keeps the names; the address table, filled by
        ** the loader, the addresses. */
        DWORD lookup_rva = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
        auto *lookup = (IMAGE_THUNK_DATA32 *)(base + lookup_rva);
        auto *iat = (IMAGE_THUNK_DATA32 *)(base + d->FirstThunk);
        // Both tables advance together, since entry k of one names the function whose address is
        // entry k of the other; a zero lookup entry ends them.
        for (; lookup->u1.AddressOfData; lookup++, iat++) {
            std::string name;
            // An import by ordinal carries no name, so ordinal 17 is listed as "#17".
            if (IMAGE_SNAP_BY_ORDINAL32(lookup->u1.Ordinal))
                name = "#" + std::to_string(IMAGE_ORDINAL32(lookup->u1.Ordinal));
            else
                name = (const char *)((IMAGE_IMPORT_BY_NAME *)(base + lookup->u1.AddressOfData))->Name;
            out.push_back(ImportSlot{dll, name, (void **)&iat->u1.Function});
        }
    }
    return out;
}

ImageExtras module_extras(HMODULE module)
{
    ImageExtras x;
    x.delay_imports = directory(module, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress != 0;
    x.bound_imports = directory(module, IMAGE_DIRECTORY_ENTRY_BOUND_IMPORT).VirtualAddress != 0;
    x.tls = directory(module, IMAGE_DIRECTORY_ENTRY_TLS).VirtualAddress != 0;
    return x;
}

void *patch_import(void **slot, void *value)
{
    DWORD old_protect;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old_protect);
    void *previous = *slot;
    *slot = value;
    DWORD ignored;
    VirtualProtect(slot, sizeof *slot, old_protect, &ignored);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
    return previous;
}
