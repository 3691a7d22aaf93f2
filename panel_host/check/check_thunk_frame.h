/* check_thunk_frame.h: the record that check_thunk_enter (assembly) and
** its two C hooks share for one call into the gauge.  The assembly uses
** the offsets checked below; keep them in step with check_thunk_asm.cpp.
*/
#ifndef PANEL_HOST_CHECK_THUNK_FRAME_H
#define PANEL_HOST_CHECK_THUNK_FRAME_H

#include "check/check_thunk.h"

#include <cstddef>
#include <cstdint>

/* What the thunk loads into the callee-saved registers before the call. */
#define CHECK_SENTINEL_EBX 0xB1B2B3B4u
#define CHECK_SENTINEL_ESI 0x51525354u
#define CHECK_SENTINEL_EDI 0xD1D2D3D4u
#define CHECK_SENTINEL_EBP 0xE1E2E3E4u

/* The x87 state as FNSAVE writes it in 32-bit protected mode. */
struct X87Save {
    uint16_t control, reserved_a;
    uint16_t status, reserved_b;
    uint16_t tags, reserved_c;
    uint32_t instruction_pointer, instruction_selector;
    uint32_t operand_pointer, operand_selector;
    uint8_t registers[8][10]; /* ST(0) first */
};
static_assert(sizeof(X87Save) == 108, "FNSAVE area");

struct CheckCallFrame {
    uint32_t target;      /*  0: the gauge's function */
    uint32_t argc;        /*  4: argument words it pops */
    uint32_t host_cw;     /*  8: loaded before the call and after */
    uint32_t saved_esp;   /* 12: ESP before the arguments were pushed */
    uint32_t eflags;      /* 16: as the call left them */
    uint32_t returns_st0; /* 20: push result80 for the host */
    uint32_t result_eax;  /* 24: EAX for the host */
    uint32_t reserved;    /* 28 */
    uint8_t result80[16]; /* 32: the 80-bit result handed back */
    X87Save x87;          /* 48: the state the call left */
    /* C only from here. */
    CheckCallee *callee;
    uint32_t seh_head;     /* FS:[0] before the call */
    uint32_t trap_code;    /* a floating-point exception taken in the call, 0 = none */
    uint32_t trap_address; /* the x87 instruction that raised it */
};
static_assert(offsetof(CheckCallFrame, argc) == 4, "asm offset");
static_assert(offsetof(CheckCallFrame, host_cw) == 8, "asm offset");
static_assert(offsetof(CheckCallFrame, saved_esp) == 12, "asm offset");
static_assert(offsetof(CheckCallFrame, eflags) == 16, "asm offset");
static_assert(offsetof(CheckCallFrame, returns_st0) == 20, "asm offset");
static_assert(offsetof(CheckCallFrame, result_eax) == 24, "asm offset");
static_assert(offsetof(CheckCallFrame, result80) == 32, "asm offset");
static_assert(offsetof(CheckCallFrame, x87) == 48, "asm offset");

/* Registers as the call left them; words in this order (asm offsets). */
enum CheckScratchWord { SCRATCH_ESP, SCRATCH_EBX, SCRATCH_ESI, SCRATCH_EDI, SCRATCH_EBP, SCRATCH_EAX, SCRATCH_WORDS };

extern "C" {
extern uint32_t check_thunk_scratch[SCRATCH_WORDS];
extern CheckCallFrame *check_thunk_current;
/* The hooks: before finds the frame (and makes it current), after checks
** the call and fills result80 and result_eax. */
CheckCallFrame *check_thunk_before(CheckCallee *callee);
void check_thunk_after(CheckCallFrame *frame);
/* The common entry of every stub; EAX holds the CheckCallee. */
void check_thunk_enter(void);
}

#endif
