/* live_trace.h: the trace of a live session, written through to an
** output stream (standard output) and handed to a listener line by line,
** so that the live window can show its latest key events and clicks.
** Every line is flushed as it ends, so a reader of the output sees it at
** once.
*/
#ifndef PANEL_HOST_LIVE_TRACE_H
#define PANEL_HOST_LIVE_TRACE_H

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

class LiveTraceBuffer : public std::streambuf {
public:
    explicit LiveTraceBuffer(std::ostream &out) : out_(out) {}
    /* Called with each complete line, without its line end. */
    void set_listener(std::function<void(const std::string &)> listener) { listener_ = std::move(listener); }

protected:
    int_type overflow(int_type c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        out_.put((char)c);
        if (c != '\n') {
            line_ += (char)c;
            return c;
        }
        out_.flush();
        std::string line;
        line.swap(line_);
        if (listener_)
            listener_(line);
        return c;
    }

private:
    std::ostream &out_;
    std::string line_;
    std::function<void(const std::string &)> listener_;
};

#endif
