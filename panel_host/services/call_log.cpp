/* call_log.cpp: reading back and printing host service calls. */
#include "services/call_log.h"
#include "base/host_text.h"

// Copies kept log entries into records that own their name and arguments, and prints such a record
// as one line of text.
std::vector<CallRecord> CallLog::since(size_t mark) const
{
    std::vector<CallRecord> calls;
    for (size_t n = entries_.kept_from(mark); n < entries_.size(); n++) {
        const Entry &e = entries_.at(n);
        CallRecord call;
        call.service = e.service;
        call.slot = (int)e.service;
        call.name = service_name(call.slot);
        call.args.assign(e.words.word, e.words.word + e.words.count);
        call.token = e.token;
        calls.push_back(std::move(call));
    }
    return calls;
}

void CallLog::clear()
{
    // Numbering starts again at 0, so marks taken before this no longer fit; the per-service
    // counts restart with it to cover the same calls.
    entries_.clear();
    for (uint64_t &count : counts_)
        count = 0;
}

std::string format_call(const CallRecord &call)
{
    std::string line = call.name + "(";
    for (size_t i = 0; i < call.args.size(); i++) {
        if (i)
            line += ", ";
        line += host_hex(call.args[i]);
    }
    line += ")";
    const ServiceInfo *info = service_info(call.slot);
    // A slot without a table row, such as the default -1, prints no token.
    if (info && info->logs_token)
        line += " token " + host_hex(call.token);
    return line;
}
