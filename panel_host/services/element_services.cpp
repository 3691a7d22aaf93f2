/* element_services.cpp: install, update and the other element services. */
#include "services/element_services.h"
#include "loader/bitmap_resource.h"
#include "base/call_timer.h"
#include "services/element_names.h"
#include "base/fault_report.h"
#include "base/host_error.h"
#include "base/host_text.h"

#include <cstring>

#include <windows.h>

/* Trees deeper or larger than this are taken as a broken children chain. */
#define MAX_TREE_DEPTH 64
#define MAX_TREE_ELEMENTS 1024

/* ---------------------------------------------------------------------
** Kinds
*/
struct KindRow {
    uint32_t kind;
    const char *name;
};

static const KindRow kind_names[] = {
    /* kind                   name */
    {ELEMENT_STATIC_IMAGE,    "static image"},
    {ELEMENT_NEEDLE,          "needle"},
    {ELEMENT_STRING,          "string"},
    {ELEMENT_SLIDER,          "slider"},
    {ELEMENT_ICON,            "icon"},
    {ELEMENT_SPRITE,          "sprite"},
};

const char *element_kind_text(uint32_t kind)
{
    for (const KindRow &row : kind_names)
        if (row.kind == kind)
            return row.name;
    return nullptr;
}

std::string element_kind_name(uint32_t kind)
{
    const char *text = element_kind_text(kind);
    return text ? text : "kind " + std::to_string(kind);
}

std::string HostElement::label() const
{
    std::string text = element_kind_name(record->element_kind) + " element " + std::to_string(index);
    if (name_from_table)
        text += " (" + name + ")";
    return text;
}

std::vector<ModuleVar *> element_module_vars(ElementHeader *record)
{
    switch (record->element_kind) {
    case ELEMENT_NEEDLE:
        return {&((NeedleElement *)record)->source};
    case ELEMENT_STRING: {
        StringElement *s = (StringElement *)record;
        return {&s->sources[0], &s->sources[1], &s->sources[2]};
    }
    case ELEMENT_SLIDER:
        return {&((SliderElement *)record)->source_y};
    case ELEMENT_ICON:
        return {&((IconElement *)record)->source};
    case ELEMENT_SPRITE: {
        SpriteElement *s = (SpriteElement *)record;
        return {&s->x.source, &s->y.source, &s->rot.source};
    }
    default:
        return {};
    }
}

/* The bitmap resource ids an element draws, in ElementState.images order:
** an icon's image n at resource_id + 3n, a sprite's window at + 3. */
static std::vector<int> bitmap_ids(const ElementHeader *record)
{
    int id = record->resource_id;
    switch (record->element_kind) {
    case ELEMENT_STATIC_IMAGE:
    case ELEMENT_NEEDLE:
    case ELEMENT_SLIDER:
        return {id};
    case ELEMENT_ICON: {
        std::vector<int> ids;
        for (int32_t n = 0; n < ((const IconElement *)record)->image_count; n++)
            ids.push_back(id + 3 * n);
        return ids;
    }
    case ELEMENT_SPRITE:
        return {id, id + 3};
    default:
        return {};
    }
}

/* ---------------------------------------------------------------------
** Lookup
*/
HostElement *ElementServices::element(int index) const
{
    if (index < 1 || index > (int)elements_.size())
        return nullptr;
    return elements_[(size_t)index - 1].get();
}

HostElement *ElementServices::element_named(const std::string &name) const
{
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
    return e ? &e->state : nullptr;
}

void ElementServices::require_installed(const char *service, const ElementHeader *root) const
{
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
    if (by_record_.count(record))
        throw HostError("install_elements: element " + host_hex((uintptr_t)record) +
                        " appears twice in the tree");
    auto e = std::make_unique<HostElement>();
    e->index = (int)elements_.size() + 1;
    e->record = record;
    e->parent = parent;
    by_record_[record] = e.get();
    elements_.push_back(std::move(e));
    for (ElementHeader *const *child = record->children; child && *child; child++)
        walk(*child, record, depth + 1);
}

void ElementServices::load_bitmaps(HostElement &e, void *module)
{
    std::vector<int> ids = bitmap_ids(e.record);
    if (e.record->element_kind == ELEMENT_ICON && ids.empty())
        throw HostError("install_elements: " + e.label() + " has image_count " +
                        std::to_string(((IconElement *)e.record)->image_count));
    for (size_t n = 0; n < ids.size(); n++) {
        std::optional<HostBitmap> bitmap;
        try {
            bitmap = load_bitmap_resource((HMODULE)module, ids[n]);
        } catch (const HostError &bad) {
            throw HostError("install_elements: " + e.label() + ": bitmap resource " + host_hex((unsigned)ids[n]) +
                            ": " + bad.what());
        }
        if (!bitmap)
            throw HostError("install_elements: " + e.label() + ": bitmap resource " +
                            host_hex((unsigned)ids[n]) + (ids.size() > 1 ? " (image " + std::to_string(n) + ")" : "") +
                            " not found in the module");
        e.bitmaps.push_back(std::move(*bitmap));
    }
    for (const HostBitmap &b : e.bitmaps)
        e.state.images.push_back(&b);
}

void ElementServices::install(ElementHeader *root, uint32_t install_arg)
{
    if (installed_)
        throw HostError("install_elements: the element tree is already installed (no kill since the last install)");
    elements_.clear();
    by_record_.clear();
    root_ = root;
    if (!root)
        throw HostError("install_elements: null root element");
    walk(root, nullptr, 0);

    std::vector<uint32_t> kinds;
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
    for (const auto &e : elements_) {
        ElementHeader *record = e->record;
        switch (record->element_kind) {
        case ELEMENT_STATIC_IMAGE: {
            e->image_record = std::make_unique<HostImageRecord>();
            *e->image_record = HostImageRecord{HOST_IMAGE_TAG, 0, (uint32_t)e->index, nullptr};
            ((StaticImageElement *)record)->image = e->image_record.get();
            break;
        }
        case ELEMENT_STRING: {
            StringElement *s = (StringElement *)record;
            if (s->max_length < 0 || s->max_length > 4096)
                throw HostError("install_elements: " + e->label() + " has max_length " +
                                std::to_string(s->max_length));
            e->text_buffer.assign((size_t)s->max_length + 1 + TEXT_GUARD_BYTES, (char)TEXT_GUARD_FILL);
            std::memset(e->text_buffer.data(), 0, (size_t)s->max_length + 1);
            s->text = e->text_buffer.data();
            e->state.text = s->text;
            break;
        }
        case ELEMENT_NEEDLE:
        case ELEMENT_SLIDER:
        case ELEMENT_ICON:
        case ELEMENT_SPRITE:
            break;
        default:
            throw HostError("install_elements: element " + std::to_string(e->index) + " has unknown element_kind " +
                            std::to_string(record->element_kind));
        }
        for (ModuleVar *var : element_module_vars(record))
            vars_.bind(*var);
    }
    installed_ = true;
    updates_ = 0;
    plots_ = 0;

    for (const auto &e : elements_) {
        load_bitmaps(*e, (void *)(uintptr_t)install_arg);
        if (e->image_record)
            e->image_record->bitmap = e->bitmaps.empty() ? nullptr : &e->bitmaps[0];
    }
}

void ElementServices::initialize(ElementHeader *root)
{
    require_installed("initialize_elements", root);
}

/* The fault report's frame for a callback of e; which names the kind. */
static FaultFrame callback_frame(const HostElement &e, const char *which)
{
    FaultFrame frame;
    frame.kind = FaultFrameKind::Callback;
    frame.what = which;
    frame.element_kind = e.record->element_kind;
    frame.element_index = e.index;
    frame.element_name = e.name_from_table ? e.name.c_str() : "";
    return frame;
}

/* A value callback's result, or the source's own value without one. */
static double axis_value(HostElement &e, const char *which, ValueCallback callback, ModuleVar *source)
{
    if (!callback)
        return source->value.d;
    FaultScope in_callback(callback_frame(e, which));
    e.callback_calls++;
    TimedCall in_gauge(CallSide::gauge);
    return callback(source);
}

void ElementServices::update_element(HostElement &e)
{
    ElementHeader *record = e.record;
    for (ModuleVar *var : element_module_vars(record))
        vars_.write_into(*var);
    switch (record->element_kind) {
    case ELEMENT_NEEDLE: {
        NeedleElement *n = (NeedleElement *)record;
        e.state.value = axis_value(e, "value callback", n->callback, &n->source);
        break;
    }
    case ELEMENT_ICON: {
        IconElement *i = (IconElement *)record;
        e.state.value = axis_value(e, "value callback", i->callback, &i->source);
        break;
    }
    case ELEMENT_STRING: {
        StringElement *s = (StringElement *)record;
        if (s->callback) {
            FaultScope in_callback(callback_frame(e, "string callback"));
            e.callback_calls++;
            {
                TimedCall in_gauge(CallSide::gauge);
                e.state.value = s->callback(s->sources[0].value.d);
            }
            check_text(e);
        } else {
            e.state.value = s->sources[0].value.d;
        }
        break;
    }
    case ELEMENT_SLIDER: {
        SliderElement *s = (SliderElement *)record;
        e.state.shift_y = axis_value(e, "y axis callback", s->callback_y, &s->source_y);
        break;
    }
    case ELEMENT_SPRITE: {
        SpriteElement *s = (SpriteElement *)record;
        e.state.shift_x = axis_value(e, "x axis callback", s->x.callback, &s->x.source);
        e.state.shift_y = axis_value(e, "y axis callback", s->y.callback, &s->y.source);
        e.state.turn = axis_value(e, "turn axis callback", s->rot.callback, &s->rot.source);
        break;
    }
    default:
        break;
    }
}

/* The callback must leave a NUL within max_length characters and must not
** touch the guard bytes after the buffer. */
void ElementServices::check_text(const HostElement &e) const
{
    const StringElement *s = (const StringElement *)e.record;
    size_t limit = (size_t)s->max_length;
    const char *buffer = e.text_buffer.data();
    bool terminated = std::memchr(buffer, 0, limit + 1) != nullptr;
    bool guard_intact = true;
    for (size_t k = limit + 1; k < e.text_buffer.size(); k++)
        if ((unsigned char)buffer[k] != TEXT_GUARD_FILL)
            guard_intact = false;
    if (terminated && guard_intact)
        return;
    std::string seen;
    for (size_t k = 0; k < e.text_buffer.size() && buffer[k]; k++)
        seen += buffer[k];
    throw HostError("update_elements: " + e.label() + " overran its text buffer (max_length " +
                    std::to_string(s->max_length) + "): text " + host_quoted(seen.c_str()));
}

void ElementServices::update(ElementHeader *root)
{
    require_installed("update_elements", root);
    updates_++;
    for (const auto &e : elements_)
        update_element(*e);
}

void ElementServices::generate(ElementHeader *root, uint32_t generate_arg)
{
    require_installed("generate_elements", root);
    last_generate_arg_ = generate_arg;
}

void ElementServices::plot(ElementHeader *root)
{
    require_installed("plot_elements", root);
    plots_++;
    if (plot_hook_)
        plot_hook_(root, *this);
}

void ElementServices::kill(ElementHeader *root)
{
    require_installed("kill_elements", root);
    installed_ = false;
}

/* ---------------------------------------------------------------------
** The record's own data, for listings
*/
std::vector<int> element_bitmap_ids(const ElementHeader *record)
{
    return bitmap_ids(record);
}
