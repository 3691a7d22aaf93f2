/* module_listing.cpp: `panelhost list`: the module and its gauges from its
** reading, and what each gauge binds, registers and calls when the host
** drives it once (in a child process of the command's).
*/
#include "listing/module_listing.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "loader/module_image.h"
#include "services/gauge_session.h"
#include "services/service_table.h"
#include "services/var_catalogue.h"

#include <functional>
#include <map>
#include <vector>

// Prints a module's listing in two parts. list_module works from the file image: it refuses a
// module that cannot be followed, then prints exports, imports and each gauge's header and element
// tree, and calls drive for what only running code can show. list_drive_gauge loads the module,
// builds a session and lets drive_gauge call the gauge's routines in order. The session's call log
// ties that part together: positions taken around a routine select the calls that
// list_module_variables and services_text turn into text.
std::string module_offset_text(const std::string &module_name, uintptr_t base, uintptr_t address)
{
    MEMORY_BASIC_INFORMATION info;
    // Pages of a loaded module have its load address as AllocationBase, which tells whether the
    // address lies inside it. With base 0x10000000, address 0x10001A20 gives "+0x1A20"; null and
    // addresses elsewhere are printed as they are.
    if (address && VirtualQuery((const void *)address, &info, sizeof info) && (uintptr_t)info.AllocationBase == base)
        return module_name + "+" + host_hex(address - base);
    return host_hex(address);
}

static std::string file_name_of(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* From the file's reading, as the system loader will see them. */
static void list_exports_and_imports(const ModuleImage &image, std::ostream &out)
{
    out << "  exports:";
    for (const ImageExport &e : image.exports())
        out << " " << e.name;
    out << "\n  DLL imports:";
    std::vector<ModuleImport> imports = image.imports();
    if (imports.empty())
        out << " none";
    /* One line per DLL, its functions in table order. */
    for (size_t k = 0; k < imports.size(); k++) {
        // Compares with the entry before only, so a DLL's functions share a line while they stand
        // together in the table. Testing k == 0 first keeps imports[k - 1] in range.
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
    std::vector<const CallRecord *> order; /* the first call of each service */
    std::map<ServiceId, int> count;
    // A service's count starts at 0, so only its first call goes into order. Calls A, B, B give
    // the order A, B and the counts 1, 2, hence "x2" on B alone.
    for (const CallRecord &call : calls)
        if (count[call.service]++ == 0)
            order.push_back(&call);
    std::string text;
    for (const CallRecord *first : order) {
        text += (text.empty() ? "" : ", ") + first->name + " (" + std::to_string(first->slot) + ")";
        if (count[first->service] > 1)
            text += " x" + std::to_string(count[first->service]);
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
    // The marks are positions in the whole log, the end excluded, so binds made by other routines
    // are not listed.
    for (size_t k = install_mark; k < install_end; k++) {
        const CallRecord &call = calls[k];
        if (call.service != ServiceId::bind_var || call.args.empty())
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
        // The number is the row's place in the whole list, so skipped rows leave gaps: if row 2 is
        // no click area, the output reads 1, 3.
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
    // Held back so that the variables and click areas found at install are printed first; if a
    // call ends the process, these lines are not printed.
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
            // The steps after a failed one, kill included, are not run.
            break;
        }
        lines.push_back(std::string("    ") + step.name + ": " + services_text(session.call_log().since(mark)));
        // Listed before initialize runs, so the flush at the next step saves it should a later
        // routine end the process.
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

bool list_drive_gauge(const std::string &path, int gauge_index, std::ostream &out)
{
    // The catalogue is read in this process too, since variable_text looks names up in it.
    catalogue_read_beside(path);
    LoadedModule module(path);
    std::vector<GaugeHeader *> gauges = module.gauges();
    // The index counts from 0, the message from 1: index 2 in a module of two gauges gives "no
    // gauge number 3".
    if (gauge_index < 0 || gauge_index >= (int)gauges.size())
        throw HostError(path + ": no gauge number " + std::to_string(gauge_index + 1));
    module.check_gauge(gauges[(size_t)gauge_index]);
    module.connect(host_service_table());
    /* Each gauge with variables of its own, as the simulator gives a
    ** gauge of a panel window. */
    VariableStore vars;
    // Declared last, so it is destroyed before the store and the module it works on.
    GaugeSession session(module, gauges[(size_t)gauge_index], vars);
    return drive_gauge(session, out);
}

/* The header words the listing shows, read from the image. */
static void list_gauge_header(const ModuleImage &image, const RecordGauge &gauge, size_t k, size_t n, std::ostream &out)
{
    // Word 11, the last one shown, starts at byte 44 of the header.
    uint32_t words[12] = {};
    image.read(gauge.header_address, words);
    out << "gauge " << (k + 1) << " of " << n << ": " << host_quoted(gauge.name.c_str()) << ", version " << words[0]
        << ", " << words[11] << " mm wide by default\n";
}

int list_module(const std::string &path, std::ostream &out, const std::function<int(int gauge_index)> &drive)
{
    ModuleImage image(path);
    ModuleRecords records = read_module_records(image, "", false);
    /* Every gauge is listed: a module with one the host cannot follow is
    ** refused whole, before anything is printed. */
    std::string refusal = module_refusal(records);
    // An empty refusal means none so far; the first gauge refused gives the message and the rest
    // are not asked.
    for (const RecordGauge &g : records.gauges)
        if (refusal.empty())
            refusal = gauge_refusal(records, g.name);
    if (!refusal.empty())
        throw HostError(path + ": " + refusal);
    std::string catalogue = catalogue_read_beside(path);
    out << "module " << path << "\n";
    if (!catalogue.empty())
        out << "  names from " << catalogue << "\n";
    list_exports_and_imports(image, out);
    int status = EXIT_DONE;
    for (size_t g = 0; g < records.gauges.size(); g++) {
        list_gauge_header(image, records.gauges[g], g, records.gauges.size(), out);
        list_gauge_elements(image, records.gauges[g], out);
        // drive may print from another process, so what is buffered here must go out first to keep
        // the order.
        out.flush();
        int driven = drive((int)g);
        // A failed routine (EXIT_FINDINGS) lets the listing go on and is remembered: 0, 1, 0
        // returns 1. Another status ends it at once: 0, 4 returns 4 and a third gauge is not
        // listed.
        if (driven != EXIT_DONE && driven != EXIT_FINDINGS)
            return driven;
        status = driven == EXIT_FINDINGS ? EXIT_FINDINGS : status;
    }
    return status;
}
