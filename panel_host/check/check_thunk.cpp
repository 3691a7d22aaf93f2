/* check_thunk.cpp: the stubs, the C hooks of the thunk, its checks and the
** timer that splits the host's services off the gauge's time. */
#include "base/call_timer.h"
#include "base/fault_report.h"
#include "base/host_text.h"
#include "check/check_thunk_frame.h"

#include <cstdio>
#include <cstring>

#include <windows.h>
#include <x86intrin.h>

/* Calls into the gauge nest (a callback inside update_elements inside the
** update routine); deeper than this is a runaway recursion through the
** host, which ends the worker. */
#define MAX_CALL_DEPTH  64
#define STUB_BYTES      10
#define STUB_AREA_BYTES 65536

static CheckCallFrame frames[MAX_CALL_DEPTH];
static int depth = 0;
static uint16_t host_cw = 0x027F;
static CheckCallSink *sink = nullptr;
static double budget_us = 1000.0;
static double tsc_per_us = 0;
static ULONGLONG innermost_since = 0;

void check_thunk_set_host_cw(uint16_t control_word)
{
    host_cw = control_word;
}
uint16_t check_thunk_host_cw(void)
{
    return host_cw;
}
void check_thunk_set_sink(CheckCallSink *s)
{
    sink = s;
}
void check_thunk_set_budget_us(double us)
{
    budget_us = us;
}
double check_thunk_budget_us(void)
{
    return budget_us;
}

const CheckCallee *check_thunk_innermost(int64_t *since)
{
    *since = (int64_t)innermost_since;
    return depth > 0 ? frames[depth - 1].callee : nullptr;
}

/* ---------------------------------------------------------------------
** Timer: every stretch between two changes of side goes to the entry on
** top; an entry the thunk pushed collects its call's own time.  The host
** marks its services (CallSide::host) and its own call sites into the
** gauge through call_timer; the latter only add empty entries.
*/
class CheckTimer final : public CallTimer {
public:
    void entered(CallSide) override { push(); }
    void left(CallSide) override { pop(); }

    void push()
    {
        settle();
        if (top_ < MAX_ENTRIES - 1)
            top_++;
        ticks_[top_] = 0;
    }
    uint64_t pop()
    {
        settle();
        uint64_t own = ticks_[top_];
        if (top_ > 0)
            top_--;
        return own;
    }

private:
    static constexpr int MAX_ENTRIES = 4 * MAX_CALL_DEPTH;
    void settle()
    {
        uint64_t now = __rdtsc();
        ticks_[top_] += now - last_;
        last_ = now;
    }
    uint64_t ticks_[MAX_ENTRIES] = {};
    int top_ = 0;
    uint64_t last_ = __rdtsc();
};

static CheckTimer timer;

void check_thunk_calibrate_clock(void)
{
    LARGE_INTEGER f, q0, q1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&q0);
    uint64_t t0 = __rdtsc();
    do
        QueryPerformanceCounter(&q1);
    while ((double)(q1.QuadPart - q0.QuadPart) < 0.02 * (double)f.QuadPart);
    uint64_t t1 = __rdtsc();
    double us = (double)(q1.QuadPart - q0.QuadPart) * 1e6 / (double)f.QuadPart;
    tsc_per_us = (double)(t1 - t0) / us;
}

/* ---------------------------------------------------------------------
** Stubs: `mov eax, callee` then `jmp check_thunk_enter`.
*/
CheckThunks::CheckThunks(uint32_t module_base) : module_base_(module_base)
{
    code_ = (uint8_t *)VirtualAlloc(nullptr, STUB_AREA_BYTES, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    call_timer = &timer;
}

CheckThunks::~CheckThunks()
{
    if (call_timer == &timer)
        call_timer = nullptr;
    VirtualFree(code_, 0, MEM_RELEASE);
}

bool CheckThunks::is_stub(uint32_t address) const
{
    uint32_t base = (uint32_t)(uintptr_t)code_;
    return address >= base && address < base + STUB_AREA_BYTES;
}

uint32_t CheckThunks::unwrapped(uint32_t address) const
{
    if (!is_stub(address))
        return address;
    size_t n = (address - (uint32_t)(uintptr_t)code_) / STUB_BYTES;
    return n < callees_.size() ? callees_[n]->target : address;
}

uint32_t CheckThunks::wrap(uint32_t target, CheckCallKind kind, const std::string &where, int element_index)
{
    if (!target || is_stub(target) || !code_)
        return target;
    for (size_t n = 0; n < callees_.size(); n++)
        if (callees_[n]->target == target && callees_[n]->kind == kind && callees_[n]->where == where)
            return (uint32_t)(uintptr_t)(code_ + n * STUB_BYTES);
    size_t n = callees_.size();
    if ((n + 1) * STUB_BYTES > STUB_AREA_BYTES)
        return target;
    auto callee = std::make_unique<CheckCallee>();
    callee->kind = kind;
    callee->target = target;
    callee->where = where;
    callee->element_index = element_index;
    callee->module_offset = target - module_base_;
    uint8_t *stub = code_ + n * STUB_BYTES;
    uint32_t callee_word = (uint32_t)(uintptr_t)callee.get();
    int32_t jump = (int32_t)((uintptr_t)&check_thunk_enter - (uintptr_t)(stub + STUB_BYTES));
    stub[0] = 0xB8;
    std::memcpy(stub + 1, &callee_word, 4);
    stub[5] = 0xE9;
    std::memcpy(stub + 6, &jump, 4);
    callees_.push_back(std::move(callee));
    return (uint32_t)(uintptr_t)stub;
}

/* ---------------------------------------------------------------------
** The hooks
*/
struct KindShape {
    uint32_t argc;
    uint32_t results; /* values the x87 stack must hold after the call */
};

static KindShape shape_of(CheckCallKind kind)
{
    switch (kind) {
    case CheckCallKind::Routine:
        return {0, 0};
    case CheckCallKind::RoutineArg:
        return {1, 0};
    case CheckCallKind::ValueCallback:
        return {1, 1};
    case CheckCallKind::StringCallback:
        return {2, 1};
    case CheckCallKind::MouseHandler:
        return {2, 0};
    }
    return {0, 0};
}

/* The head of the thread's chain of exception-handler frames. */
static uint32_t seh_head(void)
{
    uint32_t head;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

static void set_seh_head(uint32_t head)
{
    __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
}

CheckCallFrame *check_thunk_before(CheckCallee *callee)
{
    if (depth >= MAX_CALL_DEPTH) {
        report_host_stop("calls into the gauge nest deeper than", MAX_CALL_DEPTH);
        TerminateProcess(GetCurrentProcess(), GAUGE_FAULT_EXIT_CODE);
    }
    /* A call from the host gets the run's control word; one nested inside
    ** a service the gauge called gets the word in effect, which the
    ** gauge's own code set, and must leave it as it found it. */
    uint16_t entry_cw = host_cw;
    if (depth > 0)
        __asm__ volatile("fnstcw %0" : "=m"(entry_cw));
    CheckCallFrame *f = &frames[depth++];
    KindShape shape = shape_of(callee->kind);
    f->target = callee->target;
    f->argc = shape.argc;
    f->host_cw = entry_cw;
    f->returns_st0 = shape.results;
    f->callee = callee;
    f->seh_head = seh_head();
    f->trap_code = 0;
    f->trap_address = 0;
    check_thunk_current = f;
    innermost_since = GetTickCount64();
    timer.push();
    return f;
}

static void report(const CheckCallee &callee, const char *code, const std::string &detail)
{
    if (sink)
        sink->broken(callee, code, detail);
}

static void check_registers(const CheckCallFrame &f)
{
    int32_t off = (int32_t)(check_thunk_scratch[SCRATCH_ESP] - f.saved_esp);
    if (off != 0) {
        int popped = (int)f.argc * 4 + off;
        report(*f.callee, "stack-imbalance",
               "ESP is " + std::to_string(off) + " bytes off after the call: it popped " + std::to_string(popped) +
                   " bytes of arguments where __stdcall pops " + std::to_string(f.argc * 4));
    }
    static const struct {
        CheckScratchWord word;
        uint32_t sentinel;
        const char *name;
    } saved[] = {
        {SCRATCH_EBX, CHECK_SENTINEL_EBX, "EBX"},
        {SCRATCH_ESI, CHECK_SENTINEL_ESI, "ESI"},
        {SCRATCH_EDI, CHECK_SENTINEL_EDI, "EDI"},
        {SCRATCH_EBP, CHECK_SENTINEL_EBP, "EBP"},
    };
    std::string changed;
    for (const auto &r : saved)
        if (check_thunk_scratch[r.word] != r.sentinel)
            changed += std::string(changed.empty() ? "" : ", ") + r.name + " " + host_hex(r.sentinel) + " -> " +
                       host_hex(check_thunk_scratch[r.word]);
    if (!changed.empty())
        report(*f.callee, "callee-saved", "registers the caller keeps were changed: " + changed);
    if (f.eflags & 0x400)
        report(*f.callee, "direction-flag", "the direction flag is set after the call");
}

/* A frame the call left on the chain points into a stack that is gone:
** the next exception in the host walks into it.  Put back for the run. */
static void check_seh(const CheckCallFrame &f)
{
    uint32_t head = seh_head();
    if (head == f.seh_head)
        return;
    report(*f.callee, "exception-frame",
           "FS:[0] is " + host_hex(head) + " after the call, " + host_hex(f.seh_head) +
               " before it: the call left an exception-handler frame registered");
    set_seh_head(f.seh_head);
}

/* Non-empty registers by the tag word, and fills the host's result;
** false when the result is not one the host can take. */
static bool check_x87(CheckCallFrame &f)
{
    const X87Save &s = f.x87;
    static const uint8_t quiet_nan[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
    int used = 0;
    for (int r = 0; r < 8; r++)
        if (((s.tags >> (2 * r)) & 3) != 3)
            used++;
    std::memcpy(f.result80, used > 0 ? s.registers[0] : quiet_nan, 10);
    if (f.trap_code)
        return false; /* the trap changed the control word and the stack */
    if ((s.control & 0x0F3F) != (f.host_cw & 0x0F3F))
        report(*f.callee, "x87-control",
               "control word " + host_hex(s.control) + " after the call, it was called with " + host_hex(f.host_cw));
    /* An instruction whose exception is unmasked neither stores nor pops:
    ** with one pending, the stack says nothing of the gauge's code. */
    unsigned pending = s.status & ~f.host_cw & 0x3Fu;
    if (pending)
        report(*f.callee, "x87-exception",
               "exception flags " + host_hex(pending) + " left pending that the host's control word " +
                   host_hex(f.host_cw) + " unmasks");
    else if (used != (int)f.returns_st0)
        report(*f.callee, "x87-stack",
               std::to_string(used) + " values on the x87 register stack after the call, " +
                   (f.returns_st0 ? "exactly 1 (the result) belongs there" : "none belong there"));
    return !pending && used == (int)f.returns_st0;
}

/* ---------------------------------------------------------------------
** Traps: a floating-point exception the host's control word unmasks,
** taken inside a call into the gauge, is noted on the innermost frame and
** masked in the thread's x87 state, and the call goes on.  The pass with
** invalid operation unmasked so finds every place that would trap without
** ending the worker at the first.
*/
/* The floating-point exception codes, x87's own and Windows' two for
** several at once. */
static bool is_trap(DWORD code)
{
    return (code >= (DWORD)EXCEPTION_FLT_DENORMAL_OPERAND && code <= (DWORD)EXCEPTION_FLT_UNDERFLOW) ||
           code == 0xC00002B4u || code == 0xC00002B5u;
}

static LONG CALLBACK take_trap(EXCEPTION_POINTERS *p)
{
    DWORD code = p->ExceptionRecord->ExceptionCode;
    if (depth == 0 || !is_trap(code) || (host_cw & 0x3F) == 0x3F)
        return EXCEPTION_CONTINUE_SEARCH;
    CheckCallFrame &f = frames[depth - 1];
    CONTEXT *c = p->ContextRecord;
    if (!f.trap_code) {
        f.trap_code = code;
        f.trap_address = c->FloatSave.ErrorOffset ? c->FloatSave.ErrorOffset
                                                  : (uint32_t)(uintptr_t)p->ExceptionRecord->ExceptionAddress;
    }
    /* Masked from here on, the flags and the busy bits cleared; Windows
    ** reloads the x87 state from FloatSave, Wine from the FXSAVE area. */
    c->FloatSave.ControlWord |= 0x3F;
    c->FloatSave.StatusWord &= ~0x80FFu;
    uint16_t *fx = (uint16_t *)(void *)c->ExtendedRegisters;
    fx[0] |= 0x3F;
    fx[1] &= (uint16_t)~0x80FFu;
    return EXCEPTION_CONTINUE_EXECUTION;
}

void check_thunk_take_traps(void)
{
    static bool taken = false;
    if (!taken)
        AddVectoredExceptionHandler(1, take_trap);
    taken = true;
}

static void report_trap(const CheckCallFrame &f, uint32_t module_base)
{
    uint32_t at = f.trap_address;
    std::string place = at >= module_base && at - module_base < 0x10000000u
                            ? "module offset " + host_hex(at - module_base)
                            : "address " + host_hex(at);
    report(*f.callee, "x87-trap",
           std::string(fault_exception_name(f.trap_code)) + " (" + host_hex(f.trap_code) + ") at " + place +
               " under the host's control word " + host_hex(f.host_cw));
}

void check_thunk_after(CheckCallFrame *f)
{
    uint64_t own_ticks = timer.pop();
    depth--;
    check_thunk_current = depth > 0 ? &frames[depth - 1] : nullptr;
    innermost_since = GetTickCount64();
    f->result_eax = check_thunk_scratch[SCRATCH_EAX];
    CheckCallee &c = *f->callee;
    c.calls++;
    check_registers(*f);
    check_seh(*f);
    bool result_ok = check_x87(*f);
    if (f->trap_code)
        report_trap(*f, c.target - c.module_offset);
    double us = tsc_per_us > 0 ? (double)own_ticks / tsc_per_us : 0;
    if (us > c.slowest_us)
        c.slowest_us = us;
    if (us > budget_us)
        c.over_budget++;
    double result = 0;
    if (result_ok && f->returns_st0) {
        /* As the host stores it, with every exception masked: the
        ** register may hold a signalling NaN. */
        uint16_t saved = 0, masked = 0x027F;
        __asm__ volatile("fnstcw %1\n\t"
                         "fldcw %2\n\t"
                         "fldt %3\n\t"
                         "fstpl %0\n\t"
                         "fnclex\n\t"
                         "fldcw %1"
                         : "=m"(result), "+m"(saved)
                         : "m"(masked), "m"(*(const uint8_t(*)[10])f->result80));
    }
    if (sink)
        sink->returned(c, result_ok && f->returns_st0 ? &result : nullptr);
}
