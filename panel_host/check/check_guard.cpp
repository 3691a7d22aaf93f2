/* check_guard.cpp: guarded text buffers and the watch on host words. */
#include "check/check_guard.h"
#include "base/host_text.h"
#include "check/check_finding.h"
#include "element_kinds.h"
#include "services/element_services.h"
#include "services/service_table.h"

#include <cstddef>
#include <cstring>

// Takes a snapshot of memory shared with a gauge and compares it again after calls into the gauge.
// arm must run first: it gives text elements their guarded buffers, then records the address and
// present value of each watched word through watch. check_text and check_host_words do nothing
// until then; they report differences through the callback and repair them, so one fault is not
// reported again at the next check. Both work on the lists that arm rebuilds, and disarm stops the
// checks without emptying them.
#define FRONT_FILL 0x5A
// Both fill values are nonzero, so a lone NUL written just outside the text changes a guard byte
// and is counted.
#define BACK_FILL  0xA5

/* The header words of every record that the host relies on after
** install; the pointer word a kind's host writes comes from the
** element-kind table. */
struct HostWordRow {
    size_t word;
    const char *name;
};

// Offsets here count 32-bit words, not bytes, because arm adds them to a uint32_t pointer.
static const HostWordRow header_host_words[] = {
    /* word                                       name */
    {GAUGE_WORD_AT(ElementHeader, resource_id), "resource id"     },
    {GAUGE_WORD_AT(ElementHeader, children),    "children pointer"},
};

/* Names of ElementHostWord values. ORDER: as the enum. */
static const char *const kind_host_word_names[] = {"", "image record pointer", "text pointer"};
// arm indexes the names directly with host_word, so a new enum value needs a name here as well;
// this assert checks the two existing values only.
static_assert(HOST_WORD_IMAGE == 1 && HOST_WORD_TEXT == 2, "kind_host_word_names follows ElementHostWord");

/* The host's fields of a ModuleVar. */
static const struct {
    size_t word;
    const char *name;
} var_host_words[] = {
    {GAUGE_WORD_AT(ModuleVar, var_ptr),        "var_ptr"      },
    {GAUGE_WORD_AT(ModuleVar, var_type),       "var_type"     },
    {GAUGE_WORD_AT(ModuleVar, host_value),     "host_value[0]"},
    {GAUGE_WORD_AT(ModuleVar, host_value) + 1, "host_value[1]"},
};

// Takes the word's present value as the correct one, so call it only after the host has finished
// writing that word. The address must stay readable and writable while the guards are armed. Only
// the pointer code is kept, not its characters, so pass a string that outlives the watch, such as
// a literal. Element index 0 is used for records outside the element tree.
void CheckGuards::watch(void *address, const std::string &word, const std::string &owner, int element_index,
                        const char *code, GuardSeverity severity)
{
    uint32_t *p = (uint32_t *)address;
    words_.push_back(HostWord{p, *p, word + " of " + owner, element_index, code, severity});
}

/* Names of the gauge header's and the Linkage's words, in word order;
** a null or missing name is a reserved word. */
static const char *const gauge_header_words[] = {
    "version",         "name",
    "element_list",    "query_routine",
    "install_routine", "initialize_routine",
    "update_routine",  "generate_routine",
    "draw_routine",    "kill_routine",
    nullptr,           "size_mm",
};
static const char *const linkage_words[] = {"module_id", "module_init", "module_deinit"};
static_assert(GAUGE_WORD_AT(GaugeHeader, size_mm) == 11 && GAUGE_WORD_AT(GaugeHeader, kill_routine) == 9,
              "gauge_header_words follows GaugeHeader");

// N comes from the array itself, so a word past the end of the table is named as reserved instead
// of being read out of bounds. For the gauge header, k = 9 gives "kill_routine (word 9)" and k =
// 10, a null entry, gives "reserved word (word 10)".
template <size_t N> static std::string word_name(const char *const (&names)[N], size_t k)
{
    const char *name = k < N ? names[k] : nullptr;
    return (name ? std::string(name) : std::string("reserved word")) + " (word " + std::to_string(k) + ")";
}

// Passed only for gauge header and Linkage words, which share the code "host-word" with the
// element words but are reported as warnings.
static const GuardSeverity header_severity = {
    (int)CheckSeverity::Warning,
    "the simulator reads the gauge header and Linkage as the module left them at load: a word the gauge keeps "
    "its own state in (a counter, a flag) is one the simulator may read back as a routine, a name or a size"};

/* The header, the Linkage and its list of headers, every service slot. */
void CheckGuards::watch_host(const GuardedHost &host)
{
    if (host.gauge) {
        uint32_t *words = (uint32_t *)host.gauge;
        for (size_t k = 0; k < GAUGE_WORDS(GaugeHeader); k++)
            watch(words + k, word_name(gauge_header_words, k), "the gauge header", 0, "host-word", header_severity);
    }
    if (host.linkage) {
        uint32_t *words = (uint32_t *)host.linkage;
        for (size_t k = 0; k < GAUGE_WORD_AT(Linkage, gauge_headers); k++)
            watch(words + k, word_name(linkage_words, k), "the Linkage", 0, "host-word", header_severity);
        // The bound is inclusive so that the list's closing null is watched too: with 2 gauges,
        // entries 0, 1 and 2 are recorded.
        for (int k = 0; k <= host.gauges; k++)
            watch(&host.linkage->gauge_headers[k], "gauge header pointer " + std::to_string(k), "the Linkage", 0,
                  "host-word", header_severity);
    }
    if (host.services_word) {
        watch(host.services_word, "services pointer", "the ImportTable entry", 0);
        // The slots are watched in the table the pointer names now. A null table leaves only the
        // pointer itself watched.
        uint32_t *table = (uint32_t *)(uintptr_t)*host.services_word;
        for (int slot = 0; table && slot < PANEL_SERVICE_SLOTS; slot++) {
            const char *name = service_name(slot);
            watch(table + slot, "slot " + std::to_string(slot) + (name ? std::string(" (") + name + ")" : ""),
                  "the host's service table", 0, "service-table");
        }
    }
}

// Leaves the text bytes between the guards alone, so it can also be used on a buffer that already
// holds text.
void CheckGuards::refill(TextGuard &g)
{
    std::memset(g.buffer.data(), FRONT_FILL, GUARD);
    std::memset(g.buffer.data() + GUARD + g.length, BACK_FILL, GUARD);
}

// The buffers must be installed before any word is recorded: s->text changes in the first loop,
// and a text pointer recorded earlier would be reported as changed by the gauge and then set back
// to the old buffer.
void CheckGuards::arm(const std::vector<GuardedElement> &elements, const std::vector<ModuleVar *> &module_vars,
                      const GuardedHost &host)
{
    texts_.clear();
    words_.clear();
    texts_.reserve(elements.size());
    for (const GuardedElement &e : elements) {
        const ElementKindInfo *kind = element_kind_info(e.record->element_kind);
        if (!kind || !element_shows_text(*kind))
            continue;
        StringElement *s = (StringElement *)e.record;
        // A negative max_length counts as 0, which still leaves one byte for the NUL. With
        // max_length 7 the length is 8 and the buffer 40 bytes: front guard 0 to 15, text 16 to
        // 23, back guard 24 to 39.
        TextGuard g{e.index, e.label, (size_t)(s->max_length < 0 ? 0 : s->max_length) + 1, {}};
        g.buffer.assign(g.length + 2 * GUARD, 0);
        refill(g);
        texts_.push_back(std::move(g));
        // The gauge now holds a pointer into the vector's storage, which stays valid until the
        // next arm clears texts_.
        s->text = texts_.back().text();
    }
    for (const GuardedElement &e : elements) {
        uint32_t *words = (uint32_t *)e.record;
        for (const HostWordRow &row : header_host_words)
            watch(words + row.word, std::string(row.name) + " (word " + std::to_string(row.word) + ")", e.label,
                  e.index);
        const ElementKindInfo *info = element_kind_info(e.record->element_kind);
        if (info && info->host_word != HOST_WORD_NONE)
            watch(words + info->host_word_at,
                  std::string(kind_host_word_names[info->host_word]) + " (word " + std::to_string(info->host_word_at) +
                      ")",
                  e.label, e.index);
        int n = 0;
        // The watched address is the slot in the parent's list, not the child record it points to.
        for (ElementHeader *const *child = e.record->children; child && *child; child++, n++)
            watch((void *)child, "child pointer " + std::to_string(n), e.label, e.index);
        int k = 0;
        for (ModuleVar *var : element_module_vars(e.record)) {
            for (const auto &w : var_host_words)
                watch((uint32_t *)var + w.word, std::string(w.name) + " of source " + std::to_string(k), e.label,
                      e.index);
            k++;
        }
    }
    for (ModuleVar *var : module_vars)
        for (const auto &w : var_host_words)
            watch((uint32_t *)var + w.word, w.name,
                  "module variable " + host_hex(var->token) + " at " + host_hex((uintptr_t)var), 0);
    watch_host(host);
    armed_ = true;
}

void CheckGuards::check_text(int element_index)
{
    if (!armed_)
        return;
    for (TextGuard &g : texts_) {
        if (g.element_index != element_index)
            continue;
        const uint8_t *b = g.buffer.data();
        size_t front = 0, back = 0;
        for (size_t k = 0; k < GUARD; k++) {
            front += b[k] != FRONT_FILL;
            back += b[GUARD + g.length + k] != BACK_FILL;
        }
        // The search stops at the text's own length, so a NUL that landed in the back guard does
        // not count as an end.
        bool terminated = std::memchr(g.text(), 0, g.length) != nullptr;
        // Guard damage takes precedence, so one callback gives one finding. With max_length 7,
        // eight characters and a NUL fill the text and change one back guard byte: an overrun of 1
        // byte, with no second finding for the missing NUL.
        if (front || back) {
            std::string side = front && back ? "before and after" : front ? "before" : "after";
            report_("text-overrun",
                    "the string callback wrote " + std::to_string(front + back) + " guard bytes " + side +
                        " its text buffer of " + std::to_string(g.length) + " bytes (max_length " +
                        std::to_string(g.length - 1) + " and the NUL)",
                    g.element_index, {});
        } else if (!terminated) {
            report_("text-unterminated",
                    "no NUL within the " + std::to_string(g.length) + " bytes of its text buffer (max_length " +
                        std::to_string(g.length - 1) + " and the NUL)",
                    g.element_index, {});
        }
        // The final NUL cuts the text to at most max_length characters and keeps whatever the
        // callback wrote before it.
        if (front || back || !terminated) {
            refill(g);
            g.text()[g.length - 1] = 0;
        }
    }
}

void CheckGuards::check_host_words()
{
    if (!armed_)
        return;
    for (HostWord &w : words_) {
        if (*w.address == w.value)
            continue;
        // Report before restoring, since the message reads the changed value from memory. A word
        // recorded twice, such as a variable that is both an element's source and in module_vars,
        // is reported once: the first entry restores it and the second then finds it unchanged.
        report_(w.code,
                "the gauge changed the " + w.what + " from " + host_hex(w.value) + " to " + host_hex(*w.address) +
                    "; the host owns that word",
                w.element_index, w.severity);
        *w.address = w.value;
    }
}

// Does not look at armed_, so the text can still be read after disarm.
std::string CheckGuards::text_of(int element_index) const
{
    for (const TextGuard &g : texts_)
        if (g.element_index == element_index) {
            const char *t = (const char *)g.buffer.data() + GUARD;
            // The length limit keeps the read inside the text bytes even when the gauge left no
            // NUL and check_text has not yet put one back.
            return std::string(t, strnlen(t, g.length));
        }
    return "";
}
