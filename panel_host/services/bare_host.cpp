/* bare_host.cpp: the non-allocating services. */
#include "services/bare_host.h"
#include "services/service_table.h"

static BareHost *bare = nullptr;
static volatile double result_sink;

void GAUGE_CALL bare_update_elements(ElementHeader *)
{
    bare->service_calls++;
    for (const auto &c : bare->calls_)
        result_sink = c.value ? c.value(c.source) : c.string(c.source->value.d);
    bare->callback_calls += bare->calls_.size();
}

static void GAUGE_CALL bare_element_service(ElementHeader *) { bare->service_calls++; }
static void GAUGE_CALL bare_element_service_arg(ElementHeader *, uint32_t) { bare->service_calls++; }
static void GAUGE_CALL bare_install_mouse(MouseRect *, GaugeHeader *, uint32_t *) { bare->service_calls++; }
static void GAUGE_CALL bare_mouse(MouseRect *, GaugeHeader *) { bare->service_calls++; }
static void GAUGE_CALL bare_var(ModuleVar *) { bare->service_calls++; }
static void GAUGE_CALL bare_key_event(uint32_t, uint32_t)
{
    bare->service_calls++;
    bare->key_events++;
}

BareHost::BareHost(const std::vector<ElementHeader *> &elements)
{
    for (ElementHeader *e : elements) {
        auto value = [&](ValueCallback cb, ModuleVar *source) {
            if (cb)
                calls_.push_back(Call{cb, nullptr, source});
        };
        switch (e->element_kind) {
        case ELEMENT_NEEDLE:
            value(((NeedleElement *)e)->callback, &((NeedleElement *)e)->source);
            break;
        case ELEMENT_ICON:
            value(((IconElement *)e)->callback, &((IconElement *)e)->source);
            break;
        case ELEMENT_SLIDER:
            value(((SliderElement *)e)->callback_y, &((SliderElement *)e)->source_y);
            break;
        case ELEMENT_SPRITE: {
            SpriteElement *s = (SpriteElement *)e;
            value(s->x.callback, &s->x.source);
            value(s->y.callback, &s->y.source);
            value(s->rot.callback, &s->rot.source);
            break;
        }
        case ELEMENT_STRING: {
            StringElement *s = (StringElement *)e;
            if (s->callback)
                calls_.push_back(Call{nullptr, s->callback, &s->sources[0]});
            break;
        }
        default:
            break;
        }
    }
    /* Slots no gauge calls keep the host's stubs. */
    table_ = *host_service_table();
    table_.query_elements = bare_element_service;
    table_.install_elements = bare_element_service_arg;
    table_.initialize_elements = bare_element_service;
    table_.update_elements = bare_update_elements;
    table_.generate_elements = bare_element_service_arg;
    table_.plot_elements = bare_element_service;
    table_.kill_elements = bare_element_service;
    table_.install_mouse_rects = bare_install_mouse;
    table_.register_mouse_rects = bare_mouse;
    table_.unregister_mouse_rects = bare_mouse;
    table_.send_key_event = bare_key_event;
    table_.bind_var = bare_var;
    table_.refresh_var = bare_var;
    bare = this;
}

BareHost::~BareHost()
{
    if (bare == this)
        bare = nullptr;
}
