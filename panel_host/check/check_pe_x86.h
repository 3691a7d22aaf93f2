/* check_pe_x86.h: a small x86-32 instruction length decoder that also
** says which processor generation an instruction needs, for finding
** instructions a Pentium II lacks in a module's code.
**
** Everything the Pentium II runs counts as base: the 386 to P6 integer
** set, x87 (with FCOMI and FCMOV), CMOV, MMX, SYSENTER, FXSAVE.  Anything
** later is named by its extension: SSE, SSE2, SSE3, SSSE3, SSE4, AVX
** (VEX in 32-bit mode, where C4/C5 with ModRM.mod == 11 cannot be LES/LDS),
** AVX-512 (EVEX, likewise after 62), 3DNow!, and later single additions
** (POPCNT, MOVBE, LZCNT, SYSCALL, ...).  Decoding is table-driven: one
** form letter per one-byte opcode, and rows of 0F opcode ranges.
*/
#ifndef PANEL_HOST_CHECK_PE_X86_H
#define PANEL_HOST_CHECK_PE_X86_H

#include <cstddef>
#include <cstdint>

/* Keep in the order of x86_isa_name's table. */
enum class X86Isa : uint8_t { Base, Sse, Sse2, Sse3, Ssse3, Sse4, Avx, Avx512, Amd3dnow, Later };

struct X86Instruction {
    uint32_t length = 0; /* 0: the bytes end inside it */
    X86Isa isa = X86Isa::Base;
    uint8_t mandatory_prefix = 0; /* 66, F2 or F3 as it selects an SSE form; else 0 */
    uint8_t map = 0;              /* 0 one-byte, 1 0F, 2 0F 38, 3 0F 3A */
    uint8_t opcode = 0;
    const char *name = ""; /* the instruction or its family, for what is not base */
};

/* Decodes the instruction at code[0 .. size). */
X86Instruction x86_decode(const uint8_t *code, size_t size);

/* "SSE2", "AVX", ...; "base" for X86Isa::Base. */
const char *x86_isa_name(X86Isa isa);

#endif
