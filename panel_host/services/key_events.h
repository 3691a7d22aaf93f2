/* key_events.h: the simulator key events a gauge sends (service 36).
**
** The emulated simulator performs nothing: it records each event with its
** value and the number of the update during which it came (updates count
** from 1; 0 means before the first update).
*/
#ifndef PANEL_HOST_KEY_EVENTS_H
#define PANEL_HOST_KEY_EVENTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct KeyEvent {
    uint32_t event;
    uint32_t value;
    int update_number;
};

class KeyEventLog {
public:
    void record(uint32_t event, uint32_t value, int update_number)
    {
        events_.push_back(KeyEvent{event, value, update_number});
    }
    const std::vector<KeyEvent> &events() const { return events_; }
    /* The events recorded after events().size() was mark. */
    std::vector<KeyEvent> since(size_t mark) const
    {
        return mark >= events_.size() ? std::vector<KeyEvent>{}
                                      : std::vector<KeyEvent>(events_.begin() + (std::ptrdiff_t)mark, events_.end());
    }
    size_t size() const { return events_.size(); }
    void clear() { events_.clear(); }

private:
    std::vector<KeyEvent> events_;
};

#endif
