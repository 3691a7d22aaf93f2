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
    void record(uint32_t event, uint32_t value, int update_number)
    {
        KeyEvent e{event, value, update_number};
        if (ring_.size() < KEY_EVENTS_KEPT)
            ring_.push_back(e);
        else
            ring_[total_ % KEY_EVENTS_KEPT] = e;
        total_++;
    }
    KeyEventView events() const { return KeyEventView(*this); }
    /* Event n; n below first_kept() gives the oldest kept. */
    const KeyEvent &at(size_t n) const { return ring_[(n < first_kept() ? first_kept() : n) % KEY_EVENTS_KEPT]; }
    /* The kept events numbered mark and later. */
    std::vector<KeyEvent> since(size_t mark) const
    {
        std::vector<KeyEvent> out;
        for (size_t n = mark > first_kept() ? mark : first_kept(); n < total_; n++)
            out.push_back(at(n));
        return out;
    }
    size_t size() const { return total_; }
    size_t first_kept() const { return total_ > KEY_EVENTS_KEPT ? total_ - KEY_EVENTS_KEPT : 0; }
    void clear()
    {
        ring_.clear();
        total_ = 0;
    }

private:
    std::vector<KeyEvent> ring_; /* event n at n % KEY_EVENTS_KEPT */
    size_t total_ = 0;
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
