/* check_thunk_asm.cpp: check_thunk_enter, the assembly half of the
** checking thunk (i686, Intel syntax).
**
** A stub jumps here with the CheckCallee in EAX and the host's call as it
** made it: the return address on top, the arguments above.  The thunk
** saves the host's callee-saved registers, asks check_thunk_before for a
** frame, pushes a copy of the arguments, starts the gauge with an empty
** x87 stack under the host's control word, DF clear and sentinels in
** EBX, ESI, EDI, EBP, and calls it.  After the call it first writes what
** the gauge left (ESP and the registers into check_thunk_scratch, then
** EFLAGS and FNSAVE's x87 state into the frame), and only then restores a
** sane ESP from the frame, so that a wrong ESP or a clobbered EBP cannot
** mislead it.  check_thunk_after checks it all; the thunk hands the host
** the result (ST(0) for a callback) and returns popping the arguments the
** host pushed, whatever the gauge popped.
*/
#include "check/check_thunk_frame.h"

uint32_t check_thunk_scratch[SCRATCH_WORDS];
CheckCallFrame *check_thunk_current = nullptr;

__asm__(".intel_syntax noprefix\n"
        ".text\n"
        ".globl _check_thunk_enter\n"
        "_check_thunk_enter:\n"
        "    push ebp\n"
        "    push ebx\n"
        "    push esi\n"
        "    push edi\n"
        "    push eax\n"
        "    call _check_thunk_before\n"
        "    add esp, 4\n"
        "    mov [eax+12], esp\n" /* saved_esp */
        "    mov ecx, [eax+4]\n"  /* argc */
        "    mov edx, esp\n"
        "1:  test ecx, ecx\n"
        "    jz 2f\n"
        "    dec ecx\n"
        "    push DWORD PTR [edx+ecx*4+20]\n" /* past 4 registers and the return address */
        "    jmp 1b\n"
        "2:  fninit\n"
        "    fldcw WORD PTR [eax+8]\n"
        "    cld\n"
        "    mov ecx, [eax]\n"
        "    mov ebx, 0xB1B2B3B4\n" /* CHECK_SENTINEL_* */
        "    mov esi, 0x51525354\n"
        "    mov edi, 0xD1D2D3D4\n"
        "    mov ebp, 0xE1E2E3E4\n"
        "    call ecx\n"
        "    mov DWORD PTR _check_thunk_scratch, esp\n"
        "    mov DWORD PTR _check_thunk_scratch+4, ebx\n"
        "    mov DWORD PTR _check_thunk_scratch+8, esi\n"
        "    mov DWORD PTR _check_thunk_scratch+12, edi\n"
        "    mov DWORD PTR _check_thunk_scratch+16, ebp\n"
        "    mov DWORD PTR _check_thunk_scratch+20, eax\n"
        "    mov eax, DWORD PTR _check_thunk_current\n"
        "    mov esp, [eax+12]\n"
        "    pushfd\n"
        "    pop ecx\n"
        "    mov [eax+16], ecx\n"
        "    fnsave [eax+48]\n" /* also empties the x87 stack */
        "    fldcw WORD PTR [eax+8]\n"
        "    cld\n"
        "    push eax\n"
        "    call _check_thunk_after\n"
        "    pop eax\n"
        "    cmp DWORD PTR [eax+20], 0\n"
        "    je 3f\n"
        "    fld TBYTE PTR [eax+32]\n"
        "3:  mov ecx, [eax+4]\n"
        "    mov eax, [eax+24]\n"
        "    pop edi\n"
        "    pop esi\n"
        "    pop ebx\n"
        "    pop ebp\n"
        "    pop edx\n"
        "    lea esp, [esp+ecx*4]\n"
        "    jmp edx\n"
        ".att_syntax prefix\n");
