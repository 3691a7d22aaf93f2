/* gauge_call.cpp: gauge_call_word and gauge_call_double (one routine,
** i686, Intel syntax) and the report of a return past the call's frame.
**
** The guard record sits on the host's stack just below the caller's
** return address, and gauge_call_guard points at it (calls nest: a
** routine calls a host service, which calls a callback):
**
**   guard+0   the guard of the call around this one
**   guard+4   the target
**   guard+8   EDI, ESI, EBX, EBP of the host
**   guard+24  the host's return address, then target, argc, args
**
** Below it come the pad and the copied arguments.  After the call, ESP
** comes from gauge_call_guard, not from the gauge.
*/
#include "base/gauge_call.h"
#include "base/fault_report.h"

extern "C" {
uint32_t gauge_call_guard = 0;
[[noreturn]] void gauge_call_strayed(uint32_t target);
}

__asm__(".intel_syntax noprefix\n"
        ".text\n"
        ".globl _gauge_call_word@12\n"
        ".globl _gauge_call_double@12\n"
        "_gauge_call_word@12:\n"
        "_gauge_call_double@12:\n"
        "    push ebp\n"
        "    push ebx\n"
        "    push esi\n"
        "    push edi\n"
        "    push DWORD PTR [esp+20]\n" /* target */
        "    push DWORD PTR _gauge_call_guard\n"
        "    mov DWORD PTR _gauge_call_guard, esp\n"
        "    sub esp, 1024\n" /* GAUGE_CALL_PAD_WORDS */
        "    mov edi, esp\n"
        "    mov ecx, 256\n"
        "    mov eax, OFFSET _gauge_call_pad_landing\n"
        "    cld\n"
        "    rep stosd\n"
        "    mov edx, DWORD PTR _gauge_call_guard\n"
        "    mov ecx, [edx+32]\n" /* argc */
        "    mov eax, [edx+36]\n" /* args */
        "1:  test ecx, ecx\n"
        "    jz 2f\n"
        "    dec ecx\n"
        "    push DWORD PTR [eax+ecx*4]\n"
        "    jmp 1b\n"
        "2:  call DWORD PTR [edx+28]\n"
        "    mov esp, DWORD PTR _gauge_call_guard\n"
        "    pop DWORD PTR _gauge_call_guard\n"
        "    add esp, 4\n"
        "    pop edi\n"
        "    pop esi\n"
        "    pop ebx\n"
        "    pop ebp\n"
        "    ret 12\n"
        "_gauge_call_pad_landing:\n"
        "    mov esp, DWORD PTR _gauge_call_guard\n"
        "    cld\n"
        "    push DWORD PTR [esp+4]\n"
        "    call _gauge_call_strayed\n"
        ".att_syntax prefix\n");

static_assert(GAUGE_CALL_PAD_WORDS * 4 == 1024, "the pad's size in the assembly");

/* The calls into the gauge that are in progress are still those of the
** fault report: the host's frames above the pad were never unwound. */
void gauge_call_strayed(uint32_t target)
{
    EXCEPTION_RECORD e{};
    e.ExceptionCode = GAUGE_STACK_LOST;
    e.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    e.ExceptionAddress = (void *)(uintptr_t)target;
    report_gauge_fault(e);
}
