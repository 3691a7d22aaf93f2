/* render_script.cpp: the parsers of the render and engine commands.
**
** Like the built-in ones, each parser checks every word of its line and
** returns the action, so a faulty line stops the script before anything
** runs; the actions keep their state in the run's RenderScriptRun.
*/
#include "report/render_script.h"
#include "base/host_text.h"
#include "render/panel_render.h"
#include "report/render_script_files.h"
#include "report/render_script_run.h"
#include "report/render_script_values.h"

#include <cmath>

// The largest N that 'scale N' accepts in png, frame and strip. Both sides are multiplied by N, so
// 16 already means 256 times the pixels.
#define MAX_SCALE 16

/* ---------------------------------------------------------------------
** Shared word checks
*/

/* The words from `first` on, joined by blanks. */
static std::string rest_of(const ScriptLine &line, size_t first)
{
    // The result is empty when no words are left, which the callers test to put in a default
    // caption or title.
    std::string text;
    for (size_t k = first; k < line.args(); k++)
        text += (text.empty() ? "" : " ") + line.arg(k);
    return text;
}

/* "scale N" at word k, if there: N into *scale and k moves past it. */
static void scale_option(const ScriptLine &line, size_t *k, int *scale)
{
    // When the option is absent, k and scale stay untouched, so callers must set scale beforehand.
    // In 'png a.png scale 2 idle' k goes from 1 to 3, and the caption starts at 'idle'.
    if (*k >= line.args() || !line.keyword(*k, "scale"))
        return;
    if (*k + 1 >= line.args())
        throw ScriptError("missing number after 'scale'");
    // The number is checked before either output is changed, so a refused scale leaves both as
    // they were.
    int32_t n = ScriptParser::integer(line.arg(*k + 1));
    if (n < 1 || n > MAX_SCALE)
        throw ScriptError("scale must be 1 to " + std::to_string(MAX_SCALE) + ", not " + line.arg(*k + 1));
    *scale = n;
    *k += 2;
}

static double number_within(const std::string &word, const char *what, double low, double high)
{
    double v = ScriptParser::number(word);
    // The test is written as a negated range so that a NaN, which fails both comparisons, is
    // refused too. Both ends of the range are allowed.
    if (!(v >= low && v <= high))
        throw ScriptError(std::string(what) + " must be " + host_number(low) + " to " + host_number(high) + ", not " +
                          word);
    return v;
}

/* ---------------------------------------------------------------------
** Pictures
*/
static ScriptAction parse_png(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 1, 64);
    std::string file = line.arg(0);
    size_t k = 1;
    int scale = 1;
    scale_option(line, &k, &scale);
    std::string caption = rest_of(line, k);
    // The action holds copies, since it runs after parsing is over and may run many times under
    // repeat. The picture and the output path are worked out anew at each run.
    return [file, scale, caption](ScriptRun &run) {
        RenderScriptRun &state = render_script_run(run);
        RenderImage img = image_scaled(current_picture(run), scale);
        std::string path = run.output_path(file);
        write_whole_file(path, png_bytes(img));
        int update = run.session().update_number();
        run.trace() << "png " << path << " (" << img.width << "x" << img.height << ") after update " << update
                    << "\n";
        // The report is optional here, unlike for plot. It comes after the write, so a picture
        // whose file failed is not added. An empty caption falls back to the file name as typed,
        // not the resolved path.
        if (state.report())
            state.report()->add_picture(caption.empty() ? file : caption, img);
    };
}

static ScriptAction parse_frame(const ScriptLine &line, ScriptParser &)
{
    // No file word precedes the options, so they start at word 0 and a bare 'frame' is accepted.
    // The choice between strip and report is left to take_frame at run time, because it depends on
    // what is open then.
    size_t k = 0;
    int scale = 1;
    scale_option(line, &k, &scale);
    std::string caption = rest_of(line, k);
    return [caption, scale](ScriptRun &run) { render_script_run(run).take_frame(caption, scale); };
}

static ScriptAction parse_strip(const ScriptLine &line, ScriptParser &)
{
    // Five words is the longest form: FILE, COUNT, EVERY, 'scale' and N.
    ScriptParser::need_args(line, 1, 5);
    if (line.keyword(0, "end")) {
        // The second count check refuses words after 'end', which the wider range above would let
        // through.
        ScriptParser::need_args(line, 1, 1);
        return [](ScriptRun &run) { render_script_run(run).close_strip(); };
    }
    FrameStrip strip;
    strip.path = line.arg(0);
    size_t k = 1;
    // COUNT and EVERY are recognised by the second word not being 'scale'. For 'strip s.png 8 30
    // scale 2', k moves from 1 to 3 here and to 5 in scale_option, which uses up the line.
    if (k < line.args() && !line.keyword(k, "scale")) {
        if (k + 1 >= line.args())
            throw ScriptError("strip takes COUNT and EVERY together, or neither");
        strip.count = ScriptParser::integer(line.arg(k));
        strip.every = ScriptParser::integer(line.arg(k + 1));
        // EVERY must not be 0, because the action reads an every of 0 as a strip filled by 'frame'
        // lines.
        if (strip.count < 1 || strip.every < 1)
            throw ScriptError("strip COUNT and EVERY must be 1 or more");
        k += 2;
    }
    scale_option(line, &k, &strip.scale);
    // A strip has no caption, so a word left over after the options is an error rather than text.
    if (k < line.args())
        throw ScriptError("unexpected '" + line.arg(k) + "' (strip FILE [COUNT EVERY] [scale N])");
    return [strip](ScriptRun &run) {
        // The captured strip is const and keeps the path as typed. Each run resolves it into its
        // own copy, so repeating the action does not resolve an already resolved path.
        FrameStrip s = strip;
        s.path = run.output_path(strip.path);
        render_script_run(run).open_strip(s);
        run.trace() << "strip " << s.path << ": "
                    << (s.every ? std::to_string(s.count) + " frames, one after every " + std::to_string(s.every) +
                                      (s.every == 1 ? " update" : " updates")
                                : std::string("frames from 'frame' lines"))
                    << "\n";
    };
}

/* ---------------------------------------------------------------------
** Report and charts
*/
static ScriptAction parse_report(const ScriptLine &line, ScriptParser &)
{
    ScriptParser::need_args(line, 1, 64);
    if (line.keyword(0, "end")) {
        ScriptParser::need_args(line, 1, 1);
        return [](ScriptRun &run) { render_script_run(run).close_report(); };
    }
    std::string file = line.arg(0);
    std::string title = rest_of(line, 1);
    // The script's name is copied now because the action no longer has the line. It also supplies
    // the default title.
    std::string script = line.file;
    if (title.empty())
        title = "Run of " + script;
    return [file, title, script](ScriptRun &run) {
        render_script_run(run).open_report(run.output_path(file), title, script);
    };
}

static ScriptAction parse_plot(const ScriptLine &line, ScriptParser &parser)
{
    ScriptParser::need_args(line, 1, 64);
    ReportChart chart;
    // 'title' and 'y' may stand before, between or after the values, and a later one replaces an
    // earlier one. The loop steps k past the words each option uses, so they are not read as
    // values.
    for (size_t k = 0; k < line.args(); k++) {
        if (line.keyword(k, "title")) {
            if (k + 1 >= line.args())
                throw ScriptError("missing text after 'title'");
            // The title is a single word of the line, so a title with blanks has to be quoted.
            chart.title = line.arg(++k);
        } else if (line.keyword(k, "y")) {
            if (k + 2 >= line.args())
                throw ScriptError("'y' takes LOW and HIGH");
            chart.low = ScriptParser::number(line.arg(k + 1));
            chart.high = ScriptParser::number(line.arg(k + 2));
            // The low end must be strictly below the high end because chart_svg divides by their
            // difference. Infinite ends would leave it no usable scale, and the negated test also
            // refuses NaN.
            if (!(std::isfinite(chart.low) && std::isfinite(chart.high) && chart.low < chart.high))
                throw ScriptError("y range " + line.arg(k + 1) + " " + line.arg(k + 2) + " is empty");
            chart.fixed_range = true;
            k += 2;
        } else {
            // A value starts with no samples; the parser sees it now, so a faulty one is reported
            // before the run.
            chart.series.push_back(ChartSeries{parse_script_value(line.arg(k), parser), {}});
        }
    }
    // A line with nothing but options, such as 'plot title Torque', ends up here.
    if (chart.series.empty())
        throw ScriptError("plot needs at least one value");
    return [chart](ScriptRun &run) {
        HtmlReport *report = render_script_run(run).report();
        // Whether a report is open depends on the actions that ran earlier, so this can be checked
        // only at run time and throws HostError instead of ScriptError.
        if (!report)
            throw HostError("plot: no report is open (start one with 'report FILE')");
        std::string names;
        for (const ChartSeries &s : chart.series)
            names += " " + s.value.label;
        // The captured chart is const, so what is added starts without samples at each run of the
        // line.
        report->add_chart(chart);
        run.trace() << "plot" << names << ": one sample per update\n";
    };
}

/* ---------------------------------------------------------------------
** Model engine
*/
static ScriptAction parse_engine(const ScriptLine &line, ScriptParser &)
{
    // Seven words is 'on' followed by the three settings with a number each.
    ScriptParser::need_args(line, 1, 7);
    if (line.keyword(0, "off")) {
        ScriptParser::need_args(line, 1, 1);
        return [](ScriptRun &run) {
            render_script_run(run).engine_off();
            run.trace() << "engine off: the torques keep their last values\n";
        };
    }
    if (line.keyword(0, "throttle")) {
        ScriptParser::need_args(line, 2, 2);
        double percent = number_within(line.arg(1), "throttle", 0.0, 100.0);
        return [percent](ScriptRun &run) {
            // The engine is looked up when the action runs, since earlier lines may have started
            // or stopped it.
            ModelEngineRun *engine = render_script_run(run).engine();
            if (!engine)
                throw HostError("engine throttle: the engine is off (start it with 'engine on')");
            engine->model.set_throttle(percent);
            // Torque and aim are read after set_throttle, so the message shows the aim that
            // belongs to the new throttle.
            run.trace() << "engine throttle " << host_number(percent) << " percent by hand (torque "
                        << host_number(engine->model.torque()) << " percent, heading for "
                        << host_number(engine->model.aim()) << ")\n";
        };
    }
    if (!line.keyword(0, "on"))
        throw ScriptError("engine takes on, throttle or off, not '" + line.arg(0) + "'");
    double throttle = ENGINE_DEFAULT_THROTTLE, lag = ENGINE_DEFAULT_LAG, full = ENGINE_DEFAULT_FULL_TORQUE;
    // Settings come in pairs after 'on', in any order, and those left out keep their defaults. In
    // 'engine on lag 20 full 90' k is 1 and then 3. A setting given twice keeps its last number.
    for (size_t k = 1; k < line.args(); k += 2) {
        if (k + 1 >= line.args())
            throw ScriptError("missing number after '" + line.arg(k) + "'");
        if (line.keyword(k, "throttle"))
            throttle = number_within(line.arg(k + 1), "throttle", 0.0, 100.0);
        else if (line.keyword(k, "lag"))
            lag = number_within(line.arg(k + 1), "lag", 0.0, 1e6);
        else if (line.keyword(k, "full"))
            full = number_within(line.arg(k + 1), "full", 1.0, 1000.0);
        else
            throw ScriptError("unknown engine setting '" + line.arg(k) + "' (throttle, lag, full)");
    }
    return [throttle, lag, full](ScriptRun &run) {
        // The model is built inside the action, so running the line again starts from a fresh one
        // with the parsed settings.
        EngineModel model(throttle, lag, full);
        render_script_run(run).engine_on(model);
        run.trace() << "engine on: throttle " << host_number(throttle) << " percent, torque "
                    << host_number(model.torque()) << " percent, lag " << host_number(lag) << " updates, full throttle "
                    << host_number(full) << " percent torque\n";
    };
}

/* ---------------------------------------------------------------------
** Repeat
*/

/* repeat COUNT COMMAND...: the command's own parser checks its words once;
** the action runs COUNT times.  `commands` is the table as it stood when
** repeat was added, so a repeat does not nest. */
static ScriptAction parse_repeat(const ScriptLine &line, ScriptParser &parser, const ScriptCommands &commands)
{
    ScriptParser::need_args(line, 2, 256);
    int32_t count = ScriptParser::integer(line.arg(0));
    if (count < 1)
        throw ScriptError("repeat count must be 1 or more, not " + line.arg(0));
    // The copy keeps the rest of the line's data, such as the file name, for the inner parser.
    ScriptLine inner = line;
    // Word 0 is the command name, and arguments count from the word after it. Dropping two words
    // turns 'repeat 45 click 16 20' into 'click 16 20', so the inner parser finds 16 as its
    // argument 0.
    inner.words.erase(inner.words.begin(), inner.words.begin() + 2);
    // A quoted word is text and is not looked up as a command.
    const ScriptCommand *command = inner.words[0].quoted ? nullptr : commands.find(inner.words[0].text);
    if (!command)
        throw ScriptError("repeat: unknown command '" + inner.words[0].text + "'");
    // Parsing here rather than in the loop reports a faulty inner line before the run starts. The
    // one action is then called COUNT times, so an action must leave its captured values fit for
    // another call.
    ScriptAction action = command->parse(inner, parser);
    return [count, action](ScriptRun &run) {
        // An exception from one round ends the loop, and the remaining rounds do not run.
        for (int32_t k = 0; k < count; k++)
            action(run);
    };
}

/* ---------------------------------------------------------------------
** Table
*/
void add_render_script_commands(ScriptCommands &commands)
{
    static const ScriptCommand rows[] = {
        /* name     usage                                                        parser */
        {"png",     "png FILE [scale N] [CAPTION...]",                           parse_png},
        {"frame",   "frame [scale N] [CAPTION...]",                              parse_frame},
        {"strip",   "strip FILE [COUNT EVERY] [scale N] | strip end",            parse_strip},
        {"report",  "report FILE [TITLE...] | report end",                       parse_report},
        {"plot",    "plot [title TEXT] [y LOW HIGH] VALUE...",                   parse_plot},
        {"engine",  "engine on [throttle P] [lag TAU] [full F] | engine throttle P | engine off", parse_engine},
    };
    for (const ScriptCommand &row : rows)
        commands.add(row);
    // The copy is taken after the rows above are added, so repeat can run them as well as the
    // commands that were in the table before. Commands added later are unknown to repeat. The
    // lambda owns its copy and does not depend on the caller's table staying alive.
    ScriptCommands known = commands;
    commands.add(ScriptCommand{"repeat", "repeat COUNT COMMAND...",
                               [known](const ScriptLine &line, ScriptParser &parser) {
                                   return parse_repeat(line, parser, known);
                               }});
}
