/* formatter_hooks.cpp: the counting wrappers and their installation. */
#include "formatter_hooks.h"
#include "module_imports.h"

#include <cstdarg>
#include <cstring>
#include <stdexcept>

// Counts a gauge module's formatter calls by swapping import slots for wrappers. The tallies and
// forwarding pointers are file-wide statics, because a plain function called from the module has
// no object to reach them through. The constructor zeroes the tallies, finds the forwarding
// targets and patches the slots; the destructor puts the slots back. Since the statics are shared,
// creating a second FormatterHooks resets the counts of the first.
FormatterObserver *formatter_observer = nullptr;

using VFormat = int(__cdecl *)(char *, const char *, va_list);
using VFormatStd = int(WINAPI *)(char *, const char *, va_list);

static FormatterCounts counts_now;
static VFormatStd forward_wsprintf = nullptr; /* wvsprintfA of the original's library */
static VFormat forward_sprintf = nullptr;     /* vsprintf of the original's library */

// Variadic arguments can only be passed on as a va_list, hence the v-form. The observer's two
// calls bracket the formatting, so SplitTimer can push and pop a matching stretch.
static int __cdecl counted_wsprintfA(char *out, const char *format, ...)
{
    counts_now.wsprintfA++;
    if (formatter_observer)
        formatter_observer->formatter_entered();
    va_list args;
    va_start(args, format);
    int n = forward_wsprintf(out, format, args);
    va_end(args);
    if (formatter_observer)
        formatter_observer->formatter_left();
    return n;
}

static int __cdecl counted_sprintf(char *out, const char *format, ...)
{
    counts_now.sprintf++;
    if (formatter_observer)
        formatter_observer->formatter_entered();
    va_list args;
    va_start(args, format);
    int n = forward_sprintf(out, format, args);
    va_end(args);
    if (formatter_observer)
        formatter_observer->formatter_left();
    return n;
}

/* The v-form of an imported formatter, from the library that holds it. */
static FARPROC sibling(void *original, const char *name)
{
    // The slot's value is an address inside the bound library, which identifies its module. The
    // unchanged reference count means no FreeLibrary is owed.
    HMODULE owner = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)original, &owner))
        throw std::runtime_error(std::string("no library holds the import next to ") + name);
    FARPROC f = GetProcAddress(owner, name);
    if (!f)
        throw std::runtime_error(std::string("the imported formatter's library has no ") + name);
    return f;
}

FormatterHooks::FormatterHooks(HMODULE module)
{
    counts_now = FormatterCounts{};
    for (const ImportSlot &imp : placed_import_slots(module)) {
        int k;
        if (_stricmp(imp.dll.c_str(), "user32.dll") == 0 && imp.name == "wsprintfA")
            k = 0;
        else if (_stricmp(imp.dll.c_str(), "msvcrt.dll") == 0 && imp.name == "sprintf")
            k = 1;
        else
            continue;
        // Look up before patching: sibling needs the original address still in the slot, and a
        // wrapper entered with a null forward pointer would crash.
        if (k == 0)
            forward_wsprintf = (VFormatStd)(void *)sibling(*imp.slot, "wvsprintfA");
        else
            forward_sprintf = (VFormat)(void *)sibling(*imp.slot, "vsprintf");
        slots_[k] = imp.slot;
        originals_[k] = patch_import(imp.slot, k == 0 ? (void *)counted_wsprintfA : (void *)counted_sprintf);
        patched_++;
    }
}

FormatterHooks::~FormatterHooks()
{
    // A null slot means the module did not import that formatter.
    for (int k = 0; k < 2; k++)
        if (slots_[k])
            patch_import(slots_[k], originals_[k]);
}

FormatterCounts FormatterHooks::counts() const
{
    return counts_now;
}
