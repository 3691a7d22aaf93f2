/* module_audit.cpp: section sizes, the import check and the heap census. */
#include "module_audit.h"
#include "base/memory_census.h"
#include "formatter_hooks.h"
#include "loader/module_image.h"
#include "module_form.h"
#include "module_imports.h"
#include "services/bare_host.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <windows.h>

/* Calls of each mouse handler in the counted stretch. */
#define HANDLER_CALLS_EACH 1000

// Audits one gauge module: section sizes from its file, imports from the loaded image, and heap
// use around a long run. audit_module loads the module, brings it into the scenario's state and
// lets run_controls show that the census notices allocations. It then swaps in BareHost's service
// table and takes a census on either side of the calls. Everything gathers in one ModuleAudit,
// whose verdict needs the expected imports, both controls seen and equal counts.
bool ModuleAudit::allocates_nothing() const
{
    return unexpected.empty() && missing.empty() && !image_extras && control_heap_seen && control_virtual_seen &&
           before.blocks == after.blocks && before.bytes == after.bytes && before.committed == after.committed;
}

/* ---------------------------------------------------------------------
** Sections of the file
*/
static void read_sections(const std::string &path, ModuleAudit &a)
{
    // Opened at its end, the stream's position is the file size; a file that cannot be opened
    // gives 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    a.file_bytes = in ? (size_t)in.tellg() : 0;
    ModuleImage image(path);
    // An image with a reported problem leaves the sizes at 0 and the section list empty, without
    // an exception here.
    if (!image.problem().empty())
        return;
    for (const ImageSection &s : image.sections()) {
        SectionInfo info;
        info.name = s.name;
        info.virtual_size = s.size;
        info.raw_size = s.raw_size;
        // Sizes add up, so sections sharing a name all count. Other names appear only in the list.
        if (info.name == ".text")
            a.code_bytes += info.virtual_size;
        else if (info.name == ".data")
            a.data_bytes += info.virtual_size;
        else if (info.name == ".rdata")
            a.rdata_bytes += info.virtual_size;
        else if (info.name == ".bss")
            a.bss_bytes += info.virtual_size;
        a.sections.push_back(info);
    }
}

/* ---------------------------------------------------------------------
** Imports of the loaded module
*/
static void check_imports(HMODULE module, const std::string &name, ModuleAudit &a)
{
    std::vector<const AllowedImport *> allowed;
    for (const AllowedImport &row : allowed_imports)
        if (name == row.module)
            allowed.push_back(&row);
    // Runs parallel to allowed: entries still false after the loop are reported missing. DLL names
    // match regardless of case, function names exactly.
    std::vector<bool> seen(allowed.size(), false);
    for (const ImportSlot &imp : placed_import_slots(module)) {
        std::string label = imp.dll + "!" + imp.name;
        a.imports.push_back(label);
        bool ok = false;
        for (size_t k = 0; k < allowed.size(); k++)
            if (_stricmp(imp.dll.c_str(), allowed[k]->dll) == 0 && imp.name == allowed[k]->function)
                ok = seen[k] = true;
        if (!ok)
            a.unexpected.push_back(label);
    }
    for (size_t k = 0; k < allowed.size(); k++)
        if (!seen[k])
            a.missing.push_back(std::string(allowed[k]->dll) + "!" + allowed[k]->function);
    ImageExtras x = placed_image_extras(module);
    a.image_extras = x.delay_imports || x.bound_imports || x.tls;
}

/* The census sees a single small malloc and a single VirtualAlloc. */
static void run_controls(ModuleAudit &a)
{
    HeapCensus c0 = take_census();
    // volatile keeps the compiler from removing the otherwise unused malloc and free pair.
    void *volatile block = std::malloc(24);
    HeapCensus c1 = take_census();
    std::free(block);
    void *region = VirtualAlloc(nullptr, 65536, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    HeapCensus c2 = take_census();
    VirtualFree(region, 0, MEM_RELEASE);
    // One block more exactly, but at least 24 bytes more, as a heap may count a block larger than
    // requested. A failed allocation leaves its flag false, and with it the verdict.
    a.control_heap_seen = c1.blocks == c0.blocks + 1 && c1.bytes >= c0.bytes + 24;
    a.control_virtual_seen = c2.committed >= c0.committed + 65536;
}

ModuleAudit audit_module(const std::string &module_dir, const GaugeScenario &scenario, int updates)
{
    ModuleAudit a;
    a.module = scenario.module;
    std::string path = module_dir + "/" + scenario.module;
    read_sections(path, a);

    GaugeSession session(path);
    check_imports(session.module().handle(), a.module, a);
    enter_scenario(session, scenario);
    session.call_log().clear();

    // This list and the handlers are built before the first census, because growing a vector
    // allocates.
    std::vector<ElementHeader *> elements;
    for (const auto &e : session.elements().elements())
        elements.push_back(e->record);
    std::vector<MouseHandler> handlers;
    if (session.mouse().registered())
        for (int k = 0; k < session.mouse().rows(); k++)
            if (session.mouse().list()[k].rect_kind == RECT_CLICK_AREA && session.mouse().list()[k].handler)
                handlers.push_back(session.mouse().list()[k].handler);

    run_controls(a);
    {
        // bare and hooks are built before the first census and destroyed after the second, so
        // their own memory cancels out. The block also ends before session.kill(), so the import
        // slots are restored first.
        BareHost bare(elements);
        FormatterHooks hooks(session.module().handle());
        ImportEntry *entry = session.module().services_entry();
        PanelServices *host_table = entry->services;
        GaugeHeader *gauge = session.gauge();
        entry->services = bare.table();

        a.before = take_census();
        for (int n = 0; n < updates; n++) {
            gauge->update_routine();
            gauge->generate_routine(0);
            gauge->draw_routine();
        }
        for (MouseHandler h : handlers)
            for (int n = 0; n < HANDLER_CALLS_EACH; n++)
                h(0, HOST_MOUSE_CLICK);
        // Taken before any result is read out, so that only the two loops lie between the counts.
        a.after = take_census();

        // The host's table returns while bare still exists, so the entry never outlives the table
        // it points to.
        entry->services = host_table;
        a.updates = updates;
        // Three handlers give 3 * 1000 = 3000 calls; the cast makes the product 64 bits wide even
        // where size_t is 32.
        a.handler_calls = handlers.size() * (uint64_t)HANDLER_CALLS_EACH;
        a.callback_calls = bare.callback_calls;
        FormatterCounts counts = hooks.counts();
        a.wsprintf_calls = counts.wsprintfA;
        a.sprintf_calls = counts.sprintf;
    }
    session.kill();
    return a;
}
