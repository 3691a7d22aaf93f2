/* bounded_log.h: the last KEPT records of a sequence of any length.
**
** Records are numbered from 0 since the last clear(); size() is the number
** of the next one and first_kept() that of the oldest still held.  Room
** for KEPT records is taken at construction, so push() never allocates and
** a run of any length keeps the same memory.
*/
#ifndef PANEL_HOST_BOUNDED_LOG_H
#define PANEL_HOST_BOUNDED_LOG_H

#include <cstddef>
#include <vector>

template <typename T, size_t KEPT> class BoundedLog {
public:
    BoundedLog() { ring_.reserve(KEPT); }

    void push(const T &record)
    {
        if (ring_.size() < KEPT)
            ring_.push_back(record);
        else
            ring_[total_ % KEPT] = record;
        total_++;
    }
    size_t size() const { return total_; }
    size_t first_kept() const { return total_ > KEPT ? total_ - KEPT : 0; }
    /* The first number from mark on that is still kept. */
    size_t kept_from(size_t mark) const { return mark > first_kept() ? mark : first_kept(); }
    /* Record n; n below first_kept() gives the oldest kept. */
    const T &at(size_t n) const { return ring_[kept_from(n) % KEPT]; }
    void clear()
    {
        ring_.clear();
        total_ = 0;
    }

private:
    std::vector<T> ring_; /* record n at n % KEPT */
    size_t total_ = 0;
};

#endif
