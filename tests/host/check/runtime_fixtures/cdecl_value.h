/* cdecl_value.h: a value callback with the wrong calling convention for
** the fixtures: it returns its source's value as __cdecl does, leaving
** its argument on the stack, which __stdcall leaves to the callee. */
#ifndef CDECL_VALUE_H
#define CDECL_VALUE_H

#include "gauge_records.h"

extern "C" double GAUGE_CALL cdecl_value(ModuleVar *);
__asm__(".globl _cdecl_value@4\n"
        "_cdecl_value@4:\n"
        "    movl 4(%esp), %eax\n"
        "    fldl 12(%eax)\n" /* ModuleVar.value */
        "    ret\n");

#endif
