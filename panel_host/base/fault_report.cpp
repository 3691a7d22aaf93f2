/* fault_report.cpp: the stack of calls into the gauge and the filter that
** reports a fault in one of them. */
#include "base/fault_report.h"
#include "base/gauge_call.h"
#include "base/host_error.h"
#include "element_kinds.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* Deeper nesting than this is counted but not kept; the gauges nest four
** deep at most (routine, service, callback, service). */
#define MAX_FAULT_FRAMES 16

#define FAULT_REPORT_BUFFER 4096

/* frames[k] is the frame at depth k: a copy in copies[k], or a frame that
** outlives its scope. */
static const FaultFrame *frames[MAX_FAULT_FRAMES];
static FaultFrame copies[MAX_FAULT_FRAMES];
static int depth = 0;
static void (*fault_note)(char *out, size_t size) = nullptr;
static void (*fault_cleanup)(void) = nullptr;

FaultScope::FaultScope(const FaultFrame &frame)
{
    if (depth < MAX_FAULT_FRAMES) {
        copies[depth] = frame;
        frames[depth] = &copies[depth];
    }
    depth++;
}

FaultScope::FaultScope(const FaultFrame *kept)
{
    if (depth < MAX_FAULT_FRAMES)
        frames[depth] = kept;
    depth++;
}

FaultScope::~FaultScope()
{
    depth--;
}

int fault_frame_depth(void)
{
    return depth;
}

const FaultFrame *fault_frame(int at)
{
    return at >= 0 && at < depth && at < MAX_FAULT_FRAMES ? frames[at] : nullptr;
}

void set_fault_note(void (*note)(char *out, size_t size))
{
    fault_note = note;
}

void set_fault_cleanup(void (*cleanup)(void))
{
    fault_cleanup = cleanup;
}

/* ---------------------------------------------------------------------
** Exception codes
*/
struct ExceptionRow {
    DWORD code;
    const char *name;
};

static const ExceptionRow exception_names[] = {
    /* code                              name */
    {EXCEPTION_ACCESS_VIOLATION,      "access violation"                                                 },
    {EXCEPTION_ILLEGAL_INSTRUCTION,   "illegal instruction"                                              },
    {EXCEPTION_PRIV_INSTRUCTION,      "privileged instruction"                                           },
    {EXCEPTION_INT_DIVIDE_BY_ZERO,    "integer divide by zero"                                           },
    {EXCEPTION_INT_OVERFLOW,          "integer overflow"                                                 },
    {EXCEPTION_STACK_OVERFLOW,        "stack overflow"                                                   },
    {EXCEPTION_DATATYPE_MISALIGNMENT, "datatype misalignment"                                            },
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"                                            },
    {EXCEPTION_IN_PAGE_ERROR,         "in-page error"                                                    },
    {EXCEPTION_GUARD_PAGE,            "guard page"                                                       },
    {EXCEPTION_BREAKPOINT,            "breakpoint"                                                       },
    {EXCEPTION_SINGLE_STEP,           "single step"                                                      },
    {EXCEPTION_FLT_DIVIDE_BY_ZERO,    "floating-point divide by zero"                                    },
    {EXCEPTION_FLT_INVALID_OPERATION, "floating-point invalid operation"                                 },
    {EXCEPTION_FLT_OVERFLOW,          "floating-point overflow"                                          },
    {EXCEPTION_FLT_UNDERFLOW,         "floating-point underflow"                                         },
    {EXCEPTION_FLT_INEXACT_RESULT,    "floating-point inexact result"                                    },
    {EXCEPTION_FLT_DENORMAL_OPERAND,  "floating-point denormal operand"                                  },
    {EXCEPTION_FLT_STACK_CHECK,       "floating-point stack check"                                       },
    {0xC00002B4,                      "multiple floating-point faults"                                   },
    {0xC00002B5,                      "multiple floating-point traps"                                    },
    {0xC0000409,                      "stack buffer overrun"                                             },
    {0x80000100,                      "call of an import the system does not have (Wine's stub)"         },
    {GAUGE_STACK_LOST,                "return past the call's own frame (it popped more than was pushed)"},
};

const char *fault_exception_name(DWORD code)
{
    for (const ExceptionRow &row : exception_names)
        if (row.code == code)
            return row.name;
    return nullptr;
}

static const char *exception_name(DWORD code)
{
    const char *name = fault_exception_name(code);
    return name ? name : "exception";
}

/* ---------------------------------------------------------------------
** Report
*/

/* Appends to a fixed buffer, cutting what does not fit. */
struct ReportText {
    char *out;
    size_t size;
    size_t used = 0;

    void add(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (used + 1 >= size)
            return;
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(out + used, size - used, format, args);
        va_end(args);
        if (n > 0)
            used = used + (size_t)n < size ? used + (size_t)n : size - 1;
    }
};

/* "qorvand.gau+0x12A4", or "in no loaded module" for an address outside
** them all (the first page too: asked about address 0 the system answers
** with the program's own module). */
static void add_module_offset(ReportText &text, const void *address)
{
    HMODULE module = nullptr;
    char path[MAX_PATH] = "";
    if ((uintptr_t)address < 0x10000 ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)address, &module) ||
        !GetModuleFileNameA(module, path, sizeof path)) {
        text.add("in no loaded module");
        return;
    }
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    text.add("%s+0x%lX", name, (unsigned long)((uintptr_t)address - (uintptr_t)module));
}

static void add_frame(ReportText &text, const FaultFrame &f)
{
    switch (f.kind) {
    case FaultFrameKind::Routine:
        text.add("  in the %s", f.what);
        if (f.number)
            text.add(" (update %d)", f.number);
        break;
    case FaultFrameKind::Service:
        text.add("  in the host service %s", f.what);
        break;
    case FaultFrameKind::Callback: {
        const ElementKindInfo *kind = element_kind_info(f.element_kind);
        text.add("  in the %s of ", f.what);
        if (kind)
            text.add("%s element %d", kind->name, f.element_index);
        else
            text.add("kind %u element %d", (unsigned)f.element_kind, f.element_index);
        if (f.element_name && *f.element_name)
            text.add(" (%s)", f.element_name);
        break;
    }
    case FaultFrameKind::Handler:
        text.add("  in the mouse handler of click area %d (%ld,%ld %ldx%ld)", f.area_row, (long)f.box[0],
                 (long)f.box[1], (long)f.box[2], (long)f.box[3]);
        break;
    }
    text.add("\n");
}

static const char *(*import_namer)(uintptr_t slot) = nullptr;

void set_fault_import_namer(const char *(*namer)(uintptr_t slot))
{
    import_namer = namer;
}

/* The module holding address, or null. */
static HMODULE module_at(uintptr_t address)
{
    HMODULE module = nullptr;
    if (address < 0x10000 ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)address, &module))
        return nullptr;
    return module;
}

/* Copies bytes from address; false when they cannot be read. */
static bool peek(uintptr_t address, void *out, size_t bytes)
{
    SIZE_T got = 0;
    return ReadProcessMemory(GetCurrentProcess(), (const void *)address, out, bytes, &got) && got == bytes;
}

/* A jump to the first page is a call through a null pointer: says whose
** (the host calling a routine, callback or handler the gauge's records
** give as null, or the gauge's own code, through its import table or a
** pointer of its own), from the return address the call left. */
static void add_null_call(ReportText &text, uintptr_t caller)
{
    const FaultFrame *inner = depth > 0 && depth <= MAX_FAULT_FRAMES ? frames[depth - 1] : nullptr;
    HMODULE from = module_at(caller);
    if (!from || from == GetModuleHandleA(nullptr)) {
        const char *what = inner && inner->kind != FaultFrameKind::Service ? inner->what : "routine";
        text.add("  the host called the gauge's %s, whose pointer in the gauge's records is null\n",
                 what ? what : "routine");
        return;
    }
    text.add("  the gauge called address 0 from ");
    add_module_offset(text, (const void *)caller);
    uint8_t call[6];
    uint32_t slot = 0;
    if (peek(caller - 6, call, sizeof call) && call[0] == 0xFF && call[1] == 0x15) {
        std::memcpy(&slot, call + 2, 4);
        const char *name = import_namer ? import_namer(slot) : nullptr;
        if (name)
            text.add(": its import %s was left unresolved (null)\n", name);
        else
            text.add(": through a null slot of its import table or of its own data\n");
        return;
    }
    text.add(": a null function pointer of its own\n");
}

void format_fault_report(const EXCEPTION_RECORD &e, char *out, size_t size, uintptr_t caller)
{
    ReportText text{out, size};
    out[0] = '\0';
    text.add(HOST_PREFIX ": the gauge faulted: %s (0x%08lX)", exception_name(e.ExceptionCode),
             (unsigned long)e.ExceptionCode);
    if ((e.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || e.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        e.NumberParameters >= 2) {
        ULONG_PTR how = e.ExceptionInformation[0];
        const char *access = how == 0 ? "reading" : how == 1 ? "writing" : how == 8 ? "executing" : "using";
        text.add(" %s address 0x%08lX", access, (unsigned long)e.ExceptionInformation[1]);
    }
    text.add(" at 0x%08lX (", (unsigned long)(uintptr_t)e.ExceptionAddress);
    add_module_offset(text, e.ExceptionAddress);
    text.add(")\n");
    if ((uintptr_t)e.ExceptionAddress < 0x10000 && caller)
        add_null_call(text, caller);
    if (depth == 0)
        text.add("  outside any call into the gauge\n");
    for (int k = (depth < MAX_FAULT_FRAMES ? depth : MAX_FAULT_FRAMES) - 1; k >= 0; k--)
        add_frame(text, *frames[k]);
    if (depth > MAX_FAULT_FRAMES)
        text.add("  (%d outer calls not kept)\n", depth - MAX_FAULT_FRAMES);
    if (fault_note) {
        char note[512] = "";
        fault_note(note, sizeof note);
        if (note[0])
            text.add("  %s\n", note);
    }
}

/* The report is written by a thread of its own, which waits from install
** on: after a stack overflow the faulting thread has a few kilobytes of
** stack left, too few for formatting (and under Wine too few even for the
** way to the unhandled-exception filter).  The faulting thread only hands
** over the exception record and waits to be ended. */
static EXCEPTION_RECORD pending_fault;
static uintptr_t pending_caller = 0;
static HANDLE fault_event = nullptr;
static HANDLE reporter_thread = nullptr;
static volatile LONG fault_pending = 0;

[[noreturn]] static void write_report_and_exit(void)
{
    static char report[FAULT_REPORT_BUFFER];
    format_fault_report(pending_fault, report, sizeof report, pending_caller);
    std::fflush(stdout);
    DWORD written = 0;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    WriteFile(err, report, (DWORD)std::strlen(report), &written, nullptr);
    FlushFileBuffers(err);
    if (fault_cleanup)
        fault_cleanup();
    ExitProcess(GAUGE_FAULT_EXIT_CODE);
}

static DWORD WINAPI fault_reporter(void *)
{
    WaitForSingleObject(fault_event, INFINITE);
    if (fault_pending)
        write_report_and_exit();
    return 0;
}

/* At exit the reporter is woken with no fault and waited for: under Wine
** a process that ends while another of its threads still waits now and
** then dies of SIGSEGV in Wine's own exit, after our status was decided.
** A fault later in the exit is reported by the faulting thread itself. */
static void stop_fault_reporter(void)
{
    HANDLE thread = reporter_thread;
    if (!thread)
        return;
    reporter_thread = nullptr;
    SetEvent(fault_event);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

[[noreturn]] static void hand_over_record(const EXCEPTION_RECORD *exception)
{
    pending_fault = *exception;
    pending_fault.ExceptionRecord = nullptr;
    if (!reporter_thread)
        write_report_and_exit();
    fault_pending = 1;
    SetEvent(fault_event);
    for (;;)
        WaitForSingleObject(reporter_thread, INFINITE);
}

[[noreturn]] static void hand_over(const EXCEPTION_POINTERS *pointers)
{
    const EXCEPTION_RECORD *exception = pointers->ExceptionRecord;
    /* After a call to address 0 the return address is on top of the stack. */
    uint32_t top = 0;
    if ((uintptr_t)exception->ExceptionAddress < 0x10000 && pointers->ContextRecord &&
        peek((uintptr_t)pointers->ContextRecord->Esp, &top, sizeof top))
        pending_caller = top;
    hand_over_record(exception);
}

void report_gauge_fault(const EXCEPTION_RECORD &exception)
{
    hand_over_record(&exception);
}

/* Any exception that nothing else handled ends the process: whatever the
** gauge left behind cannot be trusted to run on. */
static LONG WINAPI report_unhandled(EXCEPTION_POINTERS *pointers)
{
    hand_over(pointers);
}

/* A stack overflow is reported at once, before the search for a handler
** uses up the stack that is left. */
static LONG WINAPI report_stack_overflow(EXCEPTION_POINTERS *pointers)
{
    if (pointers->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW)
        hand_over(pointers);
    return EXCEPTION_CONTINUE_SEARCH;
}

void install_fault_report(void)
{
    if (!reporter_thread) {
        fault_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (fault_event)
            reporter_thread = CreateThread(nullptr, 0, fault_reporter, nullptr, 0, nullptr);
        if (reporter_thread)
            std::atexit(stop_fault_reporter);
        AddVectoredExceptionHandler(1, report_stack_overflow);
    }
    SetUnhandledExceptionFilter(report_unhandled);
}
