/* picture_commands.cpp: png, frame and strip, the commands that draw the
** gauge.  Each parser checks its words; the action draws from the
** gauge's current element state. */
#include "base/host_paths.h"
#include "base/output_file.h"
#include "render/panel_render.h"
#include "report/output_bounds.h"
#include "report/report_commands.h"
#include "report/run_parts.h"

// Turns png, frame and strip lines into actions that run later, each holding its own copy of the
// checked words. The png action draws, writes its file and then also hands the picture to a report
// if one is open. The frame action leaves the choice of destination to take_frame. The strip
// action only puts an empty strip into STRIP_SLOT, where frames gather afterwards.
ScriptAction parse_png(const ScriptLine &line, ScriptParser &parser)
{
    std::string file = parser.output_file(line, 0, "the PNG file");
    size_t k = 1;
    int scale = 1;
    scale_option(line, &k, &scale);
    std::string caption = words_from(line, k);
    return [file, scale, caption](ScriptRun &run) {
        RenderImage now = current_picture(run);
        // Checked on the unscaled size, before image_scaled allocates the enlarged copy. 1000x800
        // at scale 16 would be 16000x12800: each side fits, but 204800000 pixels do not. The casts
        // keep the products out of int range trouble.
        check_picture_bound((long long)now.width * scale, (long long)now.height * scale,
                            "the PNG file " + shown_path(file));
        RenderImage img = image_scaled(now, scale);
        write_whole_file(run.output_path(file), png_file_bytes(img));
        int update = run.session().update_number();
        run.say("png " + where_written(run, file) + " (" + std::to_string(img.width) + "x" +
                std::to_string(img.height) + ") after update " + std::to_string(update));
        // Reached only once the file is written, so a write that throws adds nothing to the
        // report.
        if (HtmlReport *report = report_of(run))
            report->add_picture(caption.empty() ? file : caption, img, update);
    };
}

ScriptAction parse_frame(const ScriptLine &line, ScriptParser &)
{
    size_t k = 0;
    int scale = 1;
    scale_option(line, &k, &scale);
    std::string caption = words_from(line, k);
    return [caption, scale](ScriptRun &run) { take_frame(run, caption, scale); };
}

static std::string strip_plan(const FrameStrip &s)
{
    // parse_strip refuses an EVERY below 1, so zero can only mean that the line gave no COUNT and
    // EVERY.
    if (!s.every)
        return "frames from 'frame' lines";
    return std::to_string(s.count) + " frames, one after every " + std::to_string(s.every) +
           (s.every == 1 ? " update" : " updates");
}

ScriptAction parse_strip(const ScriptLine &line, ScriptParser &parser)
{
    if (line.keyword(0, "end"))
        return [](ScriptRun &run) { run.set_part(STRIP_SLOT, nullptr); };
    FrameStrip strip;
    strip.path = parser.output_file(line, 0, "the strip's PNG file");
    size_t k = 1;
    // Any second word other than scale must be COUNT. For "strip a.png 4 10 scale 2", k goes from
    // 1 to 3 here and scale_option takes it to 5, the end of the line.
    if (k < line.args() && !line.keyword(k, "scale")) {
        if (k + 1 >= line.args())
            throw ScriptError("strip takes COUNT and EVERY together, or neither");
        strip.count = ScriptParser::integer(line.arg(k));
        strip.every = ScriptParser::integer(line.arg(k + 1));
        if (strip.count < 1 || strip.every < 1)
            throw ScriptError("strip COUNT and EVERY must be 1 or more");
        if (strip.count > STRIP_MAX_FRAMES)
            throw ScriptError("strip COUNT " + line.arg(k) + " is past the bound of " +
                              std::to_string(STRIP_MAX_FRAMES) + " frames a strip holds");
        k += 2;
    }
    scale_option(line, &k, &strip.scale);
    // A strip line has no caption, so a leftover word is an error here, where png would take it as
    // text.
    if (k < line.args())
        throw ScriptError("unexpected '" + line.arg(k) + "' (strip FILE [COUNT EVERY] [scale N])");
    return [strip](ScriptRun &run) {
        // The captured strip is const and keeps the path as written; each run of the action fills
        // in a fresh copy with the resolved path.
        FrameStrip s = strip;
        s.path = run.output_path(strip.path);
        run.set_part(STRIP_SLOT, std::make_unique<StripOutput>(s));
        run.say("strip " + where_written(run, strip.path) + ": " + strip_plan(s));
    };
}
