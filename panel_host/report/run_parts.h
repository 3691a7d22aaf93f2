/* run_parts.h: the parts of a script run that the report commands keep:
** the CSV file, the strip of frames, the HTML report and the model engine,
** each in its slot of the ScriptRun (below, with its rank: script_run.h).
**
** A part is made by its command (`csv`, `strip`, `report`, `engine on`)
** and ends when a command closes it, another of its kind replaces it, or
** the run ends; then it writes what it holds.  A finished strip (one that
** took its COUNT frames) stays in its slot, closed, until replaced.
*/
#ifndef PANEL_HOST_RUN_PARTS_H
#define PANEL_HOST_RUN_PARTS_H

#include "base/output_file.h"
#include "render/render_scene.h"
#include "report/engine_model.h"
#include "report/html_report.h"
#include "report/value_ref.h"
#include "script/script.h"

#include <memory>
#include <string>
#include <vector>

/* ORDER: the slots of these parts, as they see each update and finish:
** the three records (the strip before the report, to which a strip adds
** itself when it finishes), then the engine, which answers the update. */
inline constexpr RunSlot CSV_SLOT{"csv", RUN_RECORDS + 1};
inline constexpr RunSlot STRIP_SLOT{"strip", RUN_RECORDS + 2};
inline constexpr RunSlot REPORT_SLOT{"report", RUN_RECORDS + 3};
inline constexpr RunSlot ENGINE_SLOT{"engine", RUN_ANSWERS + 1};

/* One row per update, the columns' values as the gauge left them; the
** file gets its name when the CSV is closed (base/output_file.h), also after
** a step failed or the gauge faulted, with the rows up to it. */
class CsvOutput : public RunOutput {
public:
    /* Creates the file (and missing folders) and writes the header; throws OutputError. */
    CsvOutput(std::string path, const std::vector<ValueRef> &columns);
    const std::string &path() const { return path_; }
    void after_update(ScriptRun &run) override;
    void finish(ScriptRun &run) override;

private:
    void put(const std::string &line);
    std::string path_;
    std::vector<ValueRef> columns_;
    std::unique_ptr<OutputFile> file_;
};

/* Frames side by side in one PNG file. */
struct FrameStrip {
    std::string path;
    int scale = 1;
    int every = 0; /* take a frame after every `every`-th update; 0: only `frame` lines */
    int count = 0; /* frames wanted when taken automatically */
};

class StripOutput : public RunOutput {
public:
    explicit StripOutput(FrameStrip strip) : strip_(std::move(strip)) {}
    bool open() const { return !closed_; }
    const FrameStrip &strip() const { return strip_; }
    void add_frame(RenderImage frame, int update);
    void after_update(ScriptRun &run) override;
    /* Writes the PNG (and adds it to an open report). */
    void finish(ScriptRun &run) override;

private:
    FrameStrip strip_;
    int updates_seen_ = 0;
    std::vector<RenderImage> frames_;
    std::vector<int> updates_; /* the update of each frame */
    bool closed_ = false;
};

class ReportOutput : public RunOutput {
public:
    ReportOutput(ScriptRun &run, std::string path, std::string title, std::string script_file);
    HtmlReport &report() { return report_; }
    void after_update(ScriptRun &run) override;
    void key_event(ScriptRun &run, const KeyEvent &k) override;
    void trace_line(ScriptRun &run, const std::string &line) override;
    void finish(ScriptRun &run) override;

private:
    HtmlReport report_;
    bool written_ = false;
};

class EngineOutput : public RunOutput {
public:
    explicit EngineOutput(const EngineModel &model) : model_(model) {}
    EngineModel &model() { return model_; }
    /* Writes the engine's torques into torque_1 and torque_2. */
    void write_torques(ScriptRun &run);
    void key_event(ScriptRun &run, const KeyEvent &k) override;
    /* Answers the update's key events, then one update's worth of lag. */
    void after_update(ScriptRun &run) override;

private:
    EngineModel model_;
    std::vector<KeyEvent> pending_; /* the events since the last update */
};

/* The run's parts, or null where the slot is empty (a strip: or closed). */
CsvOutput *csv_of(ScriptRun &run);
StripOutput *strip_of(ScriptRun &run);
HtmlReport *report_of(ScriptRun &run);
EngineOutput *engine_of(ScriptRun &run);

/* The gauge as the last update drew it, composed from the host's element
** state; throws HostError when the gauge has installed no elements. */
RenderImage current_picture(ScriptRun &run);

/* The current picture into the open strip, else into the report (`frame`). */
void take_frame(ScriptRun &run, const std::string &caption, int scale);

#endif
