/* call_log.h: the record of the host service calls a gauge makes.
**
** Each call through the host's service table is logged with its service,
** its raw 32-bit arguments and, for bind_var and refresh_var, the token of
** the module variable copied at the time of the call (the record's address
** alone says little).  Tests compare the sequence a gauge routine produces
** with the one it must produce, and the sweeps find the variables that
** install bound.
**
** The log is bounded, so that a run of any length keeps the same memory:
** it counts every call and keeps the last CALL_LOG_KEPT of them
** (base/bounded_log.h); recording a call allocates nothing.  Calls are
** numbered from 0 since the last clear(); size() is the number of the next
** one, and since(mark) gives back those from mark on that are still kept.
*/
#ifndef PANEL_HOST_CALL_LOG_H
#define PANEL_HOST_CALL_LOG_H

#include "base/bounded_log.h"
#include "services/service_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/* Calls kept; an install of a gauge makes a few dozen. */
#define CALL_LOG_KEPT     4096
#define SERVICE_MAX_WORDS 3

/* A call's arguments as words, without allocating. */
struct ServiceWords {
    uint32_t word[SERVICE_MAX_WORDS];
    uint8_t count;
};

inline uint32_t service_word(uint32_t value)
{
    return value;
}
inline uint32_t service_word(const void *pointer)
{
    return (uint32_t)(uintptr_t)pointer;
}

template <typename... Args> inline ServiceWords service_words(Args... args)
{
    static_assert(sizeof...(Args) <= SERVICE_MAX_WORDS, "a service of more words than the log keeps");
    return ServiceWords{{service_word(args)...}, (uint8_t)sizeof...(Args)};
}

/* One call, as read back from the log. */
struct CallRecord {
    ServiceId service = ServiceId::query_elements;
    int slot = -1;
    std::string name;
    std::vector<uint32_t> args;
    uint32_t token = 0; /* bind_var, refresh_var: the variable's token */
};

class CallLog {
public:
    void record(ServiceId service, const ServiceWords &words, uint32_t token)
    {
        entries_.push(Entry{service, words, token});
        counts_[(int)service]++;
    }
    /* Calls logged since the last clear. */
    size_t size() const { return entries_.size(); }
    /* Calls of one service since the last clear. */
    uint64_t count(ServiceId service) const { return counts_[(int)service]; }
    /* The number of the oldest call still kept. */
    size_t first_kept() const { return entries_.first_kept(); }
    /* The kept calls numbered mark and later, oldest first. */
    std::vector<CallRecord> since(size_t mark) const;
    /* Every kept call, oldest first. */
    std::vector<CallRecord> entries() const { return since(0); }
    void clear();

private:
    struct Entry {
        ServiceId service;
        ServiceWords words;
        uint32_t token;
    };
    BoundedLog<Entry, CALL_LOG_KEPT> entries_;
    uint64_t counts_[PANEL_SERVICE_SLOTS] = {};
};

/* One line per call: "refresh_var(0x00404010) token 0x88". */
std::string format_call(const CallRecord &call);

#endif
