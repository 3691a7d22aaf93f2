/* check_x86_test.cpp: the instruction length decoder of panelhost check
** on a table of encodings: each row's length and the extension it needs,
** base for everything a Pentium II runs (x87, FCOMI, CMOV, MMX, FXSAVE,
** long NOPs) and the named extension for SSE to AVX-512. */
#include "check/check_pe_x86.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds byte sequences to x86_decode and compares the length and extension it returns with
// hand-written expectations. The rows of one table each become a parameterized test, in which a
// length of 0 stands for an instruction that could not be decoded from the bytes given. A separate
// test hands the decoder every shorter prefix of one long instruction, so that the size argument,
// and not the bytes that lie behind it, decides where reading ends.
struct DecodeCase {
    const char *what;
    std::vector<uint8_t> bytes;
    uint32_t length;
    // Compared only when length is not 0; in the cut-short rows the value just fills the field.
    X86Isa isa;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase; without it a failing row would be shown as a dump of the struct's raw bytes.
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.what;
}

// Several rows are near twins that differ in one decision. The 0x66 prefix shrinks the immediate
// of 0x81 from four bytes to two: 6 bytes without it, 5 with it. 0xF7 carries an immediate for
// test (ModRM 0x45, reg field 0) but none for neg (0xD8, reg field 3). In 32-bit code 0xC4, 0xC5
// and 0x62 are les, lds and bound unless the top two bits of the next byte are both set: C5 06 is
// lds, C5 F0 starts a VEX prefix.
const DecodeCase decode_cases[] = {
    /* what                        bytes                                          length isa */
    {"nop",                       {0x90},                               1, X86Isa::Base    },
    {"mov ebp, esp",              {0x89, 0xE5},                         2, X86Isa::Base    },
    {"mov eax, [esp+8]",          {0x8B, 0x44, 0x24, 0x08},             4, X86Isa::Base    },
    {"mov eax, [disp32]",         {0x8B, 0x05, 1, 2, 3, 4},             6, X86Isa::Base    },
    {"mov eax, [disp32] by SIB",  {0x8B, 0x04, 0x25, 1, 2, 3, 4},       7, X86Isa::Base    },
    {"mov eax, [bp+8] (addr16)",  {0x67, 0x8B, 0x46, 0x08},             4, X86Isa::Base    },
    {"sub esp, imm32",            {0x81, 0xEC, 0, 1, 0, 0},             6, X86Isa::Base    },
    {"sub sp, imm16",             {0x66, 0x81, 0xEC, 0, 1},             5, X86Isa::Base    },
    {"sub esp, imm8",             {0x83, 0xEC, 0x10},                   3, X86Isa::Base    },
    {"test dword [ebp+8], imm32", {0xF7, 0x45, 0x08, 1, 0, 0, 0},       7, X86Isa::Base    },
    {"neg eax",                   {0xF7, 0xD8},                         2, X86Isa::Base    },
    {"test byte [ebp+8], imm8",   {0xF6, 0x45, 0x08, 0x01},             4, X86Isa::Base    },
    {"mov eax, [moffs32]",        {0xA1, 1, 2, 3, 4},                   5, X86Isa::Base    },
    {"call rel32",                {0xE8, 0, 0, 0, 0},                   5, X86Isa::Base    },
    {"call far",                  {0x9A, 1, 2, 3, 4, 5, 6},             7, X86Isa::Base    },
    {"ret 8",                     {0xC2, 0x08, 0x00},                   3, X86Isa::Base    },
    {"enter",                     {0xC8, 0x10, 0x00, 0x00},             4, X86Isa::Base    },
    {"je rel32",                  {0x0F, 0x84, 0, 0, 0, 0},             6, X86Isa::Base    },
    {"fld qword [ebp+8]",         {0xDD, 0x45, 0x08},                   3, X86Isa::Base    },
    {"fcomi st, st(1)",           {0xDB, 0xF1},                         2, X86Isa::Base    },
    {"cmovne ebx, eax",           {0x0F, 0x45, 0xD8},                   3, X86Isa::Base    },
    {"paddb mm1, mm0",            {0x0F, 0xFC, 0xC8},                   3, X86Isa::Base    },
    {"emms",                      {0x0F, 0x77},                         2, X86Isa::Base    },
    {"nop dword [eax+eax]",       {0x0F, 0x1F, 0x44, 0x00, 0x00},       5, X86Isa::Base    },
    {"nop word [eax+eax]",        {0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00}, 6, X86Isa::Base    },
    {"fxsave [eax]",              {0x0F, 0xAE, 0x00},                   3, X86Isa::Base    },
    {"rdtsc",                     {0x0F, 0x31},                         2, X86Isa::Base    },
    {"les eax, [eax]",            {0xC4, 0x00},                         2, X86Isa::Base    },
    {"lds eax, [esi]",            {0xC5, 0x06},                         2, X86Isa::Base    },
    {"bound eax, [eax]",          {0x62, 0x00},                         2, X86Isa::Base    },
    {"movaps xmm1, xmm0",         {0x0F, 0x28, 0xC8},                   3, X86Isa::Sse     },
    {"addss xmm1, xmm0",          {0xF3, 0x0F, 0x58, 0xC8},             4, X86Isa::Sse     },
    {"stmxcsr [ebp-4]",           {0x0F, 0xAE, 0x5D, 0xFC},             4, X86Isa::Sse     },
    {"pshufw mm1, mm0, 0x1B",     {0x0F, 0x70, 0xC8, 0x1B},             4, X86Isa::Sse     },
    {"prefetchnta [eax]",         {0x0F, 0x18, 0x00},                   3, X86Isa::Sse     },
    {"movapd xmm1, xmm0",         {0x66, 0x0F, 0x28, 0xC8},             4, X86Isa::Sse2    },
    {"addsd xmm1, xmm0",          {0xF2, 0x0F, 0x58, 0xC8},             4, X86Isa::Sse2    },
    {"pxor xmm0, xmm0",           {0x66, 0x0F, 0xEF, 0xC0},             4, X86Isa::Sse2    },
    {"cvttsd2si eax, [esp+4]",    {0xF2, 0x0F, 0x2C, 0x44, 0x24, 0x04}, 6, X86Isa::Sse2    },
    {"mfence",                    {0x0F, 0xAE, 0xF0},                   3, X86Isa::Sse2    },
    {"paddq mm1, mm0",            {0x0F, 0xD4, 0xC8},                   3, X86Isa::Sse2    },
    {"movddup xmm1, xmm0",        {0xF2, 0x0F, 0x12, 0xC8},             4, X86Isa::Sse3    },
    {"pshufb xmm1, xmm0",         {0x66, 0x0F, 0x38, 0x00, 0xC8},       5, X86Isa::Ssse3   },
    {"palignr xmm1, xmm0, 4",     {0x66, 0x0F, 0x3A, 0x0F, 0xC8, 0x04}, 6, X86Isa::Ssse3   },
    {"roundsd xmm0, xmm1, 4",     {0x66, 0x0F, 0x3A, 0x0B, 0xC1, 0x04}, 6, X86Isa::Sse4    },
    {"popcnt eax, ecx",           {0xF3, 0x0F, 0xB8, 0xC1},             4, X86Isa::Later   },
    {"vaddps xmm2, xmm1, xmm0",   {0xC5, 0xF0, 0x58, 0xD0},             4, X86Isa::Avx     },
    {"vbroadcastss xmm0, [eax]",  {0xC4, 0xE2, 0x79, 0x18, 0x00},       5, X86Isa::Avx     },
    {"vzeroupper",                {0xC5, 0xF8, 0x77},                   3, X86Isa::Avx     },
    {"vpshufd xmm0, xmm1, 1",     {0xC5, 0xF9, 0x70, 0xC1, 0x01},       5, X86Isa::Avx     },
    {"vaddps zmm0, zmm0, zmm1",   {0x62, 0xF1, 0x7C, 0x48, 0x58, 0xC1}, 6, X86Isa::Avx512  },
    {"pfadd mm0, mm1",            {0x0F, 0x0F, 0xC1, 0x9E},             4, X86Isa::Amd3dnow},
    {"call cut short",            {0xE8, 0x00},                         0, X86Isa::Base    },
    {"ModRM cut short",           {0x8B},                               0, X86Isa::Base    },
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

// ValuesIn takes its rows from the array itself, so a row added to the table is run with no count
// to adjust.
INSTANTIATE_TEST_SUITE_P(Encodings, Decode, ::testing::ValuesIn(decode_cases));

TEST_P(Decode, GivesLengthAndExtension)
{
    const DecodeCase &c = GetParam();
    X86Instruction in = x86_decode(c.bytes.data(), c.bytes.size());
    // The exact vector size is passed above, so a row such as E8 00 ends inside its operand and
    // has to give 0.
    EXPECT_EQ(in.length, c.length) << c.what;
    if (c.length) {
        // The std::string on one side makes this a comparison of text, and a failure prints the
        // two extension names instead of bare enum values.
        EXPECT_EQ(x86_isa_name(in.isa), std::string(x86_isa_name(c.isa))) << c.what;
    }
}

/* The decoder reads no byte past the size it is given, however long the
** instruction would be. */
TEST(DecodeBounds, StopsAtTheEndOfItsBytes)
{
    /* add dword cs:[esp + disp32], imm32: 12 bytes */
    const uint8_t add[] = {0x2E, 0x81, 0x84, 0x24, 1, 2, 3, 4, 5, 6, 7, 8};
    // The 12 bytes are prefix, opcode, ModRM and SIB (one each), then a 4-byte displacement and a
    // 4-byte immediate. So n = 4 stops before the displacement and n = 8 before the immediate. The
    // rest of the instruction still lies in the array behind n: a decoder that ignored the size
    // would find it complete and answer 12 instead of 0.
    for (size_t n = 0; n < sizeof add; n++)
        EXPECT_EQ(x86_decode(add, n).length, 0u) << n << " bytes";
    // The full size must decode, which shows that the zeros above come from the cuts and not from
    // an encoding the decoder does not know.
    EXPECT_EQ(x86_decode(add, sizeof add).length, sizeof add);
}

} // namespace
