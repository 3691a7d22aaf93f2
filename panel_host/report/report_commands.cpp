/* report_commands.cpp: the word checks the report commands share, the
** csv, report and plot commands, and the table that adds them all.
**
** Like the built-in ones, each parser checks every word of its line (whose
** count its row's usage gave) and returns the action, so a faulty line
** stops the script before anything runs; the actions keep their state in
** the run's parts (run_parts.h).
*/
#include "report/report_commands.h"
#include "base/host_paths.h"
#include "report/output_bounds.h"
#include "report/run_parts.h"
#include "report/value_ref.h"

#include <cmath>

// Checks the words of csv, report and plot lines and turns them into actions that own copies of
// what they need. The csv and report actions place an output object in CSV_SLOT or REPORT_SLOT,
// replacing what was there. A plot action looks up the open report when it runs, so a report line
// has to run before it. The shared helpers pass a word index along: scale_option moves it past the
// option, and words_from joins whatever follows.
#define MAX_SCALE 16

/* ---------------------------------------------------------------------
** Shared word checks
*/
std::string words_from(const ScriptLine &line, size_t first)
{
    // Stays empty when first is at or past the end, which callers read as no caption or title
    // given.
    std::string text;
    for (size_t k = first; k < line.args(); k++)
        text += (text.empty() ? "" : " ") + line.arg(k);
    return text;
}

void scale_option(const ScriptLine &line, size_t *k, int *scale)
{
    // Without the option both k and scale are left alone, so the caller's default of 1 holds. In
    // "png a.png scale 2 Take off" k moves from 1 to 3, and the caption starts at "Take".
    if (*k >= line.args() || !line.keyword(*k, "scale"))
        return;
    if (*k + 1 >= line.args())
        throw ScriptError("missing number after 'scale'");
    int32_t n = ScriptParser::integer(line.arg(*k + 1));
    if (n < 1 || n > MAX_SCALE)
        throw ScriptError("scale must be 1 to " + std::to_string(MAX_SCALE) + ", not " + line.arg(*k + 1));
    *scale = n;
    *k += 2;
}

std::string where_written(const ScriptRun &run, const std::string &file)
{
    std::string path = shown_path(run.output_path(file));
    // With no output directory set, the path alone may not tell the reader which folder the file
    // is in.
    if (run.options().output_dir.empty())
        path += " (in " + current_folder() + ")";
    return path;
}

/* ---------------------------------------------------------------------
** CSV of per-update values
*/
static ScriptAction parse_csv(const ScriptLine &line, ScriptParser &parser)
{
    // Tested before the file name, so the keyword off closes the CSV instead of naming a file.
    if (line.keyword(0, "off"))
        return [](ScriptRun &run) { run.set_part(CSV_SLOT, nullptr); };
    std::string file = parser.output_file(line, 0, "the CSV file");
    std::vector<ValueRef> columns;
    for (size_t k = 1; k < line.args(); k++)
        columns.push_back(parse_value_ref(line.arg(k), parser));
    return [file, columns](ScriptRun &run) {
        // The new CsvOutput is built before set_part is called, so if its constructor throws, the
        // slot keeps what it had. The columns are copied in, and the action can run again.
        run.set_part(CSV_SLOT, std::make_unique<CsvOutput>(run.output_path(file), columns));
        run.say("csv " + where_written(run, file) + ": one row per update");
    };
}

/* ---------------------------------------------------------------------
** Report and charts
*/
static ScriptAction parse_report(const ScriptLine &line, ScriptParser &parser)
{
    if (line.keyword(0, "end"))
        return [](ScriptRun &run) { run.set_part(REPORT_SLOT, nullptr); };
    std::string file = parser.output_file(line, 0, "the report file");
    std::string title = words_from(line, 1);
    // Copied out of the line, so the action does not depend on the line still existing when it
    // runs.
    std::string script = line.file;
    if (title.empty())
        title = "Run of " + script;
    return [file, title, script](ScriptRun &run) {
        run.set_part(REPORT_SLOT, std::make_unique<ReportOutput>(run, run.output_path(file), title, script));
        run.say("report " + where_written(run, file) + ": " + title);
    };
}

static ScriptAction parse_plot(const ScriptLine &line, ScriptParser &parser)
{
    ReportChart chart;
    // Options and values may come in any order; a later title or y replaces an earlier one, while
    // values add up in the order written.
    for (size_t k = 0; k < line.args(); k++) {
        if (line.keyword(k, "title")) {
            if (k + 1 >= line.args())
                throw ScriptError("missing text after 'title'");
            // Takes exactly one argument, and the increment keeps the loop from reading that text
            // as a value.
            chart.title = line.arg(++k);
        } else if (line.keyword(k, "y")) {
            if (k + 2 >= line.args())
                throw ScriptError("'y' takes LOW and HIGH");
            chart.low = ScriptParser::number(line.arg(k + 1));
            chart.high = ScriptParser::number(line.arg(k + 2));
            // Written as a negated condition so that NaN fails it too. LOW equal to HIGH is
            // refused along with a reversed range, so a fixed range has a height above zero.
            if (!(std::isfinite(chart.low) && std::isfinite(chart.high) && chart.low < chart.high))
                throw ScriptError("y range " + line.arg(k + 1) + " " + line.arg(k + 2) + " is empty");
            chart.fixed_range = true;
            k += 2;
        } else {
            ValueRef value = parse_value_ref(line.arg(k), parser);
            if (value.is_text)
                throw ScriptError(script_quoted(line.arg(k)) + " is a text, not a number to plot");
            chart.series.push_back(ChartSeries{value, {}});
        }
    }
    if (chart.series.empty())
        throw ScriptError("plot needs at least one value");
    // Covers this one line with its repeats: 3 values repeated 50 times make 150, past 128, and
    // the script stops before running. Values that other plot lines added are left to
    // check_room_for_series at run time.
    if ((long long)chart.series.size() * parser.repeat_count() > REPORT_MAX_SERIES)
        throw ScriptError("plot: repeated, it would plot " +
                          std::to_string((long long)chart.series.size() * parser.repeat_count()) +
                          " values, and a report plots at most " + std::to_string(REPORT_MAX_SERIES));
    return [chart](ScriptRun &run) {
        HtmlReport *report = report_of(run);
        if (!report)
            throw HostError("plot: no report is open (start one with 'report FILE')");
        // Comes before add_chart, so a refused plot leaves the report's charts as they were.
        report->check_room_for_series(chart.series.size());
        std::string names;
        for (const ChartSeries &s : chart.series)
            names += " " + s.value.label;
        // Adds a copy whose sample lists are empty, so a repeated plot gives separate charts that
        // each start from nothing.
        report->add_chart(chart);
        run.say("plot" + names + ": one sample per update");
    };
}

/* ---------------------------------------------------------------------
** Table
*/
void add_report_commands(ScriptCommands &commands)
{
    // The usage text is more than help: it sets how many words a line may have, and parsers such
    // as parse_csv read word 0 without testing args(). Change a usage and its parser together.
    static const ScriptCommand rows[] = {
        /* name     usage                                                        parser */
        {"csv",    "csv FILE COLUMN... | csv off",                                               parse_csv   },
        {"png",    "png FILE [scale N] [CAPTION...]",                                            parse_png   },
        {"frame",  "frame [scale N] [CAPTION...]",                                               parse_frame },
        {"strip",  "strip FILE [COUNT EVERY] [scale N] | strip end",                             parse_strip },
        {"report", "report FILE [TITLE...] | report end",                                        parse_report},
        {"plot",   "plot [title TEXT] [y LOW HIGH] VALUE...",                                    parse_plot  },
        {"engine", "engine on [throttle P] [lag TAU] [full F] | engine throttle P | engine off", parse_engine},
    };
    for (const ScriptCommand &row : rows)
        commands.add(row);
}
