#!/bin/sh
# x87_only.sh OBJDUMP FILE...: fails when the code of a FILE holds an
# instruction that a Pentium II lacks: anything on xmm/ymm/zmm registers,
# the SSE and SSE2 instructions that name no xmm register (MXCSR, fences,
# prefetches, non-temporal stores, the SSE integer forms on MMX
# registers), SSE3's fisttp, and the later integer extensions.  cmov,
# fcmov, fcomi and fucomi are P6 instructions and pass.
set -u
objdump=$1
shift
sse_mnemonics='ldmxcsr|stmxcsr|sfence|lfence|mfence|clflush|clflushopt|movnti|movntq|maskmovq|prefetchnta|prefetcht[012]|prefetchw|fisttp[lsq]*|pshufw|pavg[bw]|pextrw|pinsrw|pmaxsw|pmaxub|pminsw|pminub|pmovmskb|pmulhuw|psadbw|paddq|psubq|pmuludq|popcnt|lzcnt|tzcnt|movbe|crc32[bwlq]*|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|rdrand|rdseed|adcx|adox|endbr32'
status=0
for file in "$@"; do
    listing=$("$objdump" -d --no-show-raw-insn "$file") || { echo "x87_only: cannot disassemble $file"; exit 2; }
    # Instruction lines are "address:<tab>mnemonic operands".  The
    # linker keeps the (empty) constructor and destructor lists in .text;
    # they are data, so their bytes are left out.
    instructions=$(printf '%s\n' "$listing" | awk '
        /^[0-9a-f]+ <.*>:$/ { data = ($2 ~ /^<__(CTOR|DTOR)_LIST__>:$/) }
        /^ *[0-9a-f]+:	/ && !data')
    count=$(printf '%s\n' "$instructions" | grep -c .)
    if [ "$count" -lt 10 ]; then
        echo "x87_only: $file: only $count instructions disassembled; wrong file or objdump?"
        exit 2
    fi
    bad=$(printf '%s\n' "$instructions" | grep -E '%[xyz]mm[0-9]|%k[0-7]|	('"$sse_mnemonics"')( |$)')
    if [ -n "$bad" ]; then
        echo "x87_only: $file: instructions a Pentium II does not have:"
        printf '%s\n' "$bad" | head -n 20
        status=1
    else
        echo "x87_only: $file: $count instructions, x87 and P6 only"
    fi
done
exit $status
