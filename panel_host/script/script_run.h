/* script_run.h: the running side of a scenario script.
**
** A ScriptRun owns the gauge session, prints the trace and holds the parts
** of the run that keep state from one update to the next (a CSV file, a
** strip of frames, a report, the model engine, the live window).  Those
** parts live in the libraries above this one, which the run does not know:
** each library defines a RunSlot for each kind of part it makes and puts
** a RunOutput there.  The run calls the parts in the order of their slots'
** ranks, lowest first, after each update and when it ends; the ranks fall
** in bands, as an update flows through the parts:
**
**     ORDER: RunRank
**     RUN_RECORDS  parts that record the update as the gauge left it
**     RUN_ANSWERS  parts that answer its key events and set what the next
**                  update reads, after every record saw the update
**     RUN_PACES    last: parts that show the update and pace the run
**
** Every trace line goes through say(), which writes it to the trace stream
** and hands it to each part (the report keeps them); key events the gauge
** sends are handed to each part once, as the run first sees them.
*/
#ifndef PANEL_HOST_SCRIPT_RUN_H
#define PANEL_HOST_SCRIPT_RUN_H

#include "base/host_error.h"
#include "services/gauge_session.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class ScriptRun;

/* ORDER: the bands of ranks (comment above). */
enum RunRank { RUN_RECORDS = 100, RUN_ANSWERS = 200, RUN_PACES = 300 };

/* One kind of part of a run, defined (static, for the whole program) by
** the library that makes it: report/run_parts.h, live/live_session.cpp.
** Ranks are distinct: a band plus the slot's place in it. */
struct RunSlot {
    const char *name; /* "csv", "strip", ...: for messages */
    int rank;
};

/* One part of a run's output; every hook has a default that does nothing. */
class RunOutput {
public:
    virtual ~RunOutput() = default;
    /* After each update, once its trace is printed. */
    virtual void after_update(ScriptRun &) {}
    /* A key event, once, after the update or click in which it was sent. */
    virtual void key_event(ScriptRun &, const KeyEvent &) {}
    /* A trace line (without its line end) as it is printed. */
    virtual void trace_line(ScriptRun &, const std::string &) {}
    /* The part is being replaced or the run is ending: write what is open. */
    virtual void finish(ScriptRun &) {}
};

/* An element named by its 1-based index in tree order or by a name: an
** alias from a `name` line or the name the host gives the gauge's element. */
struct ElementRef {
    int index = 0;
    std::string name;
    std::string text() const { return index ? std::to_string(index) : name; }
};

struct ScriptOptions {
    std::string module_override;          /* --module: replaces the script's module */
    std::string script_dir;               /* the script's folder, where its module is looked for first */
    std::vector<std::string> search_dirs; /* where relative module names are looked for after it and "." */
    std::string output_dir;               /* base of relative output files; empty: cwd */
    /* For tests of the host's own failures: the host's services during
    ** this update (0: none) fail as if an allocation did. */
    int fail_allocation_at_update = 0;
};

/* The file a script's module name means: an absolute name as given; a
** relative one beside the script, then in the current folder, then in
** the search folders.  "" when there is none, with *looked (when given)
** the folders tried, in order, as full paths. */
std::string find_module_file(const std::string &name, const ScriptOptions &options, std::string *looked);

/* Reads the catalogue beside the module a script names (or --module's),
** when the module is found: the script's later lines may use its names.
** Throws HostError for a faulty catalogue. */
void read_script_module_catalogue(const std::string &name, const ScriptOptions &options);

/* What `update` prints after each update. */
enum class TraceMode { Changes, All, Quiet };

/* The gauges of a panel window that a script flies (panelhost panel
** --script), all reading one variable store.  The run's session is the
** gauge the script chose with `gauge NAME`, the first gauge until then;
** with none chosen, clicks are in window pixels and pictures show the
** window. */
class ScriptPanel {
public:
    virtual ~ScriptPanel() = default;
    /* The running gauges in the order of their first lines, each with
    ** the label traces give it ("gauge01 velkaro!velkaro"). */
    virtual std::vector<std::pair<std::string, GaugeSession *>> gauges() = 0;
    /* The gauge a `gauge` line names; throws HostError saying what the
    ** window holds when none matches. */
    virtual GaugeSession &gauge_named(const std::string &name) = 0;
    /* A click at window pixel (x, y), handed to the gauge drawn on top
    ** there; returns what the trace says of it. */
    virtual std::string click_window(int x, int y) = 0;
    /* The window's picture now. */
    virtual RenderImage window_picture() = 0;
};

class ScriptRun {
public:
    ScriptRun(std::ostream &trace, ScriptOptions options);
    ~ScriptRun(); /* finish()es a run that was not; reports a failure on stderr */
    ScriptRun(const ScriptRun &) = delete;
    ScriptRun &operator=(const ScriptRun &) = delete;

    /* One trace line, without its line end. */
    void say(const std::string &line);
    const ScriptOptions &options() const { return options_; }

    /* Loads a module (closing any open session); name is resolved through
    ** the options' search directories unless it names an existing file. */
    void load(const std::string &name);
    /* A session is there: a module loaded, or a panel with a running gauge. */
    bool loaded() const { return session_ != nullptr || (panel_ && !panel_->gauges().empty()); }
    GaugeSession &session(); /* throws HostError when no module is loaded */

    HostElement &element(const ElementRef &ref);
    void set_alias(const std::string &name, int index) { aliases_[name] = index; }
    /* The name traces use: alias, else the host's name of the element. */
    std::string element_name(const HostElement &e) const;

    /* One full update (routine, generate 0, draw), then the trace of what
    ** changed and the parts in their order. */
    void update();
    void set_trace_mode(TraceMode mode) { trace_mode_ = mode; }

    /* The part in slot, or null; set_part finishes the part it replaces
    ** (a null part empties the slot). */
    RunOutput *part(const RunSlot &slot) const;
    void set_part(const RunSlot &slot, std::unique_ptr<RunOutput> output);

    /* Ends the run: every part writes what it has open, in rank order.
    ** Throws the first failure, after all parts have been tried. */
    void finish();

    /* path, taken relative to the output directory unless absolute. */
    std::string output_path(const std::string &path) const;

    /* Every element's state, one line each. */
    void show_elements();
    /* Marks the current state as seen, so the next trace shows changes from here. */
    void remember_state();

    /* The key events sent since the last call: traced, then handed to the parts. */
    void take_new_key_events();

    /* From now on the run flies the gauges of panel (which outlives the
    ** run) instead of a module of its own; `module` lines are refused. */
    void fly_panel(ScriptPanel &panel);
    ScriptPanel *panel() const { return panel_; }
    /* `gauge NAME`: the gauge later lines address; "" goes back to the
    ** window (clicks in window pixels, pictures of the window). */
    void choose_gauge(const std::string &name);
    bool window_chosen() const { return panel_ && !chosen_; }

private:
    /* f(part) for each part, in rank order. */
    template <class F> void each_part(F f)
    {
        for (auto &entry : parts_)
            if (RunOutput *part = entry.second.second.get())
                f(*part);
    }
    std::vector<std::string> element_facts(const HostElement &e) const;
    void trace_changes();
    void trace_changes_of(GaugeSession &s, const std::string &label);
    void take_key_events_of(GaugeSession &s, size_t &taken, const std::string &label);

    std::ostream &trace_;
    ScriptOptions options_;
    std::unique_ptr<GaugeSession> session_;
    std::map<std::string, int> aliases_;
    /* By rank; a slot once filled keeps its entry (null when emptied), so
    ** that a part may fill or empty slots while the run walks them. */
    std::map<int, std::pair<const RunSlot *, std::unique_ptr<RunOutput>>> parts_;
    TraceMode trace_mode_ = TraceMode::Changes;
    std::map<const ElementHeader *, std::vector<std::string>> seen_;
    size_t keys_taken_ = 0;
    bool finished_ = false;
    ScriptPanel *panel_ = nullptr;
    GaugeSession *chosen_ = nullptr;
    std::map<const GaugeSession *, size_t> panel_keys_taken_;
};

#endif
