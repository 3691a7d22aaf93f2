/* check_thunk.h: every call into the gauge through a checking thunk.
**
** The checker points each function pointer that the host calls (module
** and gauge routines, value and string callbacks, mouse handlers) at a
** small stub of its own; the stub enters check_thunk_enter (assembly, in
** check_thunk_asm.cpp), which calls the gauge's function with known
** values in EBX, ESI, EDI and EBP, an empty x87 stack under the host's
** control word and the direction flag clear, and looks after the return:
**
**   stack-imbalance  ESP is not where __stdcall leaves it
**   callee-saved     EBX, ESI, EDI or EBP changed
**   x87-control      the control word is not the host's
**   x87-stack        the register stack is not empty (a value or string
**                    callback: does not hold exactly its result)
**   x87-exception    an exception flag is pending that the host unmasks
**   direction-flag   DF is set
**   exception-frame  FS:[0], the head of the thread's exception-handler
**                    frames, is not what it was before the call
**   x87-trap         a floating-point exception trapped in the call (only
**                    where the host's control word unmasks one: the
**                    thunk then masks it and lets the call go on, and
**                    leaves the x87 checks of that call out)
**
** and it counts, per callee, the calls whose own time (the host's
** services split off) was over the budget, and the slowest (slow-call is
** decided from those counts when the session ends).  Each broken rule goes to the CheckCallSink with the callee; the thunk
** then puts things right for the host (its registers, ESP, an x87 state
** with the host's control word and, for a value callback, one result) so
** that the run carries on.  One thread calls into the gauge.
*/
#ifndef PANEL_HOST_CHECK_THUNK_H
#define PANEL_HOST_CHECK_THUNK_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/* What kind of function a callee is: how many argument words __stdcall
** pops and where its result comes back. */
enum class CheckCallKind {
    Routine,        /* no argument (module routines, query, update, ...) */
    RoutineArg,     /* one word (install, generate) */
    ValueCallback,  /* ModuleVar *: a double in ST(0) */
    StringCallback, /* a double, two words: a double in ST(0) */
    MouseHandler,   /* two words: a 32-bit result in EAX */
};

struct CheckCallee {
    CheckCallKind kind = CheckCallKind::Routine;
    uint32_t target = 0;        /* the gauge's function */
    std::string where;          /* "value callback of needle element 3" */
    int element_index = 0;      /* 1-based, 0 = none */
    uint32_t module_offset = 0; /* target - module base */
    /* Filled by the thunk. */
    uint64_t calls = 0;
    double slowest_us = 0;
    int over_budget = 0;
};

/* Told about each broken rule; detail says what was seen. */
class CheckCallSink {
public:
    virtual void broken(const CheckCallee &callee, const char *code, const std::string &detail) = 0;
    /* After every call (the callee's result checks, guard bytes, ...);
    ** result: what a value or string callback handed back as the host
    ** stores it, or null (no result, or its x87 state was broken). */
    virtual void returned(const CheckCallee &callee, const double *result) = 0;

protected:
    ~CheckCallSink() = default;
};

/* The stubs of one loaded module; each wraps one gauge function. */
class CheckThunks {
public:
    explicit CheckThunks(uint32_t module_base);
    ~CheckThunks();
    CheckThunks(const CheckThunks &) = delete;
    CheckThunks &operator=(const CheckThunks &) = delete;

    /* The stub for target (one per target and kind; a stub is never
    ** wrapped again), or target itself when it is null or a stub. */
    uint32_t wrap(uint32_t target, CheckCallKind kind, const std::string &where, int element_index = 0);
    bool is_stub(uint32_t address) const;
    /* The gauge function behind a stub, or address itself. */
    uint32_t unwrapped(uint32_t address) const;
    const std::vector<std::unique_ptr<CheckCallee>> &callees() const { return callees_; }

private:
    uint32_t module_base_;
    uint8_t *code_ = nullptr; /* executable page of stubs */
    std::vector<std::unique_ptr<CheckCallee>> callees_;
};

/* The x87 control word the thunk gives the gauge, and the sink; both
** hold for every call from now on. */
void check_thunk_set_host_cw(uint16_t control_word);
uint16_t check_thunk_host_cw(void);
void check_thunk_set_sink(CheckCallSink *sink);
void check_thunk_set_budget_us(double budget_us);
double check_thunk_budget_us(void);

/* The innermost call now running in the gauge and since when (QPC ticks),
** for the watchdog; null when none. */
const CheckCallee *check_thunk_innermost(int64_t *since);

/* Takes the floating-point exceptions that trap inside a call into the
** gauge while the host's control word unmasks them (x87-trap), so that an
** unmasked run goes on; once per process, before the first call. */
void check_thunk_take_traps(void);

/* Fast, per-call time: calibrates the time stamp counter once. */
void check_thunk_calibrate_clock(void);

#endif
