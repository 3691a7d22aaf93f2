/* fault_record.h: a fault of the gauge as data.
**
** When gauge code faults (base/fault_report.h), the host fills one
** FaultRecord: what happened (the exception, the address it touched),
** where (the instruction's module and offset), in which calls into the
** gauge, and the note of what the host was running.  The text the user
** reads is printed from the record; a parent process that ran the host
** as its child (base/child_run.h) gets the record itself, as data: the
** child writes it, bytes as they are, to the file the parent names in
** FAULT_RECORD_VARIABLE, and the parent reads its fields, never the text.
** A child that dies without writing one leaves the file empty, and the
** parent knows it has no record.
**
** The record is plain arrays and numbers, so that it can be filled and
** written after a fault without touching the heap.
*/
#ifndef PANEL_HOST_FAULT_RECORD_H
#define PANEL_HOST_FAULT_RECORD_H

#include <cstddef>
#include <cstdint>
#include <string>

/* The environment variable that names a child's record file. */
#define FAULT_RECORD_VARIABLE "PANELHOST_FAULT_RECORD"

/* Calls kept in a record, innermost first; the gauges nest four deep at
** most (routine, service, callback, service). */
#define FAULT_RECORD_FRAMES 16

enum class FaultFrameKind : uint32_t {
    Routine,  /* a gauge or module routine: what = "update routine" */
    Service,  /* a host service the gauge called: what = its name */
    Callback, /* an element's callback: what = "value callback", ... */
    Handler,  /* a mouse handler of a click area */
};

enum class FaultCause : uint32_t {
    Exception, /* the gauge's code faulted */
    HostStop,  /* the host stopped the gauge: a call through a service slot it does not provide, ... */
};

/* What the host was running when it faulted, as the one who set the note
** (set_fault_note) knows it. */
struct FaultNote {
    char line[512];    /* the report's last line, cut to fit; "" for none */
    char inputs[1024]; /* the inputs of the case being checked; "" for none */
    char gauge[512];   /* the panel's gauge being run (its reference); "" for none */
};

/* One call into the gauge, as the report names it after "in the ". */
struct FaultRecordFrame {
    FaultFrameKind kind;
    int update;        /* Routine: the update number; 0: none */
    int element_index; /* Callback: 1-based, tree order; 0 otherwise */
    char what[160];    /* "value callback of icon element 3 (arm_lamp)", without the update */
};

struct FaultRecord {
    FaultCause cause;
    int number;             /* HostStop: the number its text ends in (the slot's) */
    uint32_t code;          /* Exception: its code */
    char kind[72];          /* its name, "access violation"; "exception" for one without; HostStop: its text */
    char access[12];        /* "reading", "writing", "executing", "using"; "" without a data address */
    uint32_t data_address;  /* the address read or written, with access */
    uint32_t address;       /* of the faulting instruction */
    char module[64];        /* the file name of the module holding it; "" for none */
    uint32_t module_offset; /* of the instruction in that module */
    char null_call[256];    /* a call through a null pointer: whose it was; "" */
    int frame_count;        /* frames kept */
    int frames_lost;        /* outer calls not kept */
    FaultRecordFrame frames[FAULT_RECORD_FRAMES]; /* innermost first */
    FaultNote note;

    /* The innermost call, or null outside any call into the gauge. */
    const FaultRecordFrame *innermost() const { return frame_count > 0 ? &frames[0] : nullptr; }
};

/* "access violation (0xC0000005) writing address 0x00000000 at
** 0x6B6812A4 (qorvand.gau+0x12A4)": the report's first line after "the
** gauge faulted: ". */
void format_fault_headline(const FaultRecord &record, char *out, size_t size);
/* "update routine (update 7)": a frame as its line names it after "in the ". */
void format_fault_frame(const FaultRecordFrame &frame, char *out, size_t size);
std::string fault_frame_text(const FaultRecordFrame &frame);
/* The whole report, lines ending in "\n", cut to size. */
void format_fault_text(const FaultRecord &record, char *out, size_t size);
std::string fault_headline(const FaultRecord &record);

/* Takes the file named in FAULT_RECORD_VARIABLE, if this process was
** started with one, and the variable out of the environment, so that a
** child of this process does not write there (install_fault_report does
** this at start). */
void claim_fault_record_file(void);
/* Writes record to that file, if any; makes only system calls. */
void write_fault_record(const FaultRecord &record);
/* Reads the record a child wrote to path; false when there is none whole. */
bool read_fault_record(const std::string &path, FaultRecord &record);

#endif
