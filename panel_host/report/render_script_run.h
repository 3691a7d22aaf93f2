/* render_script_run.h: what the render and engine commands keep for one
** ScriptRun: the open report, the strip being collected, the model
** engine.
**
** The state lives in one update observer of the run (key "render_script",
** which runs after the built-in "csv" one, so a CSV row shows what the
** gauge saw in its update), and so ends with the run: its destructor
** writes a strip or report still open.  After each update it takes the
** strip's frame, samples the report's charts, and then lets the engine
** answer the update's key events and move the torques for the next one.
*/
#ifndef PANEL_HOST_RENDER_SCRIPT_RUN_H
#define PANEL_HOST_RENDER_SCRIPT_RUN_H

#include "report/engine_model.h"
#include "render/render_scene.h"
#include "report/render_script_report.h"
#include "script/script.h"

#include <memory>
#include <string>
#include <vector>

/* Frames side by side in one PNG file. */
struct FrameStrip {
    std::string path;
    int scale = 1;
    int every = 0;  /* take a frame after every `every`-th update; 0: only `frame` lines */
    int count = 0;  /* frames wanted when taken automatically */
    int updates_seen = 0;
    std::vector<RenderImage> frames;
    std::vector<int> updates; /* the update of each frame */
};

struct ModelEngineRun {
    EngineModel model;
    const GaugeSession *session = nullptr; /* whose key events were read */
    size_t keys_seen = 0;
};

class RenderScriptRun {
public:
    explicit RenderScriptRun(ScriptRun &run) : run_(run), trace_(run.trace()) {}
    ~RenderScriptRun(); /* writes what is still open; reports a failure on stderr */

    ScriptRun &run() { return run_; }

    /* Report */
    void open_report(const std::string &path, const std::string &title, const std::string &script_file);
    void close_report();
    HtmlReport *report() { return report_.get(); }

    /* Strip */
    void open_strip(FrameStrip strip);
    void close_strip();
    FrameStrip *strip() { return strip_.get(); }

    /* The current picture into the open strip, else into the report (`frame`). */
    void take_frame(const std::string &caption, int scale);

    /* Engine */
    void engine_on(EngineModel model);
    void engine_off();
    ModelEngineRun *engine() { return engine_.get(); }
    /* Writes the engine's torques into torque_1 and torque_2. */
    void write_engine_torques();

    void after_update();

private:
    void engine_after_update();

    ScriptRun &run_;
    std::ostream &trace_; /* the run's trace stream, which outlives the run */
    std::unique_ptr<HtmlReport> report_;
    std::unique_ptr<FrameStrip> strip_;
    std::unique_ptr<ModelEngineRun> engine_;
};

/* The state of run, made (and hooked to its updates) on first use. */
RenderScriptRun &render_script_run(ScriptRun &run);

/* The gauge as the last update drew it, composed from the host's element
** state; throws HostError when the gauge has installed no elements. */
RenderImage current_picture(ScriptRun &run);

/* The model engine's lever in percent, NaN while no engine runs. */
double engine_throttle_of(ScriptRun &run);

#endif
