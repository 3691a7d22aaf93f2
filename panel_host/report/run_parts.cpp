/* run_parts.cpp: the CSV file, the strip, the report and the model engine
** of a run: what each does after an update and when it ends. */
#include "report/run_parts.h"
#include "base/host_paths.h"
#include "base/host_text.h"
#include "base/output_file.h"
#include "render/panel_render.h"
#include "report/output_bounds.h"

#include <algorithm>

// Parts of a run are looked up by slot, and each gathers its own material between updates: CSV
// rows go straight to the file, while the strip holds its frames and the report its samples until
// they finish. An explicit frame goes to the open strip first and to the report only when no strip
// is open; a strip that finishes then hands its joined picture to the report. For that hand-over
// the report must still be in its slot when the strip finishes. The engine works the other way
// round, queueing key events and writing torques back into the gauge's variables after an update.
#define TORQUE_1_TOKEN 0x88u
#define TORQUE_2_TOKEN 0xABu

CsvOutput *csv_of(ScriptRun &run)
{
    // The cast is unchecked, so nothing but a CsvOutput may ever be put in CSV_SLOT; the other
    // lookups rely on the same rule for their slots.
    return static_cast<CsvOutput *>(run.part(CSV_SLOT));
}

StripOutput *strip_of(ScriptRun &run)
{
    auto *strip = static_cast<StripOutput *>(run.part(STRIP_SLOT));
    // A closed strip still occupies its slot, so it is reported as null here and no caller adds a
    // frame to a file already written.
    return strip && strip->open() ? strip : nullptr;
}

HtmlReport *report_of(ScriptRun &run)
{
    auto *report = static_cast<ReportOutput *>(run.part(REPORT_SLOT));
    return report ? &report->report() : nullptr;
}

EngineOutput *engine_of(ScriptRun &run)
{
    return static_cast<EngineOutput *>(run.part(ENGINE_SLOT));
}

static int update_of(ScriptRun &run)
{
    // Gives 0 while no gauge is loaded, so a report can be opened and can take trace lines before
    // there is a session to ask.
    return run.loaded() ? run.session().update_number() : 0;
}

/* ---------------------------------------------------------------------
** CSV
*/
static std::string csv_cell(const std::string &text)
{
    // Only a cell holding a comma, a quote or a line feed is quoted, with inner quotes doubled:
    // a,"b" becomes "a,""b""", and plain numbers stay bare.
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

CsvOutput::CsvOutput(std::string path, const std::vector<ValueRef> &columns) : path_(std::move(path)), columns_(columns)
{
    // Uses the member path_, because the parameter was moved from in the initializer list and no
    // longer holds the path.
    file_ = std::make_unique<OutputFile>(path_, true);
    std::string header;
    for (size_t k = 0; k < columns_.size(); k++) {
        if (k)
            header += ',';
        header += csv_cell(columns_[k].label);
    }
    put(header);
}

/* Each row goes to the disk at once: a run that fails has its rows. */
void CsvOutput::put(const std::string &line)
{
    if (!file_)
        return;
    try {
        file_->write(line + "\n");
    } catch (...) {
        file_.reset(); /* the file is lost: nothing under its name */
        throw;
    }
}

void CsvOutput::after_update(ScriptRun &run)
{
    // The whole row is built before put, so a column whose read throws leaves no partial row in
    // the file.
    std::string row;
    for (size_t k = 0; k < columns_.size(); k++) {
        if (k)
            row += ',';
        row += csv_cell(columns_[k].read(run).cell());
    }
    put(row);
}

void CsvOutput::finish(ScriptRun &)
{
    // Taking the file out of the member first makes a second finish do nothing, and rows arriving
    // later are dropped by put.
    std::unique_ptr<OutputFile> file = std::move(file_);
    if (file)
        file->commit();
}

/* ---------------------------------------------------------------------
** Pictures and strips
*/
RenderImage current_picture(ScriptRun &run)
{
    if (run.window_chosen())
        return run.panel()->window_picture(); /* a panel's script: the window */
    ElementServices &elements = run.session().elements();
    if (elements.elements().empty() || !elements.root())
        throw HostError("nothing to draw: the gauge has not installed its elements (run 'install' first)");
    /* The one-shot form keeps no cache between frames, so a kill and a new
    ** install, which free and reload the bitmaps, need no care here. */
    RenderImage img = plot_elements_image(elements.root(), elements);
    if (img.width <= 0 || img.height <= 0)
        throw HostError("nothing to draw: the root element has no bitmap");
    return img;
}

void take_frame(ScriptRun &run, const std::string &caption, int scale)
{
    StripOutput *strip = strip_of(run);
    HtmlReport *report = report_of(run);
    // Checked before the picture is composed, so a frame with nowhere to go fails without drawing.
    if (!strip && !report)
        throw HostError("frame: no strip or report is open (start one with 'strip FILE' or 'report FILE')");
    RenderImage img = current_picture(run);
    int update = run.session().update_number();
    // A strip checks its own total size in add_frame, so only a frame bound for the report is
    // checked here. The product is taken in long long so that a large scale cannot overflow int
    // before the check. The scale argument affects only the report's picture; a strip applies its
    // own scale when it is written.
    if (!strip)
        check_picture_bound((long long)img.width * scale, (long long)img.height * scale, "the frame");
    /* Into the strip, which joins the report whole when it is written;
    ** straight into the report only when no strip is open. */
    if (strip)
        strip->add_frame(img, update);
    else
        report->add_picture(caption.empty() ? "update " + std::to_string(update) : caption, image_scaled(img, scale),
                            update);
    run.say("frame after update " + std::to_string(update) + (caption.empty() ? "" : ": " + caption));
}

#define STRIP_GAP 4 /* pixels between frames, image_strip's */

void StripOutput::add_frame(RenderImage frame, int update)
{
    std::string what = "the strip " + shown_path(strip_.path);
    if (frames_.size() >= STRIP_MAX_FRAMES)
        throw HostError(what + " holds at most " + std::to_string(STRIP_MAX_FRAMES) +
                        " frames: this would be one more");
    /* The picture the strip will be, with this frame (an automatic strip:
    ** with all COUNT frames of this size), refused before it is made. */
    long long frames = (long long)frames_.size() + 1, width = frame.width, height = frame.height;
    // The joined picture is as wide as all frames together and as high as the tallest one.
    for (const RenderImage &f : frames_) {
        width += f.width;
        height = std::max(height, (long long)f.height);
    }
    // An automatic strip is judged by its final size at the first frame instead of failing near
    // the end. With COUNT 4 and a first frame 100 wide, width is 100 + 100 * 3 = 400, and the
    // three gaps of 4 make it 412 before scaling.
    if (strip_.every && strip_.count > frames) {
        width += (long long)frame.width * (strip_.count - frames);
        frames = strip_.count;
    }
    width += STRIP_GAP * (frames - 1);
    check_picture_bound(width * strip_.scale, height * strip_.scale, what);
    frames_.push_back(std::move(frame));
    updates_.push_back(update);
}

void StripOutput::after_update(ScriptRun &run)
{
    if (closed_ || strip_.every <= 0)
        return;
    // Counts the updates this strip has seen, not the session's number: with EVERY 3, frames come
    // at its 3rd, 6th and 9th update whatever number the session had reached when it opened.
    updates_seen_++;
    if (updates_seen_ % strip_.every != 0)
        return;
    add_frame(current_picture(run), run.session().update_number());
    // Frames added by hand count towards COUNT too, as only the number held is compared.
    if ((int)frames_.size() >= strip_.count)
        finish(run);
}

void StripOutput::finish(ScriptRun &run)
{
    if (closed_)
        return;
    // Set before any work, so finish runs once: a strip that closed itself on reaching COUNT is
    // not written again when the run ends, nor is a failed write retried.
    closed_ = true;
    if (frames_.empty()) {
        run.say("strip " + shown_path(strip_.path) + ": no frames, nothing written");
        return;
    }
    RenderImage img = image_scaled(image_strip(frames_, STRIP_GAP), strip_.scale);
    // Frees the single frames once they are joined; updates_ is kept, since the caption below
    // still needs the numbers and their count.
    frames_.clear();
    write_whole_file(strip_.path, png_file_bytes(img));
    std::string updates;
    for (int u : updates_)
        updates += (updates.empty() ? "" : ", ") + std::to_string(u);
    std::string caption = "strip " + shown_path(strip_.path) + ": " + std::to_string(updates_.size()) +
                          " frames, after updates " + updates;
    run.say(caption + " (" + std::to_string(img.width) + "x" + std::to_string(img.height) + ")");
    // The image is already scaled, so it goes in as it is. This comes after the write, so a file
    // that could not be written is not shown in the report.
    if (HtmlReport *report = report_of(run))
        report->add_picture(caption, img, update_of(run));
}

/* ---------------------------------------------------------------------
** Report
*/
ReportOutput::ReportOutput(ScriptRun &run, std::string path, std::string title, std::string script_file)
    : report_(std::move(path), std::move(title), std::move(script_file), update_of(run))
{
    // Covers a gauge loaded before the report was opened; one loaded later is picked up from its
    // "module " trace line.
    if (run.loaded())
        report_.set_module(run.session().gauge()->name);
}

void ReportOutput::after_update(ScriptRun &run)
{
    report_.sample(run, update_of(run));
}

void ReportOutput::key_event(ScriptRun &, const KeyEvent &k)
{
    // Files the event under the update number it carries, not under the run's current one.
    report_.key_event(k.update_number, k.event);
}

void ReportOutput::trace_line(ScriptRun &run, const std::string &line)
{
    if (written_)
        return;
    if (line.compare(0, 7, "module ") == 0 && run.loaded())
        report_.set_module(run.session().gauge()->name);
    report_.trace_line(update_of(run), line);
}

void ReportOutput::finish(ScriptRun &run)
{
    if (written_)
        return;
    // Set before writing, so the "written" line said below, should it come back through
    // trace_line, is not added to a report already on disk.
    written_ = true;
    report_.write();
    run.say("report " + shown_path(report_.path()) + " written");
}

/* ---------------------------------------------------------------------
** Model engine
*/
void EngineOutput::write_torques(ScriptRun &run)
{
    if (!run.loaded())
        return;
    // Both variables get the same value, as the model has a single torque.
    VariableStore &vars = run.session().vars();
    vars.set_double(TORQUE_1_TOKEN, model_.torque_raw());
    vars.set_double(TORQUE_2_TOKEN, model_.torque_raw());
}

void EngineOutput::key_event(ScriptRun &, const KeyEvent &k)
{
    // Events are only queued here; the model sees them in after_update, so the throttle does not
    // move in the middle of an update.
    pending_.push_back(k);
}

void EngineOutput::after_update(ScriptRun &run)
{
    // Queued events move the throttle before the step, so the lag already runs towards the new
    // setting, and the torques written last are the ones the gauge finds at its next update. Only
    // events the model acts on are traced.
    for (const KeyEvent &k : pending_)
        if (model_.key_event(k.event))
            run.say("update " + std::to_string(k.update_number) + ": engine throttle " +
                    host_number(model_.throttle()) + " percent after " + std::to_string(k.event));
    pending_.clear();
    model_.step();
    write_torques(run);
}
