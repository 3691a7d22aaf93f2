/* panel_script.cpp: the window's gauges for a script, and `gauge`. */
#include "panel/panel_script.h"

#include "script/command_line_set.h"

#include <cctype>

// Lets a scenario script drive the gauges of one panel window, and applies --set steps to the
// variables all gauges share. PanelScriptWindow answers a ScriptRun from the window's placements:
// by name for a chosen gauge, by pixel for a click on the window. run_panel_sets uses a small
// stand-alone panel instead, which offers one session as the way to the shared store. Names are
// compared in lower case throughout.
static std::string lower(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        c = (char)std::tolower((unsigned char)c);
    return out;
}

static std::string label_of(const PanelPlacement &p)
{
    return p.line->key + " " + p.line->reference();
}

/* Each running gauge once, labelled by its first line in the window. */
std::vector<std::pair<std::string, GaugeSession *>> PanelScriptWindow::gauges()
{
    std::vector<std::pair<std::string, GaugeSession *>> list;
    for (const PanelPlacement &p : window_.placements) {
        if (!p.drawn())
            continue;
        // Two lines naming the same gauge share one session, so sessions are compared by address;
        // without this a script's update would run such a gauge twice.
        GaugeSession *s = p.instrument->session.get();
        bool seen = false;
        for (auto &entry : list)
            seen |= entry.second == s;
        if (!seen)
            list.emplace_back(label_of(p), s);
    }
    return list;
}

GaugeSession &PanelScriptWindow::gauge_named(const std::string &name)
{
    std::string wanted = lower(name), held;
    for (const PanelPlacement &p : window_.placements) {
        // Lines are tried in file order and the first match decides. If that line's gauge is not
        // running, the call throws with its problem and does not look for a later match.
        bool named = lower(p.line->key) == wanted || lower(p.line->reference()) == wanted ||
                     (p.instrument && lower(p.instrument->name()) == wanted);
        if (named && p.drawn())
            return *p.instrument->session;
        if (named)
            throw HostError("gauge " + name + ": " + label_of(p) + " is not running: " + p.problem());
        // Gathers the lines passed over, so that the final message can tell the user which names
        // would have worked.
        held += (held.empty() ? "" : ", ") + label_of(p);
    }
    throw HostError("gauge " + name + ": no such gauge in the window (it holds " + (held.empty() ? "none" : held) +
                    ")");
}

std::string PanelScriptWindow::click_window(int x, int y)
{
    int gx = 0, gy = 0;
    // The view finds the topmost drawn gauge and turns the window pixel into a pixel of that
    // gauge's own picture, which is what its session expects. Only drawn placements are returned,
    // so the instrument is there to use.
    const PanelPlacement *p = view_.placement_at(window_, x, y, &gx, &gy);
    if (!p)
        return "no gauge there";
    ClickResult result = p->instrument->session->click(gx, gy);
    return label_of(*p) + " at " + std::to_string(gx) + "," + std::to_string(gy) + ": " + result.outcome;
}

RenderImage PanelScriptWindow::window_picture()
{
    return view_.picture(window_);
}

/* The view's variable store as a script run sees it: through any one of
** its gauges' sessions, since they all share it. */
class PanelStore : public ScriptPanel {
public:
    explicit PanelStore(GaugeSession &session) : session_(session) {}
    std::vector<std::pair<std::string, GaugeSession *>> gauges() override
    {
        return {
            {"panel", &session_}
        };
    }
    GaugeSession &gauge_named(const std::string &) override { return session_; }
    std::string click_window(int, int) override { return "no gauge there"; }
    RenderImage window_picture() override { return RenderImage(); }

private:
    GaugeSession &session_;
};

void run_panel_sets(PanelView &view, const std::vector<ScriptStep> &sets, std::ostream &trace)
{
    // Without an instrument there is no session to reach the variables through, and front() on an
    // empty list would be undefined.
    if (sets.empty() || view.instruments().empty())
        return;
    PanelStore store(*view.instruments().front()->session);
    ScriptRun run(trace, ScriptOptions());
    run.fly_panel(store);
    run_command_line_sets(sets, run);
    run.finish();
}

static ScriptAction parse_gauge(const ScriptLine &line, ScriptParser &)
{
    std::string name = line.args() ? line.arg(0) : "";
    // The action holds its own copy of the name, because it runs after the parsing is over. An
    // empty name directs clicks back to the window.
    return [name](ScriptRun &run) {
        run.choose_gauge(name);
        run.say(name.empty() ? "gauge: the window (clicks in window pixels)" : "gauge " + name);
    };
}

void add_panel_script_commands(ScriptCommands &commands)
{
    commands.add({"gauge", "gauge [NAME]", parse_gauge});
}
