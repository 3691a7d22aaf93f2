/* call_log.cpp: recording and printing of host service calls. */
#include "services/call_log.h"
#include "base/host_text.h"

void CallLog::record(int slot, const char *name, std::vector<uint32_t> args, uint32_t token)
{
    entries_.push_back(CallRecord{slot, name, std::move(args), token});
}

std::vector<CallRecord> CallLog::since(size_t mark) const
{
    if (mark >= entries_.size())
        return {};
    return std::vector<CallRecord>(entries_.begin() + (std::ptrdiff_t)mark, entries_.end());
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
    if (call.name == "bind_var" || call.name == "refresh_var")
        line += " token " + host_hex(call.token);
    return line;
}
