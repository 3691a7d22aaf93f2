/* formatter_hooks.h: counting stand-ins for the two formatters that a
** gauge module imports, wsprintfA and sprintf.
**
** FormatterHooks points the module's import address table entries for
** USER32.dll!wsprintfA and msvcrt.dll!sprintf at wrappers that count each
** call, tell the current FormatterObserver (if any) when it starts and
** ends, and forward the arguments to wvsprintfA or vsprintf of the same
** library as the original import, which is what the originals do with
** them.  The destructor puts the original entries back.  One module at a
** time.
*/
#ifndef BENCH_FORMATTER_HOOKS_H
#define BENCH_FORMATTER_HOOKS_H

#include <cstdint>

#include <windows.h>

class FormatterObserver {
public:
    virtual void formatter_entered() = 0;
    virtual void formatter_left() = 0;

protected:
    ~FormatterObserver() = default;
};

extern FormatterObserver *formatter_observer;

struct FormatterCounts {
    uint64_t wsprintfA = 0;
    uint64_t sprintf = 0;
};

class FormatterHooks {
public:
    explicit FormatterHooks(HMODULE module);
    ~FormatterHooks();
    FormatterHooks(const FormatterHooks &) = delete;
    FormatterHooks &operator=(const FormatterHooks &) = delete;

    /* Calls counted since the hooks went in. */
    FormatterCounts counts() const;
    /* How many of the module's import entries were pointed at wrappers. */
    int patched() const { return patched_; }

private:
    void **slots_[2] = {nullptr, nullptr};
    void *originals_[2] = {nullptr, nullptr};
    int patched_ = 0;
};

#endif
