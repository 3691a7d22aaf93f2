/* script_run.cpp: the running side of scripts: the session, element
** lookup, updates and the trace they print, and the run's parts. */
#include "script/script_run.h"
#include "base/host_paths.h"
#include "base/host_text.h"
#include "services/element_names.h"
#include "services/var_catalogue.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>

#include <windows.h>

// Flies a script's gauge, or the gauges of a panel window, and turns what they do into trace lines
// and calls to the run's output parts. A module name is resolved to a file and loaded into a
// session, which the element lookups and updates then work on. Each update runs the gauges,
// reports their fresh key events, traces the element facts that changed and last lets the parts
// act. The facts last traced and the count of key events already reported carry over between
// updates, so loading a module clears both with the old session.
ScriptRun::ScriptRun(std::ostream &trace, ScriptOptions options) : trace_(trace), options_(std::move(options)) {}

// finish() rethrows a part's failure, and an exception leaving a destructor would end the program,
// so it is printed here instead. After an explicit finish() the call returns at once.
ScriptRun::~ScriptRun()
{
    try {
        finish();
    } catch (const std::exception &e) {
        std::cerr << HOST_PREFIX ": " << e.what() << "\n";
    }
}

void ScriptRun::say(const std::string &line)
{
    trace_ << line << "\n";
    // The parts get the line after the stream has it. A part that calls say() from its trace_line
    // hook comes straight back to that hook.
    each_part([&](RunOutput &part) { part.trace_line(*this, line); });
}

/* ---------------------------------------------------------------------
** Module and session
*/
static bool file_exists(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A folder that bears the module's name does not count, so the search goes on past it.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/* A folder's full path, '/' separated. */
static std::string full_folder(const std::string &dir)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(dir.empty() ? "." : dir.c_str(), sizeof full, full, nullptr);
    // On success n is the length without the ending null; when the buffer is too small it is the
    // size needed, which is not below sizeof full. In that case, and on failure (0), the folder
    // stays as it was given.
    std::string path = n > 0 && n < sizeof full ? std::string(full, n) : dir;
    // Without their last separator "C:\gauges\" and "C:\gauges" compare equal. The limit of 3
    // keeps the root "C:\" whole, since "C:" alone means the current folder of that drive.
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return shown_path(path);
}

std::string find_module_file(const std::string &name, const ScriptOptions &options, std::string *looked)
{
    std::vector<std::string> dirs;
    if (path_is_absolute(name)) {
        // With an empty folder the path tried below is the name itself.
        dirs.push_back("");
    } else {
        /* Beside the script first, then as given (the current folder),
        ** then the search folders; each folder once. */
        if (!options.script_dir.empty())
            dirs.push_back(options.script_dir);
        dirs.push_back("");
        dirs.insert(dirs.end(), options.search_dirs.begin(), options.search_dirs.end());
    }
    std::vector<std::string> seen;
    std::string shown;
    for (const std::string &dir : dirs) {
        std::string full = full_folder(dir);
        // Windows file names ignore case, so folders are compared in small letters: "gauges" and
        // "GAUGES/" under one current folder give one key and are tried once. The message still
        // shows the folder's own spelling.
        std::string key = full;
        for (char &c : key)
            c = (char)std::tolower((unsigned char)c);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        /* A folder the user gave as a full path is shown as given. */
        shown += (shown.empty() ? "" : ", ") + (path_is_absolute(dir) ? shown_path(dir) : full);
        std::string path = dir.empty() ? name : dir + "/" + name;
        if (file_exists(path))
            return path;
    }
    // Written only when no file was found; after a success the caller's string is unchanged.
    if (looked)
        *looked = shown;
    return "";
}

// A module that is not found is passed over in silence here; load() resolves the name in the same
// way and reports it.
void read_script_module_catalogue(const std::string &name, const ScriptOptions &options)
{
    std::string wanted = options.module_override.empty() ? name : options.module_override;
    std::string path = find_module_file(wanted, options, nullptr);
    if (!path.empty())
        catalogue_read_beside(path);
}

void ScriptRun::load(const std::string &name)
{
    if (panel_)
        throw HostError("module " + name + ": a panel's script loads no module (the panel.cfg's gauge lines do)");
    std::string wanted = options_.module_override.empty() ? name : options_.module_override;
    std::string looked;
    std::string path = find_module_file(wanted, options_, &looked);
    if (path.empty()) {
        // From here to the last throw the code only picks the message that fits best: the name is
        // a folder, a file stands where the path needs a folder, or nothing was found.
        DWORD attributes = GetFileAttributesA(wanted.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw HostError("module '" + shown_path(wanted) + "' is a folder, not a module file");
        if (std::string file = file_above(wanted); !file.empty())
            throw HostError("module '" + shown_path(wanted) + "': " + shown_path(file) + " is a file, not a folder");
        throw HostError("module '" + shown_path(wanted) + "' not found (looked in " + looked + ")");
    }
    // The old session is closed before the new one is made, so if the new module fails to load the
    // run has no session. seen_ is keyed by the addresses of element records, which mean nothing
    // once their gauge is gone; empty, it makes the next trace print each element in full. Aliases
    // are kept and go on naming the same indexes.
    session_.reset();
    seen_.clear();
    keys_taken_ = 0;
    /* Loaded by the path found (Wine's Z: form included, which holds
    ** whatever the current drive), shown as the user's. */
    session_ = std::make_unique<GaugeSession>(path);
    session_->fail_allocations_in_update(options_.fail_allocation_at_update);
    const GaugeHeader *h = session_->gauge();
    say("module " + shown_path(path) + ": gauge \"" + h->name + "\", version " + std::to_string(h->version) + ", " +
        std::to_string(h->size_mm) + " mm");
}

// A chosen gauge comes first, then the panel's first running gauge; without a panel it is the
// loaded module. The reference to a loaded module's session holds only until load() or fly_panel()
// closes that session.
GaugeSession &ScriptRun::session()
{
    if (panel_) {
        if (chosen_)
            return *chosen_;
        auto gauges = panel_->gauges();
        if (gauges.empty())
            throw HostError("the panel window has no running gauge");
        return *gauges.front().second;
    }
    if (!session_)
        throw HostError("no module loaded (a 'module' line must come first)");
    return *session_;
}

// An index is looked up directly. A name is tried as an alias, then as the host's name for an
// element, then as a kind with a number, so an alias hides an element of the same name.
HostElement &ScriptRun::element(const ElementRef &ref)
{
    ElementServices &elements = session().elements();
    if (elements.elements().empty())
        throw HostError("element " + ref.text() + ": the gauge has not installed its elements (run 'install' first)");
    HostElement *e = nullptr;
    if (ref.index) {
        e = elements.element(ref.index);
    } else {
        auto alias = aliases_.find(ref.name);
        e = alias != aliases_.end() ? elements.element(alias->second) : elements.element_named(ref.name);
        /* "needle11" also names a known gauge's element 11 if it is a needle. */
        int number = element_number_in_kind_name(ref.name);
        HostElement *by_kind = !e && number ? elements.element(number) : nullptr;
        // The number alone is not enough, the kind must match too. If element 11 is not a needle,
        // "needle11" is refused with the kind it really is; cutting the name at its first digit
        // leaves "needle" for that message.
        if (by_kind && element_name_by_kind(by_kind->record->element_kind, number) == ref.name)
            e = by_kind;
        else if (by_kind)
            throw HostError("element " + ref.name + ": element " + std::to_string(number) + " is a " +
                            element_kind_name(by_kind->record->element_kind) +
                            (by_kind->name_from_table ? " (" + by_kind->name + ")" : "") + ", not a " +
                            ref.name.substr(0, ref.name.find_first_of("0123456789")));
    }
    if (!e)
        throw HostError("element " + ref.text() + " does not exist (the gauge has " +
                        std::to_string(elements.elements().size()) + " elements)");
    return *e;
}

std::string ScriptRun::element_name(const HostElement &e) const
{
    // The map is in name order, so of two aliases for one element the alphabetically first is
    // shown.
    for (const auto &alias : aliases_)
        if (alias.second == e.index)
            return alias.first;
    return e.name;
}

std::string ScriptRun::output_path(const std::string &path) const
{
    if (path_is_absolute(path) || options_.output_dir.empty())
        return path;
    return options_.output_dir + "/" + path;
}

/* ---------------------------------------------------------------------
** Parts
*/
RunOutput *ScriptRun::part(const RunSlot &slot) const
{
    auto it = parts_.find(slot.rank);
    // The holder is compared by address, so asking with another slot of the same rank gives null,
    // not a part of the wrong kind.
    return it != parts_.end() && it->second.first == &slot ? it->second.second.get() : nullptr;
}

void ScriptRun::set_part(const RunSlot &slot, std::unique_ptr<RunOutput> output)
{
    auto &[holder, part] = parts_[slot.rank];
    if (holder && holder != &slot)
        throw std::logic_error(std::string("the run's parts ") + holder->name + " and " + slot.name + " have one rank");
    holder = &slot;
    // The old part is taken out of its slot before it finishes, so lines it says while finishing
    // reach neither itself nor its successor. If its finish() throws, the slot stays empty and the
    // new part is destroyed.
    std::unique_ptr<RunOutput> old = std::move(part);
    if (old)
        old->finish(*this);
    part = std::move(output);
}

void ScriptRun::finish()
{
    if (finished_)
        return;
    // Set before the parts are called, so a failure is thrown once and the destructor does not
    // finish the parts a second time.
    finished_ = true;
    std::exception_ptr first_failure;
    each_part([&](RunOutput &part) {
        try {
            part.finish(*this);
        } catch (const std::exception &) {
            // Later parts must still write what they have open, so the first failure is kept and
            // thrown after the walk.
            if (!first_failure)
                first_failure = std::current_exception();
        }
    });
    if (first_failure)
        std::rethrow_exception(first_failure);
}

/* ---------------------------------------------------------------------
** Trace
*/

/* What the trace says about an element, one fact per entry; an entry
** changes exactly when what it describes changes. */
std::vector<std::string> ScriptRun::element_facts(const HostElement &e) const
{
    std::vector<std::string> facts = element_shown_facts(e);
    // trace_changes_of() compares facts by their place in this list, so their order must stay the
    // same from one update to the next.
    facts.push_back(e.hidden() ? "hidden" : "shown");
    return facts;
}

static std::string element_title(const HostElement &e, const std::string &name)
{
    return std::to_string(e.index) + (name.empty() ? "" : " " + name);
}

void ScriptRun::take_new_key_events()
{
    if (panel_) {
        auto gauges = panel_->gauges();
        // Each gauge has its own count, which starts at 0 when the gauge is first seen here, so
        // events it logged earlier are reported then. The label is left out when the window has
        // one gauge.
        for (auto &[label, s] : gauges)
            take_key_events_of(*s, panel_keys_taken_[s], gauges.size() > 1 ? label + ": " : "");
        return;
    }
    if (!session_)
        return;
    take_key_events_of(*session_, keys_taken_, "");
}

void ScriptRun::take_key_events_of(GaugeSession &s, size_t &taken, const std::string &label)
{
    KeyEventLog &log = s.keys();
    if (taken > log.size())
        taken = 0; /* the log was cleared */
    std::vector<KeyEvent> fresh = log.since(taken);
    // The count moves on before the events are handed out, so a part that calls
    // take_new_key_events() from its hook does not get the same ones again.
    taken = log.size();
    for (const KeyEvent &k : fresh) {
        say("update " + std::to_string(k.update_number) + ": " + label + "key event " + std::to_string(k.event) + " (" +
            host_hex(k.event) + ") value " + std::to_string(k.value));
        each_part([&](RunOutput &part) { part.key_event(*this, k); });
    }
}

void ScriptRun::remember_state()
{
    for (const auto &e : session().elements().elements())
        seen_[e->record] = element_facts(*e);
}

void ScriptRun::trace_changes()
{
    if (!panel_) {
        trace_changes_of(session(), "");
        return;
    }
    auto gauges = panel_->gauges();
    for (auto &[label, s] : gauges)
        trace_changes_of(*s, gauges.size() > 1 ? label + ": " : "");
}

// Facts are compared place by place with those last seen. If "at 10, shown" becomes "at 12,
// shown", only "at 12" is printed. A new element has an empty list in seen_, so all its facts are
// printed.
void ScriptRun::trace_changes_of(GaugeSession &s, const std::string &label)
{
    for (const auto &e : s.elements().elements()) {
        std::vector<std::string> facts = element_facts(*e);
        std::vector<std::string> &seen = seen_[e->record];
        std::string changed;
        for (size_t k = 0; k < facts.size(); k++) {
            if (trace_mode_ == TraceMode::All || k >= seen.size() || seen[k] != facts[k])
                changed += (changed.empty() ? "" : ", ") + facts[k];
        }
        seen = std::move(facts);
        if (!changed.empty())
            say("update " + std::to_string(s.update_number()) + ": " + label + element_title(*e, element_name(*e)) +
                ": " + changed);
    }
}

// All gauges of a panel are updated before any event is reported, whichever gauge is chosen. Key
// events are traced ahead of element changes.
void ScriptRun::update()
{
    if (panel_) {
        for (auto &gauge : panel_->gauges())
            gauge.second->update();
    } else {
        session().update();
    }
    take_new_key_events();
    // Quiet leaves seen_ untouched, so the first trace after it shows what changed over all the
    // quiet updates together.
    if (trace_mode_ != TraceMode::Quiet)
        trace_changes();
    each_part([&](RunOutput &part) { part.after_update(*this); });
}

void ScriptRun::fly_panel(ScriptPanel &panel)
{
    session_.reset();
    panel_ = &panel;
    chosen_ = nullptr;
}

void ScriptRun::choose_gauge(const std::string &name)
{
    if (!panel_)
        throw HostError("gauge " + name + ": only a panel's script (panelhost panel --script) has several gauges");
    // gauge_named() throws before the assignment, so an unknown name leaves the earlier choice in
    // force.
    chosen_ = name.empty() ? nullptr : &panel_->gauge_named(name);
}

// Reads the facts without storing them in seen_, so listing the elements does not alter what the
// next update traces.
void ScriptRun::show_elements()
{
    GaugeSession &s = session();
    say("elements after update " + std::to_string(s.update_number()) + ":");
    for (const auto &e : s.elements().elements()) {
        std::string line = "  " + element_title(*e, element_name(*e)) + " (" +
                           element_kind_name(e->record->element_kind) + ", image_flags " +
                           host_hex(e->record->image_flags) + ")";
        for (const std::string &fact : element_facts(*e))
            line += ", " + fact;
        say(line);
    }
}
