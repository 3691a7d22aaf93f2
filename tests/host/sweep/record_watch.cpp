/* record_watch.cpp: the copy of a module's data and its comparison. */
#include "record_watch.h"
#include "element_kinds.h"
#include "loader/module_image.h"

#include <cstddef>
#include <cstring>

#include <windows.h>

/* An element record's size in words; an unknown kind counts its header. */
static size_t element_words(const ElementKindInfo *kind)
{
    return kind ? kind->words : GAUGE_WORDS(ElementHeader);
}

// Ranges are half-open, so the word just past a section's end belongs to no range. Null means the
// address lies outside the watched sections; mark() and allow() then skip that word.
RecordWatch::Range *RecordWatch::range_of(const void *word)
{
    for (Range &r : ranges_)
        if ((const uint32_t *)word >= r.start && (const uint32_t *)word < r.start + r.words)
            return &r;
    return nullptr;
}

/* Records in read-only sections are not watched: the gauge cannot write
** them without faulting, which the host reports by itself. */
void RecordWatch::mark(const void *record, size_t words, const std::string &name)
{
    // The record is added before the loop so that its index, size() - 1, can be stored as the
    // owner. It is added even if none of its words lies in a watched range.
    records_.push_back(Record{name, (const uint32_t *)record});
    // Each word is looked up on its own, and a word marked twice belongs to the later record.
    for (size_t k = 0; k < words; k++)
        if (Range *r = range_of((const uint32_t *)record + k))
            r->owner[(size_t)((const uint32_t *)record + k - r->start)] = (int)records_.size() - 1;
}

void RecordWatch::allow(const void *word, uint32_t bits)
{
    // Bits accumulate over calls. The mask has an effect only in words that mark() has given an
    // owner, since check() treats ownerless words as state before it looks at the mask.
    if (Range *r = range_of(word))
        r->may_change[(size_t)((const uint32_t *)word - r->start)] |= bits;
}

static size_t null_terminated_words(const void *const *list)
{
    // The list itself must not be null. The closing null is counted too, so three pointers give 4
    // words and an overwritten terminator is noticed.
    size_t n = 0;
    while (list[n])
        n++;
    return n + 1;
}

void RecordWatch::take(GaugeSession &session)
{
    // Starting over drops the old copy, the marks and the state changes collected so far.
    ranges_.clear();
    records_.clear();
    state_changes_.clear();

    /* The writable sections, from the placed image's reading. */
    HMODULE module = session.module().handle();
    base_ = (uintptr_t)module;
    ModuleImage image(module);
    for (const ImageSection &section : image.sections()) {
        if (!section.writable() || section.name == ".rsrc" || section.name == ".reloc")
            continue;
        Range r;
        r.start = (const uint32_t *)(base_ + section.rva);
        // Whole words only: a section size of 4098 bytes gives 1024 words.
        r.words = section.size / 4;
        r.copy.assign(r.start, r.start + r.words);
        r.may_change.assign(r.words, 0);
        // Words count as the gauge's own state until mark() claims them.
        r.owner.assign(r.words, -1);
        ranges_.push_back(std::move(r));
    }

    /* The records the host knows, with the words the host owns. */
    LoadedModule &m = session.module();
    mark(m.linkage(), GAUGE_WORDS(Linkage), "Linkage");
    // The table ends at an entry whose two fields are both zero. With two entries before it, 2 *
    // (2 + 1) = 6 words are marked, terminator included.
    size_t entries = 0;
    while (m.import_table()->entries[entries].import_id || m.import_table()->entries[entries].services)
        entries++;
    mark(m.import_table(), 2 * (entries + 1), "ImportTable");
    GaugeHeader *gauge = session.gauge();
    mark(gauge, GAUGE_WORDS(GaugeHeader), "GaugeHeader");
    mark(gauge->element_list, null_terminated_words((const void *const *)gauge->element_list), "element_list");

    // The token is left out on purpose, so a change to it is reported.
    auto allow_var = [&](const ModuleVar *var) {
        for (const void *word :
             {(const void *)&var->var_ptr, (const void *)&var->var_type, (const void *)&var->value.words[0],
              (const void *)&var->value.words[1], (const void *)&var->host_value[0], (const void *)&var->host_value[1]})
            allow(word, 0xFFFFFFFFu);
    };
    for (const auto &e : session.elements().elements()) {
        const ElementHeader *record = e->record;
        const ElementKindInfo *kind = element_kind_info(record->element_kind);
        std::string label = e->label();
        mark(record, element_words(kind), label);
        allow(&record->image_flags, IMAGE_HIDDEN);
        if (kind && kind->host_word != HOST_WORD_NONE)
            allow(element_word<uint32_t>(record, kind->host_word_at), 0xFFFFFFFFu);
        for (unsigned n = 0; kind && n < kind->source_count; n++)
            allow_var(element_word<ModuleVar>(record, kind->source_at[n]));
        if (record->children)
            mark(record->children, null_terminated_words((const void *const *)record->children),
                 "children of " + label);
        if (record->failures) {
            size_t pairs = 0;
            while (record->failures[pairs].failure_key || record->failures[pairs].failure_action)
                pairs++;
            mark(record->failures, 2 * (pairs + 1), "failures of " + label);
        }
    }
    if (const MouseRect *rects = session.mouse().list())
        mark(rects, GAUGE_WORDS(MouseRect) * (size_t)session.mouse().rows(), "mouse rectangles");
    // A variable bound more than once is marked once. The service is tested first, so that only
    // addresses passed to bind_var enter the set.
    std::set<uint32_t> bound;
    for (const CallRecord &call : session.call_log().entries())
        if (call.service == ServiceId::bind_var && bound.insert(call.args[0]).second) {
            const ModuleVar *var = (const ModuleVar *)(uintptr_t)call.args[0];
            mark(var, GAUGE_WORDS(ModuleVar), "module variable of token " + host_hex(var->token));
            allow_var(var);
        }
}

std::string RecordWatch::check()
{
    // The copy is never refreshed here, so each call compares with the words as take() found them.
    // The first forbidden change ends the scan, and state words after it are not collected in that
    // call.
    for (Range &r : ranges_) {
        for (size_t k = 0; k < r.words; k++) {
            uint32_t changed = r.start[k] ^ r.copy[k];
            if (!changed)
                continue;
            int owner = r.owner[k];
            if (owner < 0) {
                state_changes_.insert((uint32_t)((uintptr_t)(r.start + k) - base_));
                continue;
            }
            // With may_change 0x40000000, a difference of 0x40000000 leaves 0 and passes, while
            // 0x40000001 leaves 1 and is reported.
            if (!(changed & ~r.may_change[k]))
                continue;
            const Record &rec = records_[(size_t)owner];
            char text[160];
            // The word number counts from 0 at the record's start, the offset in bytes from the
            // module's base. A long name is cut to fit the buffer.
            std::snprintf(text, sizeof text, "%s, word %u (module offset 0x%X) changed from 0x%08X to 0x%08X",
                          rec.name.c_str(), (unsigned)(r.start + k - rec.start),
                          (unsigned)((uintptr_t)(r.start + k) - base_), (unsigned)r.copy[k], (unsigned)r.start[k]);
            return text;
        }
    }
    return "";
}

size_t RecordWatch::watched_words() const
{
    size_t n = 0;
    for (const Range &r : ranges_)
        n += r.words;
    return n;
}

size_t RecordWatch::record_words() const
{
    // Counts words by owner, so a word that two records share is counted once.
    size_t n = 0;
    for (const Range &r : ranges_)
        for (int owner : r.owner)
            n += owner >= 0;
    return n;
}
