/* key_events.h: the simulator key events a gauge sends (service 36).
**
** The emulated simulator performs nothing: it records each event with its
** value and the number of the update during which it came (updates count
** from 1; 0 means before the first update).
**
** The log is bounded, so that a run of any length keeps the same memory:
** events are numbered from 0 since the last clear(), and the last
** KEY_EVENTS_KEPT of them are kept.  events() is a view by those numbers:
** events().size() is the number of the next event, events()[n] event n
** (n at least first_kept()), and a range-for visits the kept ones.  Its
** readers take the new events after each update, far fewer than are kept.
*/
#ifndef PANEL_HOST_KEY_EVENTS_H
#define PANEL_HOST_KEY_EVENTS_H

#include "base/bounded_log.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#define KEY_EVENTS_KEPT 4096

struct KeyEvent {
    uint32_t event;
    uint32_t value;
    int update_number;
};

class KeyEventLog;

/* The kept events, indexed by their numbers. */
class KeyEventView {
public:
    struct iterator {
        const KeyEventLog *log;
        size_t n;
        const KeyEvent &operator*() const;
        iterator &operator++()
        {
            n++;
            return *this;
        }
        bool operator!=(const iterator &other) const { return n != other.n; }
    };
    explicit KeyEventView(const KeyEventLog &log) : log_(&log) {}
    size_t size() const;
    const KeyEvent &operator[](size_t n) const;
    iterator begin() const;
    iterator end() const;

private:
    const KeyEventLog *log_;
};

class KeyEventLog {
public:
    void record(uint32_t event, uint32_t value, int update_number) { log_.push(KeyEvent{event, value, update_number}); }
    KeyEventView events() const { return KeyEventView(*this); }
    /* Event n; n below first_kept() gives the oldest kept. */
    const KeyEvent &at(size_t n) const { return log_.at(n); }
    /* The kept events numbered mark and later. */
    std::vector<KeyEvent> since(size_t mark) const
    {
        std::vector<KeyEvent> out;
        for (size_t n = log_.kept_from(mark); n < log_.size(); n++)
            out.push_back(log_.at(n));
        return out;
    }
    size_t size() const { return log_.size(); }
    size_t first_kept() const { return log_.first_kept(); }
    void clear() { log_.clear(); }

private:
    BoundedLog<KeyEvent, KEY_EVENTS_KEPT> log_;
};

inline const KeyEvent &KeyEventView::iterator::operator*() const
{
    return log->at(n);
}
inline size_t KeyEventView::size() const
{
    return log_->size();
}
inline const KeyEvent &KeyEventView::operator[](size_t n) const
{
    return log_->at(n);
}
inline KeyEventView::iterator KeyEventView::begin() const
{
    return iterator{log_, log_->first_kept()};
}
inline KeyEventView::iterator KeyEventView::end() const
{
    return iterator{log_, log_->size()};
}

#endif
