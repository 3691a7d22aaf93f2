/* fault_report.cpp: the stack of calls into the gauge and the filter that
** reports a fault in one of them. */
#include "base/fault_report.h"
#include "base/gauge_call.h"
#include "element_kinds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

/* Deeper nesting than this is counted but not kept. */
#define MAX_FAULT_FRAMES FAULT_RECORD_FRAMES

#define FAULT_REPORT_BUFFER 4096

/* frames[k] is the frame at depth k: a copy in copies[k], or a frame that
** outlives its scope. */
static const FaultFrame *frames[MAX_FAULT_FRAMES];
static FaultFrame copies[MAX_FAULT_FRAMES];
static int depth = 0;
static void (*fault_note)(FaultNote &note) = nullptr;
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

void set_fault_note(void (*note)(FaultNote &note))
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
** The record
*/

/* Copies text into a record's array, cut to fit. */
template <size_t N> static void put(char (&to)[N], const char *text)
{
    std::snprintf(to, N, "%s", text ? text : "");
}

/* The module holding address, or null (also for the first page: asked
** about address 0 the system answers with the program's own module). */
static HMODULE module_at(uintptr_t address)
{
    HMODULE module = nullptr;
    if (address < 0x10000 ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)address, &module))
        return nullptr;
    return module;
}

/* "qorvand.gau", the file name of the module holding address, and the
** offset in it; false for an address outside them all. */
static bool module_offset(uintptr_t address, char (&name)[64], uint32_t &offset)
{
    HMODULE module = module_at(address);
    char path[MAX_PATH] = "";
    if (!module || !GetModuleFileNameA(module, path, sizeof path)) {
        name[0] = '\0';
        return false;
    }
    const char *file = path;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == '/')
            file = p + 1;
    put(name, file);
    offset = (uint32_t)(address - (uintptr_t)module);
    return true;
}

static void fill_frame(FaultRecordFrame &to, const FaultFrame &f)
{
    to.kind = f.kind;
    switch (f.kind) {
    case FaultFrameKind::Routine:
        put(to.what, f.what);
        to.update = f.number;
        break;
    case FaultFrameKind::Service:
        std::snprintf(to.what, sizeof to.what, "host service %s", f.what);
        break;
    case FaultFrameKind::Callback: {
        const ElementKindInfo *kind = element_kind_info(f.element_kind);
        int n = kind
                    ? std::snprintf(to.what, sizeof to.what, "%s of %s element %d", f.what, kind->name, f.element_index)
                    : std::snprintf(to.what, sizeof to.what, "%s of kind %u element %d", f.what,
                                    (unsigned)f.element_kind, f.element_index);
        if (f.element_name && *f.element_name && n > 0 && (size_t)n < sizeof to.what)
            std::snprintf(to.what + n, sizeof to.what - (size_t)n, " (%s)", f.element_name);
        to.element_index = f.element_index;
        break;
    }
    case FaultFrameKind::Handler:
        std::snprintf(to.what, sizeof to.what, "mouse handler of click area %d (%ld,%ld %ldx%ld)", f.area_row,
                      (long)f.box[0], (long)f.box[1], (long)f.box[2], (long)f.box[3]);
        break;
    }
}

/* The calls now pushed, innermost first, and the note. */
static void fill_calls(FaultRecord &r)
{
    int kept = depth < MAX_FAULT_FRAMES ? depth : MAX_FAULT_FRAMES;
    for (int k = kept - 1; k >= 0; k--)
        fill_frame(r.frames[r.frame_count++], *frames[k]);
    r.frames_lost = depth > MAX_FAULT_FRAMES ? depth - MAX_FAULT_FRAMES : 0;
    if (fault_note)
        fault_note(r.note);
}

static const char *(*import_namer)(uintptr_t slot) = nullptr;

void set_fault_import_namer(const char *(*namer)(uintptr_t slot))
{
    import_namer = namer;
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
static void explain_null_call(FaultRecord &r, uintptr_t caller)
{
    const FaultFrame *inner = depth > 0 && depth <= MAX_FAULT_FRAMES ? frames[depth - 1] : nullptr;
    HMODULE from = module_at(caller);
    if (!from || from == GetModuleHandleA(nullptr)) {
        const char *what = inner && inner->kind != FaultFrameKind::Service ? inner->what : "routine";
        std::snprintf(r.null_call, sizeof r.null_call,
                      "the host called the gauge's %s, whose pointer in the gauge's records is null",
                      what ? what : "routine");
        return;
    }
    char module[64];
    uint32_t offset = 0;
    char place[96] = "in no loaded module";
    if (module_offset(caller, module, offset))
        std::snprintf(place, sizeof place, "%s+0x%lX", module, (unsigned long)offset);
    const char *why = ": a null function pointer of its own";
    char named[160];
    uint8_t call[6];
    uint32_t slot = 0;
    if (peek(caller - 6, call, sizeof call) && call[0] == 0xFF && call[1] == 0x15) {
        std::memcpy(&slot, call + 2, 4);
        const char *name = import_namer ? import_namer(slot) : nullptr;
        why = ": through a null slot of its import table or of its own data";
        if (name) {
            std::snprintf(named, sizeof named, ": its import %s was left unresolved (null)", name);
            why = named;
        }
    }
    std::snprintf(r.null_call, sizeof r.null_call, "the gauge called address 0 from %s%s", place, why);
}

void fill_fault_record(const EXCEPTION_RECORD &e, FaultRecord &r, uintptr_t caller)
{
    std::memset(&r, 0, sizeof r);
    r.cause = FaultCause::Exception;
    r.code = e.ExceptionCode;
    put(r.kind, exception_name(e.ExceptionCode));
    if ((e.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || e.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        e.NumberParameters >= 2) {
        ULONG_PTR how = e.ExceptionInformation[0];
        put(r.access, how == 0 ? "reading" : how == 1 ? "writing" : how == 8 ? "executing" : "using");
        r.data_address = (uint32_t)e.ExceptionInformation[1];
    }
    r.address = (uint32_t)(uintptr_t)e.ExceptionAddress;
    module_offset(r.address, r.module, r.module_offset);
    if (r.address < 0x10000 && caller)
        explain_null_call(r, caller);
    fill_calls(r);
}

/* Writes the record for a parent and the text to standard error. */
static void report(const FaultRecord &record)
{
    static char text[FAULT_REPORT_BUFFER];
    format_fault_text(record, text, sizeof text);
    std::fflush(stdout);
    write_fault_record(record);
    DWORD written = 0;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    WriteFile(err, text, (DWORD)std::strlen(text), &written, nullptr);
    FlushFileBuffers(err);
}

void report_host_stop(const char *what, int number)
{
    static FaultRecord record;
    std::memset(&record, 0, sizeof record);
    record.cause = FaultCause::HostStop;
    record.number = number;
    put(record.kind, what);
    fill_calls(record);
    report(record);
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
    static FaultRecord record;
    fill_fault_record(pending_fault, record, pending_caller);
    report(record);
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
        claim_fault_record_file();
        fault_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (fault_event)
            reporter_thread = CreateThread(nullptr, 0, fault_reporter, nullptr, 0, nullptr);
        if (reporter_thread)
            std::atexit(stop_fault_reporter);
        AddVectoredExceptionHandler(1, report_stack_overflow);
    }
    SetUnhandledExceptionFilter(report_unhandled);
}
