/* loaded_module.h: a gauge module loaded the way an old simulator may
** end up loading it, away from its preferred base, and a minimal host
** that answers the services its routines call.
**
** Each module is loaded once per test program, on first use, after its
** preferred image base has been reserved with VirtualAlloc, so Windows
** must relocate it; the reservation stays for the life of the program,
** so every test here runs on the relocated image.
*/
#ifndef LOADED_MODULE_H
#define LOADED_MODULE_H

#include "build_paths.h"
#include "gauge_records.h"
#include "panel_services.h"
#include "pe_image.h"
#include "x87_control.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct LoadedModule {
    std::string path;
    HMODULE handle = nullptr;
    uintptr_t preferred_base = 0;
    uint32_t image_size = 0;
    uint32_t entry_rva = 0;
    struct Linkage *linkage = nullptr;
    struct ImportTable *import_table = nullptr;

    bool contains(const void *p) const
    {
        uintptr_t a = (uintptr_t)p, base = (uintptr_t)handle;
        return a >= base && a - base < image_size;
    }
    /* Loaded, and Linkage leads to a header and root inside the image
    ** (a module that was moved without being relocated fails here). */
    bool usable() const
    {
        return handle && linkage && import_table && contains(linkage->gauge_headers[0]) &&
               contains(header()->element_list) && contains(root());
    }
    GaugeHeader *header() const { return linkage->gauge_headers[0]; }
    ElementHeader *root() const { return header()->element_list[0]; }
};

/* The module NAME (without ".gau"), loaded with its preferred base taken;
** handle is null when it could not be loaded, preferred_base 0 when the
** file could not be read. */
inline const LoadedModule &clashing_load(const std::string &name)
{
    static std::map<std::string, LoadedModule> loaded;
    auto found = loaded.find(name);
    if (found != loaded.end())
        return found->second;
    LoadedModule &m = loaded[name];
    m.path = module_path(name);
    PeImage file(m.path);
    if (!file.valid())
        return m;
    m.preferred_base = file.optional_header().ImageBase;
    m.image_size = file.optional_header().SizeOfImage;
    m.entry_rva = file.optional_header().AddressOfEntryPoint;
    /* Held until the program ends: the loader must place the module
    ** elsewhere.  Should the range be taken already, the clash is there
    ** anyway; the tests check that the module did not land on its base. */
    VirtualAlloc((void *)m.preferred_base, m.image_size, MEM_RESERVE, PAGE_NOACCESS);
    m.handle = LoadLibraryA(m.path.c_str());
    if (m.handle) {
        m.linkage = (struct Linkage *)(void *)GetProcAddress(m.handle, "Linkage");
        m.import_table = (struct ImportTable *)(void *)GetProcAddress(m.handle, "ImportTable");
    }
    return m;
}

/* ---------------------------------------------------------------------
** A host that records what the routines hand it.  Services no gauge
** calls stay null: a call through one of them ends the test program.
*/
class FakeHost {
public:
    struct KeyEvent {
        uint32_t event, value;
    };

    std::vector<ElementHeader *> element_calls; /* root of each element service call */
    std::map<uint32_t, ModuleVar *> bound;      /* bind_var, by token */
    MouseRect *rects = nullptr;                 /* install_mouse_rects */
    std::vector<KeyEvent> key_events;
    /* Run inside update_elements, where a host calls the callbacks; the
    ** update routine has read the host's control word by then. */
    std::function<void()> during_update;

    explicit FakeHost(const LoadedModule &m) : module_(m)
    {
        table_.query_elements = query_elements;
        table_.install_elements = install_elements;
        table_.initialize_elements = element_service;
        table_.update_elements = update_elements;
        table_.generate_elements = generate_elements;
        table_.plot_elements = element_service;
        table_.kill_elements = element_service;
        table_.install_mouse_rects = install_mouse_rects;
        table_.register_mouse_rects = mouse_service;
        table_.unregister_mouse_rects = mouse_service;
        table_.send_key_event = send_key_event;
        table_.bind_var = bind_var;
        table_.refresh_var = refresh_var;
        current_ = this;
        if (m.import_table)
            m.import_table->entries[0].services = &table_;
    }
    ~FakeHost()
    {
        if (module_.import_table)
            module_.import_table->entries[0].services = nullptr;
        current_ = nullptr;
    }
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;

    /* The install routine, as the host calls it with its own argument. */
    void install() { module_.header()->install_routine(0x4711); }

    ModuleVar &var(uint32_t token)
    {
        static ModuleVar none{};
        auto v = bound.find(token);
        if (v == bound.end()) {
            ADD_FAILURE() << "no module variable bound with token 0x" << std::hex << token;
            return none;
        }
        return *v->second;
    }

private:
    static FakeHost *current_;

    static void GAUGE_CALL query_elements(ElementHeader *root) { current_->element_calls.push_back(root); }
    static void GAUGE_CALL element_service(ElementHeader *root) { current_->element_calls.push_back(root); }
    static void GAUGE_CALL update_elements(ElementHeader *root)
    {
        current_->element_calls.push_back(root);
        if (current_->during_update)
            current_->during_update();
    }
    static void GAUGE_CALL generate_elements(ElementHeader *root, uint32_t) { current_->element_calls.push_back(root); }

    /* Writes the root's image record and gives every string a buffer,
    ** the two things the host does at install that the gauges rely on. */
    static void GAUGE_CALL install_elements(ElementHeader *root, uint32_t)
    {
        FakeHost &h = *current_;
        h.element_calls.push_back(root);
        ((StaticImageElement *)root)->image = h.image_record_;
        h.give_text_buffers(root);
    }

    void give_text_buffers(ElementHeader *e)
    {
        if (e->element_kind == ELEMENT_STRING) {
            text_buffers_.emplace_back(64, '\0');
            ((StringElement *)e)->text = text_buffers_.back().data();
        }
        for (ElementHeader *const *c = e->children; c && *c; c++)
            give_text_buffers(*c);
    }

    static void GAUGE_CALL install_mouse_rects(MouseRect *rects, GaugeHeader *, uint32_t *) { current_->rects = rects; }
    static void GAUGE_CALL mouse_service(MouseRect *, GaugeHeader *) {}
    static void GAUGE_CALL send_key_event(uint32_t event, uint32_t value)
    {
        current_->key_events.push_back({event, value});
    }
    static void GAUGE_CALL bind_var(ModuleVar *v) { current_->bound[v->token] = v; }
    static void GAUGE_CALL refresh_var(ModuleVar *) {}

    const LoadedModule &module_;
    PanelServices table_{};
    uint32_t image_record_[8] = {};
    std::vector<std::vector<char>> text_buffers_;
};

inline FakeHost *FakeHost::current_ = nullptr;

/* The element at position index of a chain or tree, depth first in
** children order (the root is 0), or null. */
inline ElementHeader *element_at(ElementHeader *root, int index)
{
    std::vector<ElementHeader *> order;
    std::vector<ElementHeader *> pending{root};
    while (!pending.empty()) {
        ElementHeader *e = pending.back();
        pending.pop_back();
        order.push_back(e);
        std::vector<ElementHeader *> kids;
        for (ElementHeader *const *c = e->children; c && *c; c++)
            kids.push_back(*c);
        pending.insert(pending.end(), kids.rbegin(), kids.rend());
    }
    return index >= 0 && (size_t)index < order.size() ? order[(size_t)index] : nullptr;
}

#endif
