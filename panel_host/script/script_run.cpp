/* script_run.cpp: the running side of scripts: the session, element
** lookup, updates and the trace they print. */
#include "script/script.h"
#include "base/host_text.h"

#include <windows.h>

ScriptRun::ScriptRun(std::ostream &trace, ScriptOptions options) : trace_(trace), options_(std::move(options)) {}

ScriptRun::~ScriptRun() = default;

static bool file_exists(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ScriptRun::load(const std::string &name)
{
    std::string wanted = options_.module_override.empty() ? name : options_.module_override;
    std::string path;
    if (file_exists(wanted)) {
        path = wanted;
    } else {
        for (const std::string &dir : options_.search_dirs) {
            if (file_exists(dir + "/" + wanted)) {
                path = dir + "/" + wanted;
                break;
            }
        }
    }
    if (path.empty()) {
        std::string looked = ".";
        for (const std::string &dir : options_.search_dirs)
            looked += ", " + dir;
        throw HostError("module '" + wanted + "' not found (looked in " + looked + ")");
    }
    session_.reset();
    seen_.clear();
    keys_traced_ = 0;
    session_ = std::make_unique<GaugeSession>(path);
    const GaugeHeader *h = session_->gauge();
    trace_ << "module " << path << ": gauge \"" << h->name << "\", version " << h->version << ", " << h->size_mm
           << " mm\n";
}

GaugeSession &ScriptRun::session()
{
    if (!session_)
        throw HostError("no module loaded (a 'module' line must come first)");
    return *session_;
}

HostElement &ScriptRun::element(const ElementRef &ref)
{
    ElementServices &elements = session().elements();
    if (elements.elements().empty())
        throw HostError("element " + ref.text() + ": the gauge has not installed its elements");
    HostElement *e = nullptr;
    if (ref.index) {
        e = elements.element(ref.index);
    } else {
        auto alias = aliases_.find(ref.name);
        e = alias != aliases_.end() ? elements.element(alias->second) : elements.element_named(ref.name);
    }
    if (!e)
        throw HostError("element " + ref.text() + " does not exist (the gauge has " +
                        std::to_string(elements.elements().size()) + " elements)");
    return *e;
}

std::string ScriptRun::element_name(const HostElement &e) const
{
    for (const auto &alias : aliases_)
        if (alias.second == e.index)
            return alias.first;
    return e.name;
}

std::string ScriptRun::output_path(const std::string &path) const
{
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
    if (absolute || options_.output_dir.empty())
        return path;
    return options_.output_dir + "/" + path;
}

void ScriptRun::set_update_observer(const std::string &key, std::function<void(ScriptRun &)> observer)
{
    if (observer)
        observers_[key] = std::move(observer);
    else
        observers_.erase(key);
}

/* ---------------------------------------------------------------------
** Trace
*/

/* What the trace says about an element, one fact per entry; an entry
** changes exactly when what it describes changes. */
std::vector<std::string> ScriptRun::element_facts(const HostElement &e) const
{
    const ElementState &s = e.state;
    std::vector<std::string> facts;
    switch (e.record->element_kind) {
    case ELEMENT_STRING:
        facts.push_back("text " + host_quoted(s.text));
        facts.push_back("value " + host_number(s.value));
        break;
    case ELEMENT_NEEDLE:
    case ELEMENT_ICON:
        facts.push_back("value " + host_number(s.value));
        break;
    case ELEMENT_SLIDER:
        facts.push_back("shift_y " + host_number(s.shift_y));
        break;
    case ELEMENT_SPRITE:
        facts.push_back("shift_x " + host_number(s.shift_x));
        facts.push_back("shift_y " + host_number(s.shift_y));
        facts.push_back("turn " + host_number(s.turn));
        break;
    default:
        break;
    }
    facts.push_back(e.hidden() ? "hidden" : "shown");
    return facts;
}

static std::string element_title(const HostElement &e, const std::string &name)
{
    return std::to_string(e.index) + (name.empty() ? "" : " " + name);
}

void ScriptRun::trace_new_key_events()
{
    if (!session_)
        return;
    const KeyEventView events = session_->keys().events();
    for (; keys_traced_ < events.size(); keys_traced_++) {
        const KeyEvent &k = events[keys_traced_];
        trace_ << "update " << k.update_number << ": key event " << k.event << " (" << host_hex(k.event)
               << ") value " << k.value << "\n";
    }
}

void ScriptRun::remember_state()
{
    for (const auto &e : session().elements().elements())
        seen_[e->record] = element_facts(*e);
}

void ScriptRun::update()
{
    GaugeSession &s = session();
    s.update();
    trace_new_key_events();
    if (trace_mode_ != TraceMode::Quiet) {
        for (const auto &e : s.elements().elements()) {
            std::vector<std::string> facts = element_facts(*e);
            std::vector<std::string> &seen = seen_[e->record];
            std::string changed;
            for (size_t k = 0; k < facts.size(); k++) {
                if (trace_mode_ == TraceMode::All || k >= seen.size() || seen[k] != facts[k])
                    changed += (changed.empty() ? "" : ", ") + facts[k];
            }
            seen = facts;
            if (!changed.empty())
                trace_ << "update " << s.update_number() << ": " << element_title(*e, element_name(*e)) << ": "
                       << changed << "\n";
        }
    }
    for (auto &observer : observers_)
        observer.second(*this);
}

void ScriptRun::show_elements()
{
    GaugeSession &s = session();
    trace_ << "elements after update " << s.update_number() << ":\n";
    for (const auto &e : s.elements().elements()) {
        std::string line = "  " + element_title(*e, element_name(*e)) + " (" + element_kind_name(e->record->element_kind) +
                           ", image_flags " + host_hex(e->record->image_flags) + ")";
        for (const std::string &fact : element_facts(*e))
            line += ", " + fact;
        trace_ << line << "\n";
    }
}
