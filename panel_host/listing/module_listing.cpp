/* module_listing.cpp: `panelhost list`: the module, its gauges, and what
** its first gauge binds, registers and calls when the host drives it once.
*/
#include "listing/module_listing.h"

#include "base/host_error.h"
#include "base/host_text.h"
#include "loader/module_imports.h"
#include "services/gauge_session.h"
#include "services/var_catalogue.h"

#include <functional>
#include <map>
#include <vector>

/* Gauge headers beyond this many are taken as a missing end entry. */
#define MAX_LISTED_GAUGES 64

std::string module_offset_text(const std::string &module_name, uintptr_t base, uintptr_t address)
{
    MEMORY_BASIC_INFORMATION info;
    if (address && VirtualQuery((const void *)address, &info, sizeof info) && (uintptr_t)info.AllocationBase == base)
        return module_name + "+" + host_hex(address - base);
    return host_hex(address);
}

static std::string file_name_of(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static void list_exports_and_imports(const LoadedModule &module, std::ostream &out)
{
    out << "  exports:";
    for (const std::string &name : module_export_names(module.handle()))
        out << " " << name;
    out << "\n  DLL imports:";
    std::vector<ModuleImport> imports = module_imports(module.handle());
    if (imports.empty())
        out << " none";
    /* One line per DLL, its functions in table order. */
    for (size_t k = 0; k < imports.size(); k++) {
        bool new_dll = k == 0 || imports[k].dll != imports[k - 1].dll;
        out << (new_dll ? "\n    " + imports[k].dll + "!" : ", ") << imports[k].function;
    }
    out << "\n";
}

/* ---------------------------------------------------------------------
** Driving a gauge once
*/
struct RoutineStep {
    const char *name;
    std::function<void(GaugeSession &)> call;
};

/* "install_elements (25), bind_var (38) x2": each service once, in the
** order of its first call, with its slot and how often it was called. */
static std::string services_text(const std::vector<CallRecord> &calls)
{
    std::vector<std::string> order;
    std::map<std::string, std::pair<int, int>> seen; /* name: slot, count */
    for (const CallRecord &call : calls) {
        if (!seen.count(call.name))
            order.push_back(call.name);
        auto &entry = seen[call.name];
        entry.first = call.slot;
        entry.second++;
    }
    std::string text;
    for (const std::string &name : order) {
        text += (text.empty() ? "" : ", ") + name + " (" + std::to_string(seen[name].first) + ")";
        if (seen[name].second > 1)
            text += " x" + std::to_string(seen[name].second);
    }
    return text.empty() ? "none" : text;
}

static void list_module_variables(GaugeSession &session, const std::string &name, size_t install_mark,
                                  size_t install_end, std::ostream &out)
{
    const std::vector<CallRecord> &calls = session.call_log().entries();
    uintptr_t base = (uintptr_t)session.module().handle();
    out << "  module variables (bound with bind_var at install):";
    bool any = false;
    for (size_t k = install_mark; k < install_end; k++) {
        const CallRecord &call = calls[k];
        if (call.name != "bind_var" || call.args.empty())
            continue;
        out << "\n    " << variable_text(call.token) << "  record at " << module_offset_text(name, base, call.args[0]);
        any = true;
    }
    out << (any ? "\n" : " none\n");
}

static void list_click_areas(GaugeSession &session, const std::string &name, std::ostream &out)
{
    const MouseRect *list = session.mouse().list();
    out << "  click areas (row of the list, box x,y w x h, cursor, click mask, handler):";
    if (!list) {
        out << " none\n";
        return;
    }
    uintptr_t base = (uintptr_t)session.module().handle();
    for (int row = 0; row < session.mouse().rows(); row++) {
        const MouseRect &r = list[row];
        if (r.rect_kind != RECT_CLICK_AREA)
            continue;
        out << "\n    " << (row + 1) << "  box " << r.box_x << "," << r.box_y << " " << r.box_w << "x" << r.box_h
            << "  cursor " << r.cursor << "  mask " << host_hex(r.click_mask) << "  handler "
            << module_offset_text(name, base, (uintptr_t)r.handler);
    }
    out << "\n";
}

static bool drive_gauge(GaugeSession &session, std::ostream &out)
{
    std::string name = file_name_of(session.module().path());
    const RoutineStep steps[] = {
        {"query",      [](GaugeSession &s) { s.query(); }         },
        {"install",    [](GaugeSession &s) { s.install(); }       },
        {"initialize", [](GaugeSession &s) { s.initialize(); }    },
        {"update",     [](GaugeSession &s) { s.update_routine(); }},
        {"generate",   [](GaugeSession &s) { s.generate(0); }     },
        {"draw",       [](GaugeSession &s) { s.draw(); }          },
        {"kill",       [](GaugeSession &s) { s.kill(); }          },
    };
    out << "  driven once (query, install, initialize, update, generate, draw, kill):\n";
    std::vector<std::string> lines;
    bool ok = true;
    for (const RoutineStep &step : steps) {
        size_t mark = session.call_log().size();
        out.flush(); /* what is listed stays if a call ends the process */
        try {
            step.call(session);
        } catch (const HostError &e) {
            lines.push_back(std::string("    ") + step.name + ": failed: " + e.what());
            ok = false;
            break;
        }
        lines.push_back(std::string("    ") + step.name + ": " + services_text(session.call_log().since(mark)));
        if (std::string(step.name) == "install") {
            list_module_variables(session, name, mark, session.call_log().size(), out);
            list_click_areas(session, name, out);
        }
    }
    out << "  host services each routine called, with their slots:\n";
    for (const std::string &line : lines)
        out << line << "\n";
    return ok;
}

/* The gauge headers of the Linkage, up to its null entry. */
static std::vector<GaugeHeader *> gauge_headers(const LoadedModule &module)
{
    std::vector<GaugeHeader *> gauges;
    GaugeHeader *const *headers = module.linkage()->gauge_headers;
    while (gauges.size() < MAX_LISTED_GAUGES && *(headers + gauges.size()))
        gauges.push_back(*(headers + gauges.size()));
    return gauges;
}

bool list_module(const std::string &path, std::ostream &out)
{
    LoadedModule module(path);
    module.connect(host_service_table());
    std::string catalogue = catalogue_read_beside(path);
    out << "module " << path << "\n";
    if (!catalogue.empty())
        out << "  names from " << catalogue << "\n";
    list_exports_and_imports(module, out);
    std::vector<GaugeHeader *> gauges = gauge_headers(module);
    bool ok = true;
    for (size_t g = 0; g < gauges.size(); g++) {
        GaugeHeader *gauge = gauges[g];
        out << "gauge " << (g + 1) << " of " << gauges.size() << ": "
            << (gauge->name ? host_quoted(gauge->name) : std::string("(no name)")) << ", version " << gauge->version
            << ", " << gauge->size_mm << " mm wide by default\n";
        list_gauge_elements(gauge, out);
        /* Each gauge with variables of its own, as the simulator gives a
        ** gauge of a panel window. */
        VariableStore vars;
        GaugeSession session(module, gauge, vars);
        ok = drive_gauge(session, out) && ok;
    }
    return ok;
}
