/* element_services.cpp: install, update and the other element services. */
#include "services/element_services.h"
#include "base/call_timer.h"
#include "base/fault_report.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "loader/bitmap_resource.h"
#include "services/element_names.h"

#include <cstring>

#include <windows.h>

/* Trees deeper or larger than this are taken as a broken children chain. */
#define MAX_TREE_DEPTH    64
// walk tests the count before it adds an element, so 1024 elements are accepted and one more is
// refused. The root has depth 0, so 65 levels pass.
#define MAX_TREE_ELEMENTS 1024

/* ---------------------------------------------------------------------
** Kinds
*/
const char *element_kind_text(uint32_t kind)
{
    const ElementKindInfo *info = element_kind_info(kind);
    // Null lets a caller tell an unknown kind apart; element_kind_name gives text such as "kind
    // 42" for it instead.
    return info ? info->name : nullptr;
}

std::string element_kind_name(uint32_t kind)
{
    const ElementKindInfo *info = element_kind_info(kind);
    return info ? info->name : "kind " + std::to_string(kind);
}

std::string HostElement::label() const
{
    std::string text = element_kind_name(record->element_kind) + " element " + std::to_string(index);
    // Only a catalogue name is added: a name like needle3 would repeat the kind and number already
    // in the label.
    if (name_from_table)
        text += " (" + name + ")";
    return text;
}

/* Source n of an element record. */
static ModuleVar *source_of(ElementHeader *record, const ElementKindInfo &kind, unsigned n)
{
    return element_word<ModuleVar>(record, kind.source_at[n]);
}

/* The bitmap resource ids an element draws, in ElementState.images order:
** bitmap n at resource_id + 3n (an icon's images, a sprite's window). */
static std::vector<int> bitmap_ids(const ElementHeader *record, const ElementKindInfo &kind)
{
    // The count comes from the gauge's record when the kind has a field for it. Zero or a negative
    // count gives an empty list, which load_bitmaps refuses for such kinds.
    int32_t count = kind.bitmap_count_at ? *element_word<int32_t>(record, kind.bitmap_count_at) : kind.bitmaps;
    std::vector<int> ids;
    for (int32_t n = 0; n < count; n++)
        ids.push_back(record->resource_id + BITMAP_ID_STEP * n);
    return ids;
}

/* ---------------------------------------------------------------------
** Lookup
*/
HostElement *ElementServices::element(int index) const
{
    // Indexes count from 1 in tree order, so element 1 is elements_[0]; anything out of range
    // gives null.
    if (index < 1 || index > (int)elements_.size())
        return nullptr;
    return elements_[(size_t)index - 1].get();
}

HostElement *ElementServices::element_named(const std::string &name) const
{
    // An empty name matches nothing, and of two equal names the first in tree order wins.
    for (const auto &e : elements_)
        if (!name.empty() && e->name == name)
            return e.get();
    return nullptr;
}

HostElement *ElementServices::find(const ElementHeader *record) const
{
    auto found = by_record_.find(record);
    return found == by_record_.end() ? nullptr : found->second;
}

const ElementState *ElementServices::state_of(const ElementHeader *element) const
{
    HostElement *e = find(element);
    // The pointer goes into the HostElement, so it holds until the next install clears the list; a
    // kill alone does not end it.
    return e ? &e->state : nullptr;
}

void ElementServices::require_installed(const char *service, const ElementHeader *root) const
{
    // Tested before the root, because install sets root_ early and kill leaves it set, so a
    // matching root alone does not mean an installed tree.
    if (!installed_)
        throw HostError(std::string(service) + ": the element tree is not installed");
    if (root != root_)
        throw HostError(std::string(service) + ": element " + host_hex((uintptr_t)root) +
                        " is not the installed root " + host_hex((uintptr_t)root_));
}

/* ---------------------------------------------------------------------
** Services
*/
void ElementServices::query(ElementHeader *)
{
    /* Nothing to answer: the gauge examines no result. */
}

void ElementServices::walk(ElementHeader *record, const ElementHeader *parent, int depth)
{
    if (depth > MAX_TREE_DEPTH || elements_.size() >= MAX_TREE_ELEMENTS)
        throw HostError("install_elements: the element tree is deeper or larger than the host accepts");
    // A record met twice would get two indexes and two host words. This also ends a children chain
    // that loops back to an element above it.
    if (by_record_.count(record))
        throw HostError("install_elements: element " + host_hex((uintptr_t)record) + " appears twice in the tree");
    auto e = std::make_unique<HostElement>();
    // The number is taken before the children are walked, which puts each parent ahead of its
    // children.
    e->index = (int)elements_.size() + 1;
    e->record = record;
    e->parent = parent;
    // The map holds a plain pointer to what the unique_ptr owns; moving the unique_ptr into the
    // list does not move the element. Both containers must be cleared together.
    by_record_[record] = e.get();
    elements_.push_back(std::move(e));
    // Either a null children pointer or a null first entry means a leaf; otherwise the list runs
    // to its null entry.
    for (ElementHeader *const *child = record->children; child && *child; child++)
        walk(*child, record, depth + 1);
}

void ElementServices::load_bitmaps(HostElement &e, void *module)
{
    std::vector<int> ids = bitmap_ids(e.record, *e.kind);
    // Only kinds whose record holds a count are refused here; a kind that draws no bitmaps has an
    // empty list and passes.
    if (e.kind->bitmap_count_at && ids.empty())
        throw HostError("install_elements: " + e.label() + " has image_count " +
                        std::to_string(*element_word<int32_t>(e.record, e.kind->bitmap_count_at)));
    for (size_t n = 0; n < ids.size(); n++) {
        std::optional<HostBitmap> bitmap;
        try {
            bitmap = load_bitmap_resource((HMODULE)module, ids[n]);
        } catch (const HostError &bad) {
            throw HostError("install_elements: " + e.label() + ": bitmap resource " + host_hex((unsigned)ids[n]) +
                            ": " + bad.what());
        }
        if (!bitmap)
            throw HostError("install_elements: " + e.label() + ": bitmap resource " + host_hex((unsigned)ids[n]) +
                            (ids.size() > 1 ? " (image " + std::to_string(n) + ")" : "") + " not found in the module");
        e.bitmaps.push_back(std::move(*bitmap));
    }
    // The addresses are taken only once every bitmap is in place, since adding one could move
    // those before it. e.bitmaps must not change after this.
    for (const HostBitmap &b : e.bitmaps)
        e.state.images.push_back(&b);
}

/* Where each axis's result goes.  ORDER: one row per row of
** element_axis_table (element_kinds.h). */
static double ElementState::*const axis_fields[] = {&ElementState::value, &ElementState::shift_x,
                                                    &ElementState::shift_y, &ElementState::turn};
// This checks the number of fields but not their order: two swapped rows would still compile and
// send results to the wrong axis.
static_assert(sizeof axis_fields / sizeof *axis_fields == ELEMENT_AXIS_COUNT, "a field per axis");

double element_axis_value(const ElementState &state, unsigned axis)
{
    return state.*axis_fields[axis];
}

std::vector<std::string> element_shown_facts(const HostElement &e)
{
    std::vector<std::string> facts;
    const ElementKindInfo *kind = element_kind_info(e.record->element_kind);
    if (!kind)
        return facts;
    if (element_shows_text(*kind))
        facts.push_back("text " + host_quoted(e.state.text));
    // An axis is listed even when the element's callback is null, as update_element then stores
    // the source's value in it.
    for (unsigned c = 0; c < kind->callback_count; c++) {
        unsigned axis = kind->callbacks[c].axis;
        facts.push_back(std::string(element_axis_table[axis].field) + " " +
                        host_number(element_axis_value(e.state, axis)));
    }
    return facts;
}

/* The fault report's frame for a callback of e; which names the kind. */
static FaultFrame callback_frame(const HostElement &e, const char *which)
{
    FaultFrame frame;
    frame.kind = FaultFrameKind::Callback;
    frame.what = which;
    frame.element_kind = e.record->element_kind;
    frame.element_index = e.index;
    // The name is read here, so install must hand out the names before it calls take_record.
    frame.element_name = e.name_from_table ? e.name.c_str() : "";
    return frame;
}

/* Writes the host's word of e's record (its image record or its text
** buffer) and binds its sources. */
void ElementServices::take_record(HostElement &e)
{
    ElementHeader *record = e.record;
    // Sets the kind that load_bitmaps, write_sources and update_element use without a null check,
    // so take_record has to run before them.
    e.kind = element_kind_info(record->element_kind);
    if (!e.kind)
        throw HostError("install_elements: element " + std::to_string(e.index) + " has unknown element_kind " +
                        std::to_string(record->element_kind));
    switch (e.kind->host_word) {
    case HOST_WORD_IMAGE:
        // The gauge's record is given this object's address while the HostElement owns it. Its
        // bitmap stays null until install has loaded the element's bitmaps.
        e.image_record = std::make_unique<HostImageRecord>();
        *e.image_record = HostImageRecord{HOST_IMAGE_TAG, 0, (uint32_t)e.index, nullptr};
        *element_word<void *>(record, e.kind->host_word_at) = e.image_record.get();
        break;
    case HOST_WORD_TEXT: {
        StringElement *s = (StringElement *)record;
        // Checked before the cast to size_t, where a negative length would become a huge one.
        if (s->max_length < 0 || s->max_length > 4096)
            throw HostError("install_elements: " + e.label() + " has max_length " + std::to_string(s->max_length));
        // With max_length 10, bytes 0 to 10 hold the text and its NUL and are zeroed next; the
        // guard bytes start at 11. The gauge keeps the buffer's address, so it must not be resized
        // while installed.
        e.text_buffer.assign((size_t)s->max_length + 1 + TEXT_GUARD_BYTES, (char)TEXT_GUARD_FILL);
        std::memset(e.text_buffer.data(), 0, (size_t)s->max_length + 1);
        *element_word<char *>(record, e.kind->host_word_at) = e.text_buffer.data();
        e.state.text = e.text_buffer.data();
        break;
    }
    default:
        break;
    }
    for (unsigned n = 0; n < e.kind->source_count; n++) {
        ModuleVar *var = source_of(record, *e.kind, n);
        vars_.bind(*var);
        // Token and value pointer are stored as a pair after bind; write_sources reuses the
        // pointer for as long as the record's token equals the stored one.
        e.source_tokens[n] = var->token;
        e.source_values[n] = vars_.value_of(var->token);
    }
    for (unsigned c = 0; c < e.kind->callback_count; c++) {
        const ElementCallbackInfo &cb = e.kind->callbacks[c];
        // Built once here, so that an update only has to pass the frame's address to FaultScope.
        e.callback_frames[c] = callback_frame(e, element_callback_name(cb));
    }
}

void ElementServices::install(ElementHeader *root, uint32_t install_arg)
{
    if (installed_)
        throw HostError("install_elements: the element tree is already installed (no kill since the last install)");
    // Frees the image records and text buffers of the tree before, which kill had left in place.
    elements_.clear();
    by_record_.clear();
    root_ = root;
    if (!root)
        throw HostError("install_elements: null root element");
    walk(root, nullptr, 0);

    std::vector<uint32_t> kinds;
    // The kinds are listed in walk order, so names[k] belongs to elements_[k].
    for (const auto &e : elements_)
        kinds.push_back(e->record->element_kind);
    ElementNaming naming = name_elements(root->gauge ? root->gauge->name : nullptr, kinds);
    for (size_t k = 0; k < naming.names.size(); k++) {
        elements_[k]->name = naming.names[k];
        elements_[k]->name_from_table = naming.from_table;
    }
    naming_note_ = naming.note;

    /* First everything the gauge reads back (image, text, the variables),
    ** so that a missing bitmap leaves no null field behind it. */
    for (const auto &e : elements_)
        take_record(*e);
    // Set before the bitmaps are loaded: when one is missing, install throws but the tree counts
    // as installed, and a kill must come before the next install.
    installed_ = true;
    updates_ = 0;
    plots_ = 0;

    for (const auto &e : elements_) {
        // install_arg serves as the handle of the module whose resources hold the bitmaps.
        load_bitmaps(*e, (void *)(uintptr_t)install_arg);
        // With several images the record points at the first one; the complete list is in
        // state.images.
        if (e->image_record)
            e->image_record->bitmap = e->bitmaps.empty() ? nullptr : &e->bitmaps[0];
    }
}

void ElementServices::initialize(ElementHeader *root)
{
    // Nothing is set up here, but a call before install or with another root throws.
    require_installed("initialize_elements", root);
}

/* Each source gets this update's value; the token is looked up again
** only if the gauge changed it. */
void ElementServices::write_sources(HostElement &e)
{
    for (unsigned n = 0; n < e.kind->source_count; n++) {
        ModuleVar *var = source_of(e.record, *e.kind, n);
        // If the gauge changes a variable's token between updates, the new variable is looked up
        // here without another bind.
        if (var->token != e.source_tokens[n]) {
            e.source_tokens[n] = var->token;
            e.source_values[n] = vars_.value_of(var->token);
        }
        VariableStore::write_value(*e.source_values[n], *var);
    }
}

/* The sources first, then each callback in the table's order; without a
** callback an axis takes its source's value. */
void ElementServices::update_element(HostElement &e)
{
    // Every source of the element is written before its first callback runs, so a callback may
    // read any of them.
    write_sources(e);
    const ElementKindInfo &kind = *e.kind;
    for (unsigned c = 0; c < kind.callback_count; c++) {
        const ElementCallbackInfo &cb = kind.callbacks[c];
        ModuleVar *source = source_of(e.record, kind, cb.source);
        // This stays the result when the callback pointer is null.
        double result = source->value.d;
        if (cb.kind == CALLBACK_STRING) {
            if (StringCallback callback = *element_word<StringCallback>(e.record, cb.callback_at)) {
                FaultScope in_callback(&e.callback_frames[c]);
                // Counted before the call, so a callback that does not return normally is counted
                // too.
                e.callback_calls++;
                {
                    // The inner block ends the gauge's time before check_text, so the host's own
                    // check is not charged to the gauge; the fault frame still covers it.
                    TimedCall in_gauge(CallSide::gauge);
                    result = callback(source->value.d);
                }
                check_text(e);
            }
        } else if (ValueCallback callback = *element_word<ValueCallback>(e.record, cb.callback_at)) {
            FaultScope in_callback(&e.callback_frames[c]);
            e.callback_calls++;
            TimedCall in_gauge(CallSide::gauge);
            // A value callback receives the variable's record, whereas a string callback receives
            // just its number.
            result = callback(source);
        }
        e.state.*axis_fields[cb.axis] = result;
    }
}

/* The callback must leave a NUL within max_length characters and must not
** touch the guard bytes after the buffer. */
void ElementServices::check_text(const HostElement &e) const
{
    const StringElement *s = (const StringElement *)e.record;
    size_t limit = (size_t)s->max_length;
    const char *buffer = e.text_buffer.data();
    // Filled on first use and kept, so that each check is a plain memcmp.
    static const struct GuardFill {
        unsigned char bytes[TEXT_GUARD_BYTES];
        GuardFill() { std::memset(bytes, TEXT_GUARD_FILL, sizeof bytes); }
    } guard_fill;
    // The search takes in limit + 1 bytes, so text of exactly max_length characters passes with
    // its NUL in the last place.
    bool terminated = std::memchr(buffer, 0, limit + 1) != nullptr;
    bool guard_intact = std::memcmp(buffer + limit + 1, guard_fill.bytes, TEXT_GUARD_BYTES) == 0;
    if (terminated && guard_intact)
        return;
    std::string seen;
    // The buffer's size bounds the loop, because the text may have no NUL at all; guard bytes can
    // then show up in the message.
    for (size_t k = 0; k < e.text_buffer.size() && buffer[k]; k++)
        seen += buffer[k];
    throw HostError("update_elements: " + e.label() + " overran its text buffer (max_length " +
                    std::to_string(s->max_length) + "): text " + host_quoted(seen.c_str()));
}

void ElementServices::update(ElementHeader *root)
{
    require_installed("update_elements", root);
    updates_++;
    // Tree order: a parent's callbacks have finished before those of its children start.
    for (const auto &e : elements_)
        update_element(*e);
}

void ElementServices::generate(ElementHeader *root, uint32_t generate_arg)
{
    require_installed("generate_elements", root);
    // The argument is only remembered; no drawing is prepared.
    last_generate_arg_ = generate_arg;
}

void ElementServices::plot(ElementHeader *root)
{
    require_installed("plot_elements", root);
    // Counted before the hook runs, so a hook that reads the count finds this plot included.
    plots_++;
    if (plot_hook_)
        plot_hook_(root, *this);
}

void ElementServices::kill(ElementHeader *root)
{
    require_installed("kill_elements", root);
    // Only the flag falls. Elements, states and the buffers the gauge's records point at live on
    // until the next install.
    installed_ = false;
}

/* ---------------------------------------------------------------------
** The record's own data, for listings
*/
std::vector<ModuleVar *> element_module_vars(ElementHeader *record)
{
    std::vector<ModuleVar *> vars;
    // Works from the record alone, so the tree need not be installed; an unknown kind gives an
    // empty list.
    if (const ElementKindInfo *kind = element_kind_info(record->element_kind))
        for (unsigned n = 0; n < kind->source_count; n++)
            vars.push_back(source_of(record, *kind, n));
    return vars;
}

std::vector<int> element_bitmap_ids(const ElementHeader *record)
{
    const ElementKindInfo *kind = element_kind_info(record->element_kind);
    // An empty list can mean an unknown kind as well as an element that draws no bitmaps.
    return kind ? bitmap_ids(record, *kind) : std::vector<int>{};
}
