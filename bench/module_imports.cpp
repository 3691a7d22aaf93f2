/* module_imports.cpp: a placed module's imports, from the loader's reading
** of its image, and the patching of their slots. */
#include "module_imports.h"

#include "loader/module_image.h"

// Reads a loaded module's imports and optional tables through ModuleImage, and swaps single slots.
// Slots point into the module's own memory, so they hold only while it stays loaded.
std::vector<ImportSlot> placed_import_slots(HMODULE module)
{
    std::vector<ImportSlot> out;
    ModuleImage image(module);
    for (const ModuleImport &i : image.imports())
        out.push_back(ImportSlot{i.dll, i.function, (void **)(uintptr_t)(image.base() + i.slot_rva)});
    return out;
}

ImageExtras placed_image_extras(HMODULE module)
{
    ModuleImage image(module);
    ImageExtras x;
    // A directory address of 0 means that the table is absent.
    x.delay_imports = image.directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress != 0;
    x.bound_imports = image.directory(IMAGE_DIRECTORY_ENTRY_BOUND_IMPORT).VirtualAddress != 0;
    x.tls = image.directory(IMAGE_DIRECTORY_ENTRY_TLS).VirtualAddress != 0;
    return x;
}

// Returning the old value lets FormatterHooks undo a patch with a second call. The page's former
// protection is restored after the write.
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
