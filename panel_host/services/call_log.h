/* call_log.h: the record of every host service call a gauge makes.
**
** Each call through the service table appends one CallRecord with its
** slot, its name and its raw 32-bit arguments, so tests can compare the
** sequence a gauge routine produces with the one it must produce.  For
** bind_var and refresh_var the token of the module variable is copied at
** the time of the call, since the record's address alone says little.
*/
#ifndef PANEL_HOST_CALL_LOG_H
#define PANEL_HOST_CALL_LOG_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CallRecord {
    int slot = -1;
    std::string name;
    std::vector<uint32_t> args;
    uint32_t token = 0; /* bind_var, refresh_var: the variable's token */
};

class CallLog {
public:
    void record(int slot, const char *name, std::vector<uint32_t> args, uint32_t token = 0);
    const std::vector<CallRecord> &entries() const { return entries_; }
    /* The calls recorded after entries().size() was mark. */
    std::vector<CallRecord> since(size_t mark) const;
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    std::vector<CallRecord> entries_;
};

/* One line per call: "refresh_var(0x00404010) token 0x88". */
std::string format_call(const CallRecord &call);

#endif
