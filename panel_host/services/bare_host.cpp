/* bare_host.cpp: the non-allocating services. */
#include "services/bare_host.h"
#include "element_kinds.h"
#include "services/service_table.h"

// Fills a service table with static functions that count their calls and, for update_elements, run
// the gauge's callbacks from a prepared list. The constructor makes that list, builds the table
// and points this variable at itself; the static functions take no object and reach the counters
// through it. A BareHost must therefore be alive whenever its table is called, and the one made
// last receives the counts.
static BareHost *bare = nullptr;
// Being volatile, it forces each callback's result to be stored.
static volatile double result_sink;

namespace {

/* One static function per service of the list, for service_table_of. */
struct BareServices {
    static void count() { bare->service_calls++; }

    static void update_elements(ElementHeader *)
    {
        count();
        // The constructor sets exactly one of value and string in a Call, so a null value means a
        // string callback.
        for (const BareHost::Call &c : bare->calls())
            result_sink = c.value ? c.value(c.source) : c.string(c.source->value.d);
        bare->callback_calls += bare->calls().size();
    }
    static void send_key_event(uint32_t, uint32_t)
    {
        count();
        bare->key_events++;
    }
    static void query_elements(ElementHeader *) { count(); }
    static void install_elements(ElementHeader *, uint32_t) { count(); }
    static void initialize_elements(ElementHeader *) { count(); }
    static void generate_elements(ElementHeader *, uint32_t) { count(); }
    static void plot_elements(ElementHeader *) { count(); }
    static void kill_elements(ElementHeader *) { count(); }
    static void install_mouse_rects(MouseRect *, GaugeHeader *, uint32_t *) { count(); }
    static void register_mouse_rects(MouseRect *, GaugeHeader *) { count(); }
    static void unregister_mouse_rects(MouseRect *, GaugeHeader *) { count(); }
    static void bind_var(ModuleVar *) { count(); }
    static void refresh_var(ModuleVar *) { count(); }
};

} // namespace

BareHost::BareHost(const std::vector<ElementHeader *> &elements)
{
    for (ElementHeader *e : elements) {
        const ElementKindInfo *kind = element_kind_info(e->element_kind);
        // An element of unknown kind has a null kind and adds no callbacks.
        for (unsigned n = 0; kind && n < kind->callback_count; n++) {
            const ElementCallbackInfo &cb = kind->callbacks[n];
            ModuleVar *source = element_word<ModuleVar>(e, kind->source_at[cb.source]);
            if (cb.kind == CALLBACK_STRING) {
                if (StringCallback string = *element_word<StringCallback>(e, cb.callback_at))
                    calls_.push_back(Call{nullptr, string, source});
            } else if (ValueCallback value = *element_word<ValueCallback>(e, cb.callback_at)) {
                calls_.push_back(Call{value, nullptr, source});
            }
        }
    }
    table_ = service_table_of<BareServices>();
    bare = this;
}

BareHost::~BareHost()
{
    // An older host destroyed after a newer one was made must leave the newer one in place.
    if (bare == this)
        bare = nullptr;
}
