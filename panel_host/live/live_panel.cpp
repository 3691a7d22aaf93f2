/* live_panel.cpp: a panel window flown live (live_panel.h). */
#include "live/live_panel.h"
#include "live/live_probe.h"

#include "base/host_text.h"
#include "render/panel_render.h"
#include "report/file_bytes.h"
#include "services/torque_units.h"

#include <cmath>

LivePanel::LivePanel(std::ostream &trace, const std::string &cfg_path, int window,
                     std::vector<std::string> gauge_dirs)
    : trace_(trace), cfg_(read_panel_cfg(cfg_path))
{
    if (cfg_.windows.empty())
        throw HostError(cfg_path + ": no [WindowNN] section");
    int number = window >= 0 ? window : cfg_.windows[0].number;
    if (!cfg_.window(number))
        throw HostError(cfg_path + ": no [Window" + std::string(number < 10 ? "0" : "") + std::to_string(number) +
                        "] section");
    PanelOptions options;
    options.gauge_dirs = gauge_dirs.empty() ? default_gauge_dirs(cfg_path) : std::move(gauge_dirs);
    view_ = std::make_unique<PanelView>(cfg_, std::vector<int>{number}, options);
}

LivePanel::~LivePanel() = default;

std::string LivePanel::title()
{
    const PanelWindowCfg *w = window().cfg;
    return cfg_.path + " [" + w->section + "]" + (w->title.empty() ? "" : " " + w->title);
}

void LivePanel::start()
{
    view_->start();
    trace_ << "panel " << title() << ":\n";
    for (const PanelPlacement &p : window().placements) {
        trace_ << "  " << p.line->key << " " << p.line->reference() << ": ";
        if (p.drawn())
            trace_ << "at " << p.box.x << "," << p.box.y << " " << p.box.width << "x" << p.box.height << "\n";
        else
            trace_ << "not shown: " << p.problem() << "\n";
    }
}

bool LivePanel::flying()
{
    for (auto &in : view_->instruments())
        if (in->started && in->problem.empty())
            return true;
    return false;
}

void LivePanel::update()
{
    view_->update();
    updates_++;
    engine_after_update();
    if (listener_)
        listener_();
}

void LivePanel::reset()
{
    view_->kill();
    keys_seen_.clear();
    start();
}

void LivePanel::finish()
{
    if (flying())
        trace_ << "kill\n";
    view_->kill();
}

RenderImage LivePanel::picture()
{
    return view_->picture(window());
}

void LivePanel::save_picture(const std::string &path)
{
    RenderImage img = picture();
    write_whole_file(path, png_file_bytes(img));
    trace_ << "png " << path << " (" << img.width << "x" << img.height << ") after update " << updates_ << "\n";
}

/* ---------------------------------------------------------------------
** Pointer
*/
const PanelPlacement *LivePanel::gauge_at(int x, int y, int *gx, int *gy)
{
    return view_->placement_at(window(), x, y, gx, gy);
}

void LivePanel::click(int x, int y)
{
    int gx = 0, gy = 0;
    const PanelPlacement *p = gauge_at(x, y, &gx, &gy);
    std::string at = "click " + std::to_string(x) + "," + std::to_string(y) + ": ";
    if (!p) {
        trace_ << at << "no gauge there\n";
        return;
    }
    ClickResult result = p->instrument->session->click(gx, gy);
    trace_ << at << p->line->reference() << " at " << gx << "," << gy << ": " << result.outcome << "\n";
}

int32_t LivePanel::cursor_at(int x, int y)
{
    int gx = 0, gy = 0, row = 0;
    const PanelPlacement *p = gauge_at(x, y, &gx, &gy);
    MouseRects *mouse = p ? &p->instrument->session->mouse() : nullptr;
    const MouseRect *area = mouse && mouse->registered() ? mouse->area_at(gx, gy, &row) : nullptr;
    return area ? area->cursor : -1;
}

std::string LivePanel::area_text(int x, int y)
{
    int gx = 0, gy = 0;
    const PanelPlacement *p = gauge_at(x, y, &gx, &gy);
    if (!p)
        return "";
    int32_t code = cursor_at(x, y);
    return p->line->reference() + " pixel " + std::to_string(gx) + "," + std::to_string(gy) +
           (code >= 0 ? ", cursor " + std::to_string(code) : "");
}

std::string LivePanel::probe(int x, int y)
{
    int gx = 0, gy = 0;
    const PanelPlacement *p = gauge_at(x, y, &gx, &gy);
    std::string text = "element at " + std::to_string(x) + "," + std::to_string(y) + ": ";
    if (!p) {
        text += "no gauge there";
    } else {
        ElementProbe probe = probe_elements(p->instrument->session->elements(), gx, gy);
        text += p->line->reference() + " pixel " + std::to_string(gx) + "," + std::to_string(gy) + ", " +
                (probe.shown ? describe_element(*probe.shown, probe.shown->name) : "none drawn here");
        for (const HostElement *e : probe.hidden)
            text += "; hidden here: " + describe_element(*e, e->name);
    }
    trace_ << text << "\n";
    return text;
}

/* ---------------------------------------------------------------------
** Variables: the window's `set` lines (live_variables.h) applied to the
** panel's one store
*/
std::vector<LiveVariable> LivePanel::variables()
{
    std::vector<LiveVariable> all;
    for (auto &in : view_->instruments()) {
        if (!in->problem.empty())
            continue;
        for (const LiveVariable &v : live_variables_read(*in->session)) {
            bool known = false;
            for (const LiveVariable &a : all)
                known = known || a.token == v.token;
            if (!known)
                all.push_back(v);
        }
    }
    return all;
}

/* "set NAME FORM VALUE" or "set NAME null", as live_variables.h makes them. */
void LivePanel::store(const std::string &set_line)
{
    std::vector<ScriptWord> w = split_script_line(set_line);
    uint32_t token = ScriptParser::token(w.at(1).text);
    VariableStore &vars = view_->vars();
    const std::string &form = w.at(2).text;
    if (form == "null")
        vars.set_null_text(token);
    else if (form == "text")
        vars.set_text(token, w.at(3).text);
    else if (form == "int")
        vars.set_int(token, ScriptParser::integer(w.at(3).text));
    else if (form == "percent")
        vars.set_double(token, torque_raw_for_percent(ScriptParser::number(w.at(3).text)));
    else
        vars.set_double(token, ScriptParser::number(w.at(3).text));
    trace_ << "set " << vars.describe(token) << "\n";
}

void LivePanel::set_variable(const LiveVariable &var, const std::string &typed)
{
    store(live_set_line(var, typed));
}

void LivePanel::set_null(const LiveVariable &var)
{
    store(live_null_line(var));
}

void LivePanel::nudge(const LiveVariable &var, double steps)
{
    std::string line = live_nudge_line(view_->vars(), var, steps);
    if (line.empty())
        throw HostError(var.name + " is a text: type one, or Null");
    store(line);
}

/* ---------------------------------------------------------------------
** Model engine, answering the key events of every gauge
*/
void LivePanel::engine(const std::string &what)
{
    if (what == "on") {
        engine_ = std::make_unique<EngineModel>();
        trace_ << "engine on: throttle " << host_number(engine_->throttle()) << " percent\n";
        write_engine_torques();
    } else if (what == "off") {
        engine_.reset();
        trace_ << "engine off: the torques keep their last values\n";
    } else if (engine_ && what.rfind("throttle ", 0) == 0) {
        engine_->set_throttle(ScriptParser::number(what.substr(9)));
        trace_ << "engine throttle " << host_number(engine_->throttle()) << " percent by hand\n";
    } else {
        throw HostError("engine " + what + ": the engine is off");
    }
}

double LivePanel::engine_throttle()
{
    return engine_ ? engine_->throttle() : std::nan("");
}

void LivePanel::write_engine_torques()
{
    for (const char *name : {"torque_1", "torque_2"})
        view_->vars().set_double(variable_by_name(name)->token, engine_->torque_raw());
}

void LivePanel::engine_after_update()
{
    for (auto &in : view_->instruments()) {
        const std::vector<KeyEvent> &events = in->session->keys().events();
        size_t &seen = keys_seen_[in->session.get()];
        for (; seen < events.size(); seen++) {
            const KeyEvent &k = events[seen];
            trace_ << "update " << updates_ << ": key event " << k.event << " (" << host_hex(k.event) << ") value "
                   << k.value << " from " << in->reference << "\n";
            if (engine_ && engine_->key_event(k.event))
                trace_ << "update " << updates_ << ": engine throttle " << host_number(engine_->throttle())
                       << " percent after " << k.event << "\n";
        }
    }
    if (engine_) {
        engine_->step();
        write_engine_torques();
    }
}

Script LivePanel::parse_script(const std::string &)
{
    throw HostError("scenarios play in the live window of a single gauge, not of a panel");
}

void LivePanel::play(const Script &)
{
}
