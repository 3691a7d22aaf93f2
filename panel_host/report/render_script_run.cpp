/* render_script_run.cpp: the render and engine commands' state per run,
** the current picture, strips, and the model engine's part of an update. */
#include "report/render_script_run.h"
#include "base/host_text.h"
#include "render/panel_render.h"
#include "report/render_script_files.h"

#include <cmath>
#include <iostream>
#include <map>

#define TORQUE_1_TOKEN 0x88u
#define TORQUE_2_TOKEN 0xABu

/* ---------------------------------------------------------------------
** One state per run
*/

/* Weak, so that a run that has ended leaves no state behind: the one
** strong reference is the run's own observer. */
static std::map<const ScriptRun *, std::weak_ptr<RenderScriptRun>> states;

RenderScriptRun &render_script_run(ScriptRun &run)
{
    std::shared_ptr<RenderScriptRun> state = states[&run].lock();
    if (!state) {
        state = std::make_shared<RenderScriptRun>(run);
        states[&run] = state;
        run.set_update_observer("render_script", [state](ScriptRun &) { state->after_update(); });
    }
    return *state;
}

RenderScriptRun::~RenderScriptRun()
{
    /* The run is ending: write what it left open, reading nothing more of it. */
    try {
        if (report_)
            report_->detach();
        close_strip();
        close_report();
    } catch (const std::exception &e) {
        std::cerr << e.what() << "\n";
    }
    report_.reset();
    states.erase(&run_);
}

void RenderScriptRun::after_update()
{
    if (strip_ && strip_->every > 0) {
        strip_->updates_seen++;
        if (strip_->updates_seen % strip_->every == 0) {
            strip_->frames.push_back(current_picture(run_));
            strip_->updates.push_back(run_.session().update_number());
            if ((int)strip_->frames.size() >= strip_->count)
                close_strip();
        }
    }
    if (report_)
        report_->after_update();
    /* Last, so that everything above saw the torques of this update. */
    engine_after_update();
}

/* ---------------------------------------------------------------------
** Pictures
*/
RenderImage current_picture(ScriptRun &run)
{
    ElementServices &elements = run.session().elements();
    if (elements.elements().empty() || !elements.root())
        throw HostError("nothing to draw: the gauge has not installed its elements");
    /* The one-shot form keeps no cache between frames, so a kill and a new
    ** install, which free and reload the bitmaps, need no care here. */
    RenderImage img = plot_elements_image(elements.root(), elements);
    if (img.width <= 0 || img.height <= 0)
        throw HostError("nothing to draw: the root element has no bitmap");
    return img;
}

void RenderScriptRun::take_frame(const std::string &caption, int scale)
{
    if (!strip_ && !report_)
        throw HostError("frame: no strip or report is open (start one with 'strip FILE' or 'report FILE')");
    RenderImage img = current_picture(run_);
    int update = run_.session().update_number();
    /* Into the strip, which joins the report whole when it is written;
    ** straight into the report only when no strip is open. */
    if (strip_) {
        strip_->frames.push_back(img);
        strip_->updates.push_back(update);
    } else {
        report_->add_picture(caption.empty() ? "update " + std::to_string(update) : caption, image_scaled(img, scale));
    }
    trace_ << "frame after update " << update << (caption.empty() ? "" : ": " + caption) << "\n";
}

/* ---------------------------------------------------------------------
** Strips and reports
*/
void RenderScriptRun::open_strip(FrameStrip strip)
{
    close_strip();
    strip_ = std::make_unique<FrameStrip>(std::move(strip));
}

void RenderScriptRun::close_strip()
{
    if (!strip_)
        return;
    std::unique_ptr<FrameStrip> strip = std::move(strip_);
    if (strip->frames.empty()) {
        trace_ << "strip " << strip->path << ": no frames, nothing written\n";
        return;
    }
    RenderImage img = image_scaled(image_strip(strip->frames), strip->scale);
    write_whole_file(strip->path, png_bytes(img));
    std::string updates;
    for (int u : strip->updates)
        updates += (updates.empty() ? "" : ", ") + std::to_string(u);
    std::string caption = "strip " + strip->path + ": " + std::to_string(strip->frames.size()) +
                          " frames, after updates " + updates;
    trace_ << caption << " (" << img.width << "x" << img.height << ")\n";
    if (report_)
        report_->add_picture(caption, img);
}

void RenderScriptRun::open_report(const std::string &path, const std::string &title, const std::string &script_file)
{
    close_report();
    report_ = std::make_unique<HtmlReport>(run_, path, title, script_file);
    trace_ << "report " << path << ": " << title << "\n";
}

void RenderScriptRun::close_report()
{
    if (!report_)
        return;
    std::unique_ptr<HtmlReport> report = std::move(report_);
    report->write();
    std::string path = report->path();
    report.reset(); /* the trace has its own buffer again */
    trace_ << "report " << path << " written\n";
}

/* ---------------------------------------------------------------------
** Model engine
*/
void RenderScriptRun::engine_on(EngineModel model)
{
    engine_ = std::make_unique<ModelEngineRun>(ModelEngineRun{model, nullptr, 0});
    /* Events sent before the engine ran were not its to answer. */
    if (run_.loaded()) {
        engine_->session = &run_.session();
        engine_->keys_seen = run_.session().keys().size();
    }
    write_engine_torques();
}

void RenderScriptRun::engine_off()
{
    engine_.reset();
}

void RenderScriptRun::write_engine_torques()
{
    if (!engine_ || !run_.loaded())
        return;
    VariableStore &vars = run_.session().vars();
    vars.set_double(TORQUE_1_TOKEN, engine_->model.torque_raw());
    vars.set_double(TORQUE_2_TOKEN, engine_->model.torque_raw());
}

void RenderScriptRun::engine_after_update()
{
    if (!engine_ || !run_.loaded())
        return;
    GaugeSession &s = run_.session();
    const KeyEventView events = s.keys().events();
    if (&s != engine_->session || events.size() < engine_->keys_seen) {
        engine_->session = &s;
        engine_->keys_seen = 0;
    }
    for (; engine_->keys_seen < events.size(); engine_->keys_seen++) {
        const KeyEvent &k = events[engine_->keys_seen];
        if (engine_->model.key_event(k.event))
            trace_ << "update " << k.update_number << ": engine throttle " << host_number(engine_->model.throttle())
                         << " percent after " << k.event << "\n";
    }
    engine_->model.step();
    write_engine_torques();
}

double engine_throttle_of(ScriptRun &run)
{
    ModelEngineRun *engine = render_script_run(run).engine();
    return engine ? engine->model.throttle() : std::nan("");
}
