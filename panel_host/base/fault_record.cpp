/* fault_record.cpp: a fault record's text, and its file. */
#include "base/fault_record.h"
#include "base/host_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <windows.h>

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

static void add_headline(ReportText &text, const FaultRecord &r)
{
    text.add("%s (0x%08lX)", r.kind, (unsigned long)r.code);
    if (r.access[0])
        text.add(" %s address 0x%08lX", r.access, (unsigned long)r.data_address);
    text.add(" at 0x%08lX (", (unsigned long)r.address);
    if (r.module[0])
        text.add("%s+0x%lX)", r.module, (unsigned long)r.module_offset);
    else
        text.add("in no loaded module)");
}

void format_fault_headline(const FaultRecord &r, char *out, size_t size)
{
    ReportText text{out, size};
    out[0] = '\0';
    add_headline(text, r);
}

std::string fault_headline(const FaultRecord &r)
{
    char line[512];
    format_fault_headline(r, line, sizeof line);
    return line;
}

void format_fault_frame(const FaultRecordFrame &f, char *out, size_t size)
{
    ReportText text{out, size};
    out[0] = '\0';
    text.add("%s", f.what);
    if (f.update)
        text.add(" (update %d)", f.update);
}

std::string fault_frame_text(const FaultRecordFrame &f)
{
    char frame[sizeof f.what + 32];
    format_fault_frame(f, frame, sizeof frame);
    return frame;
}

void format_fault_text(const FaultRecord &r, char *out, size_t size)
{
    ReportText text{out, size};
    out[0] = '\0';
    if (r.cause == FaultCause::HostStop) {
        text.add(HOST_PREFIX ": %s %d\n", r.kind, r.number);
        return;
    }
    text.add(HOST_PREFIX ": the gauge faulted: ");
    add_headline(text, r);
    text.add("\n");
    if (r.null_call[0])
        text.add("  %s\n", r.null_call);
    if (r.frame_count == 0 && r.frames_lost == 0)
        text.add("  outside any call into the gauge\n");
    for (int k = 0; k < r.frame_count && k < FAULT_RECORD_FRAMES; k++) {
        char frame[sizeof r.frames[k].what + 32];
        format_fault_frame(r.frames[k], frame, sizeof frame);
        text.add("  in the %s\n", frame);
    }
    if (r.frames_lost > 0)
        text.add("  (%d outer calls not kept)\n", r.frames_lost);
    if (r.note.line[0])
        text.add("  %s\n", r.note.line);
}

/* ---------------------------------------------------------------------
** The file: a tag, then the record's bytes.  Parent and child are the
** same build, so the bytes mean the same to both; a file of any other
** length or tag is no record.
*/
static const char record_tag[8] = {'F', 'A', 'U', 'L', 'T', 'R', 'E', 'C'};
static char record_path[MAX_PATH] = "";

void claim_fault_record_file(void)
{
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(FAULT_RECORD_VARIABLE, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return;
    std::memcpy(record_path, path, n + 1);
    SetEnvironmentVariableA(FAULT_RECORD_VARIABLE, nullptr);
}

void write_fault_record(const FaultRecord &record)
{
    if (!record_path[0])
        return;
    HANDLE file = CreateFileA(record_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, record_tag, sizeof record_tag, &written, nullptr);
    WriteFile(file, &record, sizeof record, &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

template <size_t N> static void ended(char (&text)[N])
{
    text[N - 1] = '\0';
}

bool read_fault_record(const std::string &path, FaultRecord &record)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char tag[sizeof record_tag], extra;
    DWORD got = 0, got_record = 0, got_extra = 0;
    bool whole = ReadFile(file, tag, sizeof tag, &got, nullptr) && got == sizeof tag &&
                 std::memcmp(tag, record_tag, sizeof tag) == 0 &&
                 ReadFile(file, &record, sizeof record, &got_record, nullptr) && got_record == sizeof record &&
                 ReadFile(file, &extra, 1, &got_extra, nullptr) && got_extra == 0;
    CloseHandle(file);
    if (!whole)
        return false;
    /* The texts end inside their arrays, whatever the bytes were. */
    ended(record.kind);
    ended(record.access);
    ended(record.module);
    ended(record.null_call);
    ended(record.note.line);
    ended(record.note.inputs);
    ended(record.note.gauge);
    for (FaultRecordFrame &f : record.frames)
        ended(f.what);
    if (record.frame_count < 0)
        record.frame_count = 0;
    if (record.frame_count > FAULT_RECORD_FRAMES)
        record.frame_count = FAULT_RECORD_FRAMES;
    return true;
}
