/* gauge_call.h: the host's calls into gauge code, with the host's stack
** kept safe from it.
**
** A routine, callback or handler pointer in a module's records may point
** anywhere into its code, for example past a function's prologue.  Code
** entered that way leaves ESP, EBP, EBX, ESI and EDI as it likes and may
** return through a word further up the stack than its own return address:
** straight into one of the host's frames, which then runs on a broken
** stack and faults later, outside any call into the gauge, or takes the
** process down with it.  gauge_call saves the host's registers and ESP
** outside the gauge's reach and puts them back after every call, and
** places a pad of GAUGE_CALL_PAD_WORDS words between the host's frames and
** the gauge's arguments, each holding the address of a landing place: a
** return that pops more than the call pushed lands there, and is reported
** as a fault of that call (GAUGE_STACK_LOST), with the calls into the
** gauge that are in progress named.  One thread calls into the gauge.
*/
#ifndef PANEL_HOST_GAUGE_CALL_H
#define PANEL_HOST_GAUGE_CALL_H

#include "gauge_records.h"

#include <cstdint>
#include <cstring>

#define GAUGE_CALL_PAD_WORDS 256

/* The exception code of a return past the call's own frame. */
#define GAUGE_STACK_LOST 0xE0475331u

extern "C" {
/* Calls target with argc words from args (pushed as __stdcall pushes
** them); the first gives EAX back, the second ST(0).  One routine. */
uint32_t __stdcall gauge_call_word(const void *target, uint32_t argc, const uint32_t *args);
double __stdcall gauge_call_double(const void *target, uint32_t argc, const uint32_t *args);
}

inline void gauge_call(GaugeRoutine routine)
{
    gauge_call_word((const void *)routine, 0, nullptr);
}

inline void gauge_call(GaugeRoutineArg routine, uint32_t arg)
{
    gauge_call_word((const void *)routine, 1, &arg);
}

inline double gauge_call(ValueCallback callback, ModuleVar *source)
{
    uint32_t word = (uint32_t)(uintptr_t)source;
    return gauge_call_double((const void *)callback, 1, &word);
}

inline double gauge_call(StringCallback callback, double value)
{
    uint32_t words[2];
    std::memcpy(words, &value, sizeof words);
    return gauge_call_double((const void *)callback, 2, words);
}

inline int32_t gauge_call(MouseHandler handler, uint32_t a, uint32_t b)
{
    const uint32_t words[2] = {a, b};
    return (int32_t)gauge_call_word((const void *)handler, 2, words);
}

#endif
