/* fault_report.h: what the host says when gauge code faults.
**
** A gauge runs inside the host's process, so an access violation, an
** illegal instruction, a division by zero or a stack overflow in its code
** would otherwise end the host without a word.  The host keeps a small
** stack of the calls it is making into the gauge, one FaultFrame each: a
** gauge routine, an element's callback, a mouse handler, and the host
** service the gauge called in turn.  install_fault_report() sets a filter
** for unhandled exceptions that prints
**
**     panelhost: the gauge faulted: access violation (0xC0000005) writing
**       address 0x00000000 at 0x6B6812A4 (qorvand.gau+0x12A4)
**       in the value callback of icon element 3 (arm_lamp)
**       in the host service update_elements
**       in the update routine (update 7)
**
** to standard error, innermost call first, and ends the process with
** GAUGE_FAULT_EXIT_CODE.  The report is printed from a FaultRecord
** (base/fault_record.h), which a parent process gets as data.  The frames
** are plain pointers and numbers, set with a FaultScope around each call,
** so keeping them costs next to nothing; the record is filled in place,
** since the heap or the stack may be what the gauge broke.
*/
#ifndef PANEL_HOST_FAULT_REPORT_H
#define PANEL_HOST_FAULT_REPORT_H

#include "base/exit_status.h"
#include "base/fault_record.h"

#include <cstddef>
#include <cstdint>

#include <windows.h>

#define GAUGE_FAULT_EXIT_CODE EXIT_GAUGE_FAULT

struct FaultFrame {
    FaultFrameKind kind = FaultFrameKind::Routine;
    const char *what = nullptr;
    int number = 0;                     /* Routine: the update number, 0 = none */
    uint32_t element_kind = 0;          /* Callback */
    int element_index = 0;              /* Callback: 1-based, tree order */
    const char *element_name = nullptr; /* Callback: known name or null */
    int area_row = 0;                   /* Handler: 1-based row in the list */
    int32_t box[4] = {0, 0, 0, 0};      /* Handler: x, y, w, h */
};

/* Pushes frame for the life of the scope; scopes nest.  The first form
** keeps a copy; the second, for the calls made most often, keeps the
** pointer, so the frame must outlive the scope. */
class FaultScope {
public:
    explicit FaultScope(const FaultFrame &frame);
    explicit FaultScope(const FaultFrame *kept);
    ~FaultScope();
    FaultScope(const FaultScope &) = delete;
    FaultScope &operator=(const FaultScope &) = delete;
};

/* Sets the filter for unhandled exceptions, and starts the thread that
** writes the report (a stack overflow leaves too little stack to do it on
** the thread that faulted). */
void install_fault_report(void);

/* note, if set, fills the record's note: one line added to every report,
** for example the seed and update of a test run, and what a parent reads
** (the case's inputs, the panel's gauge).  It starts out zeroed. */
void set_fault_note(void (*note)(FaultNote &note));

/* Reports exception as the filter does and ends the process: for a fault
** that the host itself detects in a call into the gauge. */
[[noreturn]] void report_gauge_fault(const EXCEPTION_RECORD &exception);

/* cleanup, if set, runs after the report, before the process ends (the
** files the host has open are settled: output_file.h); it must only make
** system calls, as the heap may be what the gauge broke. */
void set_fault_cleanup(void (*cleanup)(void));

/* The name of an exception code ("access violation"), or null. */
const char *fault_exception_name(DWORD code);

/* The record of exception, with the calls now pushed and the note, as
** the filter fills it.  caller: for a fault at the first page (a call
** through a null pointer), the return address the call left; 0 if not
** known. */
void fill_fault_record(const EXCEPTION_RECORD &exception, FaultRecord &record, uintptr_t caller = 0);

/* Reports a stop the host makes itself ("call through unimplemented
** service slot", slot) as the filter reports a fault: "panelhost: what
** number", and the record.  The caller then ends the process. */
void report_host_stop(const char *what, int number);

/* namer, if set, names the import whose address-table slot is at slot
** ("USER32.dll!wsprintfA"), or gives null; the report of a call through
** a null import uses it.  It runs after the fault: it must not allocate. */
void set_fault_import_namer(const char *(*namer)(uintptr_t slot));

/* The frames currently pushed, outermost first. */
int fault_frame_depth(void);
const FaultFrame *fault_frame(int depth);

#endif
