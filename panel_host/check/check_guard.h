/* check_guard.h: the memory the host hands the gauge, watched after every
** call into it.
**
** Text buffers: every string element gets a buffer of the checker's with
** guard bytes on both sides of its max_length + 1 bytes; after each of
** its string callbacks the text must end with a NUL inside those bytes
** and both guards must be whole (text-overrun, text-unterminated).  The
** fault is reported at that callback, then the guards and the NUL are put
** back so that the run goes on.
**
** Host words: the words the host owns in the gauge's records (the image
** record pointer and the text pointer written at install, the tree's
** child pointers, resource ids, the module variables' host fields, the
** services pointer) are kept as they were after install; after each call
** a changed word is a host-word finding naming element and word, and is
** written back.  So are the gauge header and Linkage (host-word, a
** warning: the simulator reads them as the module left them at load) and
** every slot of the host's service table (service-table).
*/
#ifndef PANEL_HOST_CHECK_GUARD_H
#define PANEL_HOST_CHECK_GUARD_H

#include "gauge_records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/* One installed element as the checker sees it. */
struct GuardedElement {
    ElementHeader *record = nullptr;
    int index = 0;     /* 1-based, tree order */
    std::string label; /* "string element 3 (heading_text)" */
};

/* The records outside the element tree that the host owns once loaded. */
struct GuardedHost {
    GaugeHeader *gauge = nullptr;
    Linkage *linkage = nullptr;
    int gauges = 0;                    /* headers in the Linkage's list before its null */
    uint32_t *services_word = nullptr; /* the ImportTable entry's */
};

/* A finding's severity when it is not its code's usual one. */
struct GuardSeverity {
    int severity = -1; /* a CheckSeverity, -1 = the code's */
    const char *why = nullptr;
};

class CheckGuards {
public:
    using Report = std::function<void(const char *code, const std::string &detail, int element_index,
                                      const GuardSeverity &severity)>;

    explicit CheckGuards(Report report) : report_(std::move(report)) {}

    /* After install: the texts get guarded buffers, then the host words
    ** are taken as they are.  module_vars: those bound with bind_var. */
    void arm(const std::vector<GuardedElement> &elements, const std::vector<ModuleVar *> &module_vars,
             const GuardedHost &host);
    /* Until the next arm (from the start of an install on). */
    void disarm() { armed_ = false; }

    /* After a string callback of element_index. */
    void check_text(int element_index);
    /* After any call. */
    void check_host_words();

    /* The text in the guarded buffer of a string element, or "". */
    std::string text_of(int element_index) const;

private:
    struct TextGuard {
        int element_index;
        std::string label;
        size_t length; /* max_length + 1 */
        std::vector<uint8_t> buffer;
        char *text() { return (char *)buffer.data() + GUARD; }
    };
    struct HostWord {
        uint32_t *address;
        uint32_t value;
        std::string what; /* "text pointer (word 46) of string element 3" */
        int element_index;
        const char *code;
        GuardSeverity severity;
    };
    static constexpr size_t GUARD = 16;
    void refill(TextGuard &g);
    void watch(void *address, const std::string &word, const std::string &owner, int element_index,
               const char *code = "host-word", GuardSeverity severity = {});
    void watch_host(const GuardedHost &host);

    Report report_;
    bool armed_ = false;
    std::vector<TextGuard> texts_;
    std::vector<HostWord> words_;
};

#endif
