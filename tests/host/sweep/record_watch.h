/* record_watch.h: watches every word of a loaded gauge module's data.
**
** After install, RecordWatch copies every word of the module's writable
** sections (.data, .bss, the import address table; not the resources)
** and marks which of them belong to the records that the host knows of:
** Linkage, ImportTable, the gauge header and its element list, every
** element record of the installed tree with its children array and
** failure list, the mouse rectangle list, and the module variables that
** install bound.  In a record only the host's words may change later:
** a static image's `image`, a string's `text`, the words of each module
** variable after its token, and, of image_flags, the hidden bit
** 0x40000000.  Words outside the records are the gauge's own state.
**
** check() compares the module's words with the copy: a record word that
** changed elsewhere is a fault, reported with its record and word; the
** changed state words are collected, since only the torque gauge keeps
** state at all (target, mode and countdown).
*/
#ifndef RECORD_WATCH_H
#define RECORD_WATCH_H

#include "services/panel_host.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class RecordWatch {
public:
    /* Copies the words and marks the records; session has installed. */
    void take(GaugeSession &session);
    bool taken() const { return !ranges_.empty(); }

    /* The first record word that changed where it may not, described, or
    ** "" if none.  State words that changed are added to state_changes(). */
    std::string check();

    /* Module offsets of state words seen changed so far. */
    const std::set<uint32_t> &state_changes() const { return state_changes_; }

    /* Number of words watched, and of record words among them. */
    size_t watched_words() const;
    size_t record_words() const;

private:
    struct Range {
        const uint32_t *start = nullptr;
        size_t words = 0;
        std::vector<uint32_t> copy;
        std::vector<uint32_t> may_change; /* bits the host or the gauge may change */
        std::vector<int> owner;           /* index into records_, -1 outside them */
    };
    struct Record {
        std::string name;
        const uint32_t *start;
    };

    void mark(const void *record, size_t words, const std::string &name);
    void allow(const void *word, uint32_t bits);
    Range *range_of(const void *word);

    uintptr_t base_ = 0;
    std::vector<Range> ranges_;
    std::vector<Record> records_;
    std::set<uint32_t> state_changes_;
};

#endif
