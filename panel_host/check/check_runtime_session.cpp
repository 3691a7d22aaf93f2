/* check_runtime_session.cpp: the GaugeSession under check, its stubs and
** guards, the variables it reads, its outputs and the census run. */
#include "check/check_runtime_session.h"
#include "base/fault_report.h"
#include "base/gauge_call.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "base/memory_census.h"
#include "check/check_shape_mouse.h"
#include "element_kinds.h"
#include "loader/module_image.h"
#include "services/bare_host.h"
#include "services/gauge_session.h"

#include <cmath>
#include <cstring>

#include <windows.h>

/* A Linkage lists at most this many gauge headers before its null. */
#define MAX_GAUGES 16

/* Writes one word of the module's image, whatever its page protection. */
static void patch_word(void *address, uint32_t value)
{
    DWORD old = 0;
    // Fails soft: when the page cannot be opened for writing, the word keeps its old value and the
    // caller is not told.
    if (!VirtualProtect(address, 4, PAGE_EXECUTE_READWRITE, &old))
        return;
    *(uint32_t *)address = value;
    // VirtualProtect fails without a place to store the previous protection, so old is passed a
    // second time just to receive it.
    VirtualProtect(address, 4, old, &old);
}

static uint32_t word_of(const void *p)
{
    // The module's records hold addresses as 32-bit words, so this loses nothing only while the
    // process itself is 32-bit.
    return (uint32_t)(uintptr_t)p;
}

static HMODULE load_module(const std::string &path)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // GetFullPathNameA gives 0 on failure, the length without the null on success, and the size it
    // needs when the buffer is too small. One test against the buffer size therefore catches the
    // last case too.
    if (n == 0 || n >= sizeof full)
        throw HostError(path + ": path is too long");
    // Without these flags Windows may stop a failed load with a dialog box and wait for someone to
    // close it. The mode belongs to the whole process, so it is put back right after the load.
    UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(full);
    SetErrorMode(old_mode);
    if (!module)
        throw HostError(path + ": cannot be loaded as a library");
    return module;
}

static Linkage *linkage_of(HMODULE module, const std::string &path)
{
    // Linkage is exported data, so the address found is that of the record itself and is never
    // called.
    Linkage *linkage = (Linkage *)(void *)GetProcAddress(module, "Linkage");
    if (!linkage)
        throw HostError(path + ": not a gauge module: it exports no Linkage");
    return linkage;
}

/* The list runs until its null, past the two entries that the record
** type declares, so it is walked by pointer. */
static GaugeHeader **gauge_list(Linkage *linkage)
{
    return &linkage->gauge_headers[0];
}

static std::string bounded_name(const char *name)
{
    // A name with no terminator in its first 64 characters is cut there, so reading does not run
    // on through the image.
    return name ? std::string(name, strnlen(name, 64)) : std::string("(no name)");
}

std::vector<std::string> CheckSession::gauge_names(const std::string &module_path)
{
    HMODULE module = load_module(module_path);
    std::vector<std::string> names;
    try {
        Linkage *linkage = linkage_of(module, module_path);
        GaugeHeader **headers = gauge_list(linkage);
        // Ends at the null or after MAX_GAUGES entries, whichever comes first. Each name is copied
        // into a string, since the headers go away with the module at FreeLibrary.
        for (int k = 0; k < MAX_GAUGES && headers[k]; k++)
            names.push_back(bounded_name(headers[k]->name));
    } catch (...) {
        FreeLibrary(module);
        throw;
    }
    FreeLibrary(module);
    return names;
}

/* ---------------------------------------------------------------------
** Set-up: the gauge first in Linkage, stubs on its routines
*/
CheckSession::CheckSession(const std::string &module_path, int gauge_index, CheckReport report)
    : report_(std::move(report)),
      guards_([this](const char *code, const std::string &detail, int element, const GuardSeverity &severity) {
          // calling_ is set only while returned() runs its checks. A guard report raised at
          // another time has an empty place and offset 0.
          const CheckCallee *c = calling_;
          report_(CheckEvent{code, c ? c->where : "", c ? c->module_offset : 0, element, detail, severity.severity,
                             severity.why ? severity.why : ""});
      })
{
    // This reference to the library is held until the destructor, so the image and the words
    // patched into it stay in place for the life of the session.
    HMODULE module = load_module(module_path);
    module_ = module;
    try {
        Linkage *linkage = linkage_of(module, module_path);
        GaugeHeader **headers = gauge_list(linkage);
        int count = 0;
        while (count < MAX_GAUGES && headers[count])
            count++;
        linkage_ = linkage;
        gauge_count_ = count;
        // The index counts from 0 but the message from 1: index 3 in a module of three gauges
        // reads "no gauge number 4".
        if (gauge_index < 0 || gauge_index >= count)
            throw HostError(module_path + ": no gauge number " + std::to_string(gauge_index + 1));
        GaugeHeader *gauge = headers[gauge_index];
        // Swaps the chosen header with the first: index 2 of A, B, C leaves C, B, A. The gauge
        // pointer was read before the swap and still means the chosen one.
        if (gauge_index > 0) {
            patch_word(&headers[gauge_index], word_of(headers[0]));
            patch_word(&headers[0], word_of(gauge));
        }
        gauge_name_ = bounded_name(gauge->name);
        thunks_ = std::make_unique<CheckThunks>(word_of(module));
        // The sink has to be in place before the session exists, because the stubs set below
        // report to it.
        check_thunk_set_sink(this);
        struct RoutineSlot {
            void *slot;
            CheckCallKind kind;
            const char *name;
        };
        // The first two slots belong to the module, the others to the chosen gauge alone; the
        // headers of other gauges keep their own routines. RoutineArg marks the two routines that
        // take an argument.
        const RoutineSlot slots[] = {
            {&linkage->module_init,      CheckCallKind::Routine,    "module_init routine"  },
            {&linkage->module_deinit,    CheckCallKind::Routine,    "module_deinit routine"},
            {&gauge->query_routine,      CheckCallKind::Routine,    "query routine"        },
            {&gauge->install_routine,    CheckCallKind::RoutineArg, "install routine"      },
            {&gauge->initialize_routine, CheckCallKind::Routine,    "initialize routine"   },
            {&gauge->update_routine,     CheckCallKind::Routine,    "update routine"       },
            {&gauge->generate_routine,   CheckCallKind::RoutineArg, "generate routine"     },
            {&gauge->draw_routine,       CheckCallKind::Routine,    "draw routine"         },
            {&gauge->kill_routine,       CheckCallKind::Routine,    "kill routine"         },
        };
        for (const RoutineSlot &s : slots)
            patch_word(s.slot, thunks_->wrap(*(uint32_t *)s.slot, s.kind, s.name));
        session_ = std::make_unique<GaugeSession>(module_path);
    } catch (...) {
        // The destructor does not run when a constructor throws, so everything is undone here. The
        // session goes first, while the stubs and the module it works through still exist.
        session_.reset();
        check_thunk_set_sink(nullptr);
        thunks_.reset();
        FreeLibrary(module);
        module_ = nullptr;
        throw;
    }
}

CheckSession::~CheckSession()
{
    // Comes first because the counts live in thunks_ and the findings go out through report_.
    // Whatever the report callback refers to must therefore outlive this object.
    report_slow_calls();
    session_.reset();
    check_thunk_set_sink(nullptr);
    FreeLibrary((HMODULE)module_);
}

/* ---------------------------------------------------------------------
** Routines
*/
void CheckSession::query()
{
    session_->query();
}
void CheckSession::initialize()
{
    session_->initialize();
}
void CheckSession::update()
{
    // Counted before the routines run, so callbacks during this update already see the new number.
    // Inputs that are finite, finite, NaN, finite give 1, 2, 0, 1.
    finite_updates_ = inputs_finite() ? finite_updates_ + 1 : 0;
    session_->update();
}
void CheckSession::kill()
{
    session_->kill();
}
bool CheckSession::installed() const
{
    return session_->elements().installed();
}
void CheckSession::click(int x, int y)
{
    session_->click(x, y);
}

void CheckSession::install()
{
    // The guards stay off while the install runs; after_install arms them again on the new
    // records. If the install fails with nothing installed, they remain off.
    guards_.disarm();
    // Marks the end of the call log, so that later reads see only the calls of this install.
    size_t mark = session_->call_log().size();
    try {
        session_->install();
    } catch (...) {
        /* The list first, while its handlers are still the gauge's own:
        ** after_install puts the checker's stubs in. */
        if (installs_++ == 0)
            check_first_rects(mark);
        // An install can throw and still leave the gauge installed. Its callbacks then get stubs
        // and guards all the same, and the exception goes on to the caller.
        if (installed())
            after_install();
        throw;
    }
    // Rebuilt from the log on each successful install: the first argument of every bind_var call
    // is the address of the variable's record.
    module_vars_.clear();
    for (const CallRecord &r : session_->call_log().since(mark))
        if (r.service == ServiceId::bind_var && !r.args.empty())
            module_vars_.push_back((ModuleVar *)(uintptr_t)r.args[0]);
    // installs_ is counted on the failing path as well, so only the very first attempt has its
    // rectangles checked.
    if (installs_++ == 0)
        check_first_rects(mark);
    after_install();
}

/* The list the first install handed to install_mouse_rects, through the
** static half's checks of its form (also when the host refused it), with
** the gauge's own handlers still in it. */
void CheckSession::check_first_rects(size_t mark)
{
    for (const CallRecord &r : session_->call_log().since(mark)) {
        if (r.service != ServiceId::install_mouse_rects || r.args.empty())
            continue;
        ModuleImage image((HMODULE)module_);
        CheckModuleRange range{image.base(), image.size()};
        // The size stays 0 x 0 when the gauge has no background bitmap.
        int w = 0, h = 0;
        gauge_size(&w, &h);
        check_mouse_rects((const MouseRect *)(uintptr_t)r.args[0], (size_t)w, (size_t)h, range, gauge_name_,
                          install_findings_);
        // Only the first install_mouse_rects call that has arguments is looked at.
        return;
    }
}

/* Stubs on the callbacks and handlers, guarded texts, the host words. */
void CheckSession::after_install()
{
    elements_.clear();
    for (const auto &e : session_->elements().elements()) {
        elements_.push_back(GuardedElement{e->record, e->index, e->label()});
        auto wrap = [&](void *slot, CheckCallKind kind, const char *which) {
            uint32_t target = *(uint32_t *)slot;
            uint32_t stub = thunks_->wrap(target, kind, std::string(which) + " of " + e->label(), e->index);
            // The slot is written only if wrap gave back something other than what it already
            // holds.
            if (stub != target)
                patch_word(slot, stub);
        };
        const ElementKindInfo *info = element_kind_info(e->record->element_kind);
        // A kind without a table entry gives a null info, and the element then gets no callback
        // stubs.
        for (int k = 0; info && k < info->callback_count; k++) {
            // The call kind chosen here decides what returned() checks: the guarded text for a
            // string callback, a finite number for the others.
            const ElementCallbackInfo &cb = info->callbacks[k];
            /* Named as the host's fault report names them. */
            wrap(element_word<uint32_t>(e->record, cb.callback_at),
                 cb.kind == CALLBACK_STRING ? CheckCallKind::StringCallback : CheckCallKind::ValueCallback,
                 element_callback_name(cb));
        }
    }
    MouseRects &mouse = session_->mouse();
    for (int k = 0; mouse.list() && k < mouse.rows(); k++) {
        MouseRect &r = mouse.list()[k];
        if (r.rect_kind != RECT_CLICK_AREA || !r.handler)
            continue;
        // The number is the row in the whole list, counting rows that are not click areas. A first
        // row at 10,20 sized 30 by 40 reads "mouse handler of click area 1 (10,20 30x40)".
        std::string where = "mouse handler of click area " + std::to_string(k + 1) + " (" + std::to_string(r.box_x) +
                            "," + std::to_string(r.box_y) + " " + std::to_string(r.box_w) + "x" +
                            std::to_string(r.box_h) + ")";
        uint32_t stub = thunks_->wrap(word_of((void *)r.handler), CheckCallKind::MouseHandler, where);
        if (stub != word_of((void *)r.handler))
            patch_word(&r.handler, stub);
    }
    guards_.arm(elements_, module_vars_, guarded_host());
    // Needs both elements_ and module_vars_ filled, since it gathers tokens from the two.
    find_vars();
}

GuardedHost CheckSession::guarded_host()
{
    GuardedHost host;
    host.gauge = session_->gauge();
    host.linkage = linkage_;
    host.gauges = gauge_count_;
    // The address of the services pointer, not its value: census_run swaps that pointer and must
    // arm the guards again each time.
    host.services_word = (uint32_t *)&session_->module().services_entry()->services;
    return host;
}

void CheckSession::call_handler(const MouseRect &area, uint32_t point, uint32_t mouse_event)
{
    FaultFrame frame;
    frame.kind = FaultFrameKind::Handler;
    MouseRects &mouse = session_->mouse();
    // The area is a copy, so its row is found again by handler and box corner. If several rows
    // match, the last one counts.
    for (int k = 0; mouse.list() && k < mouse.rows(); k++)
        if (mouse.list()[k].handler == area.handler && mouse.list()[k].box_x == area.box_x &&
            mouse.list()[k].box_y == area.box_y)
            frame.area_row = k + 1;
    frame.box[0] = area.box_x, frame.box[1] = area.box_y, frame.box[2] = area.box_w, frame.box[3] = area.box_h;
    // Must live until the call is over, so that the frame describes the handler for as long as it
    // runs.
    FaultScope in_handler(frame);
    gauge_call(area.handler, point, mouse_event);
}

/* ---------------------------------------------------------------------
** The thunk's reports
*/
void CheckSession::broken(const CheckCallee &callee, const char *code, const std::string &detail)
{
    // Leaves severity at -1 and why empty, which means the code's usual severity.
    report_(CheckEvent{code, callee.where, callee.module_offset, callee.element_index, detail});
}

// Runs the checks due after a call into the gauge, with calling_ set so that guard reports name
// the callee. For a bad number it asks for two finite updates and also tests the inputs again,
// because set() may have stored a NaN since the last update began.
void CheckSession::returned(const CheckCallee &callee, const double *result)
{
    calling_ = &callee;
    if (callee.kind == CheckCallKind::StringCallback)
        guards_.check_text(callee.element_index);
    guards_.check_host_words();
    /* The host turns a needle, shifts a slider or picks an icon's image
    ** by this value: NaN or an infinity has no picture. */
    if (callee.kind == CheckCallKind::ValueCallback && result && !std::isfinite(*result) && finite_updates_ >= 2 &&
        inputs_finite())
        report_(CheckEvent{"nonfinite-value", callee.where, callee.module_offset, callee.element_index,
                           "the callback returned " + host_number(*result) +
                               " while every variable the gauge reads had held a finite value of at most 1e9 for two "
                               "updates"});
    calling_ = nullptr;
}

// The pointers refer to objects that thunks_ owns, so they must not be used after the session is
// gone.
std::vector<const CheckCallee *> CheckSession::callees() const
{
    std::vector<const CheckCallee *> out;
    for (const auto &c : thunks_->callees())
        out.push_back(c.get());
    return out;
}
