/* check_pe_x86.cpp: the instruction length decoder and its tables. */
#include "check/check_pe_x86.h"

/* ---------------------------------------------------------------------
** One-byte opcodes, one form letter each:
**   n none         m ModRM          b imm8 (or rel8)   w imm16
**   v imm16/32 by operand size      M ModRM + imm8     V ModRM + imm16/32
**   a moffs by address size         f far pointer      e ENTER (imm16 + imm8)
**   g F6 group (imm8 on /0 /1)      G F7 group (imm16/32 on /0 /1)
**   p prefix       x 0F escape      X C4: VEX3 or LES  Y C5: VEX2 or LDS
**   E 62: EVEX or BOUND
*/
static const char one_byte_forms[257] =
    /* 0123456789ABCDEF */
    "mmmmbvnnmmmmbvnx"  /* 0x */
    "mmmmbvnnmmmmbvnn"  /* 1x */
    "mmmmbvpnmmmmbvpn"  /* 2x */
    "mmmmbvpnmmmmbvpn"  /* 3x */
    "nnnnnnnnnnnnnnnn"  /* 4x */
    "nnnnnnnnnnnnnnnn"  /* 5x */
    "nnEmppppvVbMnnnn"  /* 6x */
    "bbbbbbbbbbbbbbbb"  /* 7x */
    "MVMMmmmmmmmmmmmm"  /* 8x */
    "nnnnnnnnnnfnnnnn"  /* 9x */
    "aaaannnnbvnnnnnn"  /* Ax */
    "bbbbbbbbvvvvvvvv"  /* Bx */
    "MMwnXYMVenwnnbnn"  /* Cx */
    "mmmmbbnnmmmmmmmm"  /* Dx */
    "bbbbbbbbvvfbnnnn"  /* Ex */
    "pnppnngGnnnnnnmm"; /* Fx */

/* ---------------------------------------------------------------------
** Two-byte opcodes 0F xx, by range: form (n none, m ModRM, M ModRM +
** imm8, j rel16/32, 3 a three-byte map), then the extension needed with
** no mandatory prefix, with 66, with F3 and with F2.  A prefix that makes
** no valid form is given the row's extension: either way a Pentium II
** faults on it.  Rows not listed are base.
*/
#define B  X86Isa::Base
#define S1 X86Isa::Sse
#define S2 X86Isa::Sse2
#define S3 X86Isa::Sse3
#define NW X86Isa::Later
#define N3 X86Isa::Amd3dnow
struct TwoByteRow {
    uint8_t first, last;
    char form;
    X86Isa plain, p66, pf3, pf2;
    const char *name;
};
// clang-format off
static const TwoByteRow two_byte_rows[] = {
    /* first last form plain p66 pf3 pf2  name */
    {0x00, 0x03, 'm', B,  B,  B,  B,  "system"},
    {0x05, 0x05, 'n', NW, NW, NW, NW, "syscall"},
    {0x07, 0x07, 'n', NW, NW, NW, NW, "sysret"},
    {0x0D, 0x0D, 'm', N3, N3, N3, N3, "prefetch/prefetchw"},
    {0x0E, 0x0E, 'n', N3, N3, N3, N3, "femms"},
    {0x0F, 0x0F, 'M', N3, N3, N3, N3, "3DNow! arithmetic"},
    {0x10, 0x11, 'm', S1, S2, S1, S2, "movups/movupd/movss/movsd"},
    {0x12, 0x13, 'm', S1, S2, S3, S3, "movlps/movlpd/movsldup/movddup"},
    {0x14, 0x15, 'm', S1, S2, S1, S2, "unpcklps/unpckhps"},
    {0x16, 0x17, 'm', S1, S2, S3, S1, "movhps/movhpd/movshdup"},
    {0x18, 0x18, 'm', S1, S1, S1, S1, "prefetch"},
    {0x19, 0x1F, 'm', B,  B,  B,  B,  "hint nop"},
    {0x20, 0x23, 'm', B,  B,  B,  B,  "mov control/debug register"},
    {0x28, 0x29, 'm', S1, S2, S1, S2, "movaps/movapd"},
    {0x2A, 0x2A, 'm', S1, S2, S1, S2, "cvtpi2ps/cvtsi2ss/cvtsi2sd"},
    {0x2B, 0x2B, 'm', S1, S2, S1, S2, "movntps/movntpd"},
    {0x2C, 0x2D, 'm', S1, S2, S1, S2, "cvt(t)ps2pi/cvt(t)ss2si/cvt(t)sd2si"},
    {0x2E, 0x2F, 'm', S1, S2, S1, S2, "ucomiss/comiss/ucomisd/comisd"},
    {0x30, 0x36, 'n', B,  B,  B,  B,  "wrmsr/rdtsc/rdmsr/rdpmc/sysenter/sysexit"},
    {0x37, 0x37, 'n', NW, NW, NW, NW, "getsec"},
    {0x38, 0x38, '3', B,  B,  B,  B,  ""},
    {0x3A, 0x3A, '3', B,  B,  B,  B,  ""},
    {0x40, 0x4F, 'm', B,  B,  B,  B,  "cmov"},
    {0x50, 0x50, 'm', S1, S2, S1, S2, "movmskps/movmskpd"},
    {0x51, 0x51, 'm', S1, S2, S1, S2, "sqrtps/sqrtpd/sqrtss/sqrtsd"},
    {0x52, 0x53, 'm', S1, S1, S1, S1, "rsqrtps/rcpps/rsqrtss/rcpss"},
    {0x54, 0x57, 'm', S1, S2, S1, S2, "andps/andnps/orps/xorps (pd)"},
    {0x58, 0x59, 'm', S1, S2, S1, S2, "add/mul ps pd ss sd"},
    {0x5A, 0x5B, 'm', S2, S2, S2, S2, "cvtps2pd/cvtdq2ps/cvtps2dq"},
    {0x5C, 0x5F, 'm', S1, S2, S1, S2, "sub/min/div/max ps pd ss sd"},
    {0x60, 0x6B, 'm', B,  S2, S2, S2, "MMX unpack/pack/compare"},
    {0x6C, 0x6D, 'm', S2, S2, S2, S2, "punpcklqdq/punpckhqdq"},
    {0x6E, 0x6F, 'm', B,  S2, S2, S2, "movd/movq/movdqa/movdqu"},
    {0x70, 0x70, 'M', S1, S2, S2, S2, "pshufw/pshufd/pshufhw/pshuflw"},
    {0x71, 0x73, 'M', B,  S2, S2, S2, "MMX shift by immediate"},
    {0x74, 0x76, 'm', B,  S2, S2, S2, "pcmpeq"},
    {0x78, 0x79, 'm', NW, NW, NW, NW, "vmread/vmwrite/extrq/insertq"},
    {0x7C, 0x7D, 'm', S3, S3, S3, S3, "haddpd/haddps/hsubpd/hsubps"},
    {0x7E, 0x7F, 'm', B,  S2, S2, S2, "movd/movq/movdqa/movdqu"},
    {0x80, 0x8F, 'j', B,  B,  B,  B,  "jcc"},
    {0x90, 0x9F, 'm', B,  B,  B,  B,  "setcc"},
    {0xA3, 0xA3, 'm', B,  B,  B,  B,  "bt"},
    {0xA4, 0xA4, 'M', B,  B,  B,  B,  "shld"},
    {0xA5, 0xA5, 'm', B,  B,  B,  B,  "shld"},
    {0xAB, 0xAB, 'm', B,  B,  B,  B,  "bts"},
    {0xAC, 0xAC, 'M', B,  B,  B,  B,  "shrd"},
    {0xAD, 0xAD, 'm', B,  B,  B,  B,  "shrd"},
    {0xAE, 0xAE, 'm', B,  B,  B,  B,  "group 15"},
    {0xAF, 0xB7, 'm', B,  B,  B,  B,  "imul/cmpxchg/lss/btr/lfs/lgs/movzx"},
    {0xB8, 0xB8, 'm', NW, NW, NW, NW, "popcnt"},
    {0xB9, 0xB9, 'm', B,  B,  B,  B,  "ud1"},
    {0xBA, 0xBA, 'M', B,  B,  B,  B,  "bt group"},
    {0xBB, 0xBB, 'm', B,  B,  B,  B,  "btc"},
    {0xBC, 0xBD, 'm', B,  B,  NW, B,  "bsf/bsr/tzcnt/lzcnt"},
    {0xBE, 0xC1, 'm', B,  B,  B,  B,  "movsx/xadd"},
    {0xC2, 0xC2, 'M', S1, S2, S1, S2, "cmpps/cmppd/cmpss/cmpsd"},
    {0xC3, 0xC3, 'm', S2, S2, S2, S2, "movnti"},
    {0xC4, 0xC5, 'M', S1, S2, S2, S2, "pinsrw/pextrw"},
    {0xC6, 0xC6, 'M', S1, S2, S1, S2, "shufps/shufpd"},
    {0xC7, 0xC7, 'm', B,  B,  B,  B,  "cmpxchg8b"},
    {0xD0, 0xD0, 'm', S3, S3, S3, S3, "addsubpd/addsubps"},
    {0xD1, 0xD3, 'm', B,  S2, S2, S2, "psrl"},
    {0xD4, 0xD4, 'm', S2, S2, S2, S2, "paddq"},
    {0xD5, 0xD5, 'm', B,  S2, S2, S2, "pmullw"},
    {0xD6, 0xD6, 'm', S2, S2, S2, S2, "movq/movq2dq/movdq2q"},
    {0xD7, 0xD7, 'm', S1, S2, S2, S2, "pmovmskb"},
    {0xD8, 0xD9, 'm', B,  S2, S2, S2, "psubus"},
    {0xDA, 0xDA, 'm', S1, S2, S2, S2, "pminub"},
    {0xDB, 0xDD, 'm', B,  S2, S2, S2, "pand/paddus"},
    {0xDE, 0xDE, 'm', S1, S2, S2, S2, "pmaxub"},
    {0xDF, 0xDF, 'm', B,  S2, S2, S2, "pandn"},
    {0xE0, 0xE0, 'm', S1, S2, S2, S2, "pavgb"},
    {0xE1, 0xE2, 'm', B,  S2, S2, S2, "psra"},
    {0xE3, 0xE4, 'm', S1, S2, S2, S2, "pavgw/pmulhuw"},
    {0xE5, 0xE5, 'm', B,  S2, S2, S2, "pmulhw"},
    {0xE6, 0xE6, 'm', S2, S2, S2, S2, "cvttpd2dq/cvtdq2pd/cvtpd2dq"},
    {0xE7, 0xE7, 'm', S1, S2, S2, S2, "movntq/movntdq"},
    {0xE8, 0xE9, 'm', B,  S2, S2, S2, "psubs"},
    {0xEA, 0xEA, 'm', S1, S2, S2, S2, "pminsw"},
    {0xEB, 0xED, 'm', B,  S2, S2, S2, "por/padds"},
    {0xEE, 0xEE, 'm', S1, S2, S2, S2, "pmaxsw"},
    {0xEF, 0xEF, 'm', B,  S2, S2, S2, "pxor"},
    {0xF0, 0xF0, 'm', S3, S3, S3, S3, "lddqu"},
    {0xF1, 0xF3, 'm', B,  S2, S2, S2, "psll"},
    {0xF4, 0xF4, 'm', S2, S2, S2, S2, "pmuludq"},
    {0xF5, 0xF5, 'm', B,  S2, S2, S2, "pmaddwd"},
    {0xF6, 0xF7, 'm', S1, S2, S2, S2, "psadbw/maskmovq/maskmovdqu"},
    {0xF8, 0xFA, 'm', B,  S2, S2, S2, "psub"},
    {0xFB, 0xFB, 'm', S2, S2, S2, S2, "psubq"},
    {0xFC, 0xFE, 'm', B,  S2, S2, S2, "padd"},
    {0xFF, 0xFF, 'm', B,  B,  B,  B,  "ud0"},
};
// clang-format on
#undef B
#undef S1
#undef S2
#undef S3
#undef NW
#undef N3

/* The 0F opcodes with no ModRM not in a row: push/pop fs gs, cpuid, rsm,
** bswap, emms, clts, invd, wbinvd, ud2 (all base). */

static const TwoByteRow *two_byte_row(uint8_t opcode)
{
    for (const TwoByteRow &row : two_byte_rows)
        if (opcode >= row.first && opcode <= row.last)
            return &row;
    return nullptr;
}

/* ---------------------------------------------------------------------
** Decoding
*/
namespace {

struct Cursor {
    const uint8_t *code;
    size_t size, at = 0;
    bool operand16 = false, address16 = false;
    bool ok() const { return at <= size; }
    bool has(size_t n) const { return at + n <= size; }
    uint8_t peek(size_t ahead = 0) const { return has(ahead + 1) ? code[at + ahead] : 0; }
};

} // namespace

/* Steps over a ModRM byte and what it implies (SIB, displacement);
** returns the ModRM byte. */
static uint8_t skip_modrm(Cursor &c)
{
    uint8_t modrm = c.peek();
    c.at++;
    unsigned mod = modrm >> 6, rm = modrm & 7;
    if (mod == 3)
        return modrm;
    if (c.address16) {
        c.at += mod == 1 ? 1 : mod == 2 || (mod == 0 && rm == 6) ? 2 : 0;
        return modrm;
    }
    if (rm == 4) {
        uint8_t sib = c.peek();
        c.at++;
        if (mod == 0 && (sib & 7) == 5)
            c.at += 4;
    }
    c.at += mod == 1 ? 1 : mod == 2 || (mod == 0 && rm == 5) ? 4 : 0;
    return modrm;
}

/* The one-byte forms after the opcode. */
static void skip_one_byte_form(Cursor &c, char form)
{
    size_t immediate = c.operand16 ? 2 : 4;
    switch (form) {
    case 'm':
        skip_modrm(c);
        break;
    case 'b':
        c.at += 1;
        break;
    case 'w':
        c.at += 2;
        break;
    case 'v':
        c.at += immediate;
        break;
    case 'M':
        skip_modrm(c);
        c.at += 1;
        break;
    case 'V':
        skip_modrm(c);
        c.at += immediate;
        break;
    case 'a':
        c.at += c.address16 ? 2 : 4;
        break;
    case 'f':
        c.at += immediate + 2;
        break;
    case 'e':
        c.at += 3;
        break;
    case 'g':
    case 'G': {
        uint8_t reg = (uint8_t)((skip_modrm(c) >> 3) & 7);
        if (reg < 2)
            c.at += form == 'g' ? 1 : immediate;
        break;
    }
    default:
        break;
    }
}

/* 0F opcodes followed by an imm8 in the VEX and EVEX maps too. */
static bool map1_has_imm8(uint8_t opcode)
{
    return (opcode >= 0x70 && opcode <= 0x73) || opcode == 0xC2 || (opcode >= 0xC4 && opcode <= 0xC6);
}

/* VEX (prefix_bytes 2 or 3 in all, C4/C5 included) or EVEX (4): the map,
** opcode, ModRM and imm8 after the prefix. */
static void decode_vector(Cursor &c, X86Instruction &out, unsigned prefix_bytes, uint8_t map)
{
    c.at += prefix_bytes;
    out.map = map;
    out.opcode = c.peek();
    c.at++;
    bool no_modrm = map == 1 && out.opcode == 0x77 && prefix_bytes < 4; /* vzeroupper/vzeroall */
    if (!no_modrm)
        skip_modrm(c);
    if (map == 3 || (map == 1 && map1_has_imm8(out.opcode)))
        c.at += 1;
    out.isa = prefix_bytes == 4 ? X86Isa::Avx512 : X86Isa::Avx;
    out.name = prefix_bytes == 4 ? "EVEX-encoded" : "VEX-encoded";
}

/* 0F 38 and 0F 3A: SSSE3 for the first opcodes, MOVBE and CRC32 later,
** the rest SSE4. */
static void decode_three_byte(Cursor &c, X86Instruction &out, uint8_t mandatory)
{
    bool is_3a = c.peek() == 0x3A;
    c.at++;
    out.map = is_3a ? 3 : 2;
    out.opcode = c.peek();
    c.at++;
    skip_modrm(c);
    if (is_3a)
        c.at += 1;
    uint8_t op = out.opcode;
    if (is_3a ? op == 0x0F : (op <= 0x0B || (op >= 0x1C && op <= 0x1E))) {
        out.isa = X86Isa::Ssse3;
        out.name = is_3a ? "palignr" : "pshufb/phadd/pmaddubsw/pabs";
    } else if (!is_3a && (op == 0xF0 || op == 0xF1)) {
        out.isa = X86Isa::Later;
        out.name = mandatory == 0xF2 ? "crc32" : "movbe";
    } else {
        out.isa = X86Isa::Sse4;
        out.name = is_3a ? "SSE4 with immediate" : "SSE4";
    }
}

/* Group 15 (0F AE) and group 9 (0F C7) by their ModRM reg field. */
static void classify_group(X86Instruction &out, uint8_t modrm)
{
    unsigned reg = (modrm >> 3) & 7;
    bool registers = (modrm >> 6) == 3;
    static const char *const group15[8] = {"fxsave", "fxrstor",       "ldmxcsr",         "stmxcsr",
                                           "xsave",  "lfence/xrstor", "mfence/xsaveopt", "sfence/clflush"};
    if (out.opcode == 0xAE) {
        out.name = group15[reg];
        out.isa = reg < 2    ? X86Isa::Base
                  : reg < 4  ? X86Isa::Sse
                  : reg == 4 ? X86Isa::Later
                  : reg == 7 ? (registers ? X86Isa::Sse : X86Isa::Sse2)
                             : (registers ? X86Isa::Sse2 : X86Isa::Later);
    } else if (out.opcode == 0xC7 && registers && reg >= 6) {
        out.isa = X86Isa::Later;
        out.name = reg == 6 ? "rdrand" : "rdseed";
    }
}

static void decode_two_byte(Cursor &c, X86Instruction &out, uint8_t mandatory)
{
    uint8_t op = c.peek();
    if (op == 0x38 || op == 0x3A) {
        decode_three_byte(c, out, mandatory);
        return;
    }
    c.at++;
    out.map = 1;
    out.opcode = op;
    const TwoByteRow *row = two_byte_row(op);
    if (!row)
        return; /* no ModRM, base */
    out.name = row->name;
    out.isa = mandatory == 0xF2 ? row->pf2 : mandatory == 0xF3 ? row->pf3 : mandatory == 0x66 ? row->p66 : row->plain;
    if (row->form == 'j') {
        c.at += c.operand16 ? 2 : 4;
        return;
    }
    if (row->form == 'n')
        return;
    uint8_t modrm = skip_modrm(c);
    if (row->form == 'M')
        c.at += 1;
    classify_group(out, modrm);
}

X86Instruction x86_decode(const uint8_t *code, size_t size)
{
    Cursor c{code, size};
    X86Instruction out;
    uint8_t mandatory = 0; /* the last of 66/F2/F3; F2 and F3 win over 66 */
    for (int prefixes = 0; c.has(1) && one_byte_forms[c.peek()] == 'p' && prefixes < 14; prefixes++) {
        uint8_t p = c.peek();
        c.operand16 = c.operand16 || p == 0x66;
        c.address16 = c.address16 || p == 0x67;
        if (p == 0xF2 || p == 0xF3 || (p == 0x66 && mandatory == 0))
            mandatory = p;
        c.at++;
    }
    if (!c.has(1))
        return X86Instruction{};
    uint8_t op = c.peek();
    char form = one_byte_forms[op];
    /* In 32-bit mode C4, C5 and 62 are VEX/EVEX only when the next byte
    ** would be a register ModRM (mod == 11), which LES, LDS and BOUND
    ** cannot take. */
    bool vector = (form == 'X' || form == 'Y' || form == 'E') && (c.peek(1) & 0xC0) == 0xC0;
    if (vector && form == 'Y')
        decode_vector(c, out, 2, 1);
    else if (vector && form == 'X')
        decode_vector(c, out, 3, (uint8_t)(c.peek(1) & 0x1F));
    else if (vector)
        decode_vector(c, out, 4, (uint8_t)(c.peek(1) & 0x03));
    else if (form == 'x') {
        c.at++;
        decode_two_byte(c, out, mandatory);
    } else {
        c.at++;
        out.opcode = op;
        skip_one_byte_form(c, form == 'X' || form == 'Y' || form == 'E' ? 'm' : form);
    }
    if (out.isa != X86Isa::Base && out.map != 0 && !vector)
        out.mandatory_prefix = mandatory;
    if (!c.ok() || c.at > 15)
        return X86Instruction{};
    out.length = (uint32_t)c.at;
    return out;
}

/* Keep in the order of X86Isa. */
static const char *const isa_names[] = {"base", "SSE", "SSE2",    "SSE3",   "SSSE3",
                                        "SSE4", "AVX", "AVX-512", "3DNow!", "a later extension"};

const char *x86_isa_name(X86Isa isa)
{
    return isa_names[(unsigned)isa];
}
