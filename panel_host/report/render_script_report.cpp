/* render_script_report.cpp: collecting and writing the HTML report. */
#include "report/render_script_report.h"
#include "base/host_text.h"
#include "report/render_script_files.h"

#include <algorithm>
#include <cstdlib>

/* More trace lines than this are counted, not kept (a `trace all` run of
** thousands of updates would give a page too long to read). */
#define REPORT_TRACE_LINES_KEPT 20000

/* ---------------------------------------------------------------------
** The trace tap: a stream buffer that hands every character on to the
** trace's own buffer and every finished line to the report.
*/
class HtmlReport::TraceTap : public std::streambuf {
public:
    TraceTap(std::streambuf *next, HtmlReport &report) : next_(next), report_(&report) {}
    /* From now on only hands characters on. */
    void detach() { report_ = nullptr; }

protected:
    // No put area is ever set, so a character written singly always lands here, while blocks go
    // through xsputn. Both copy to the line first and then pass the text to the next buffer, whose
    // result is returned.
    int overflow(int c) override
    {
        // An eof argument carries no character; not_eof gives a value that the stream doesn't take
        // for a failure.
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        take((char)c);
        return next_->sputc((char)c) == traits_type::eof() ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        for (std::streamsize k = 0; k < n; k++)
            take(s[k]);
        return next_->sputn(s, n);
    }
    int sync() override { return next_->pubsync(); }

private:
    // Gathers characters until a newline, which is not stored. A line may arrive in several
    // writes, and an unfinished one stays in line_ and doesn't reach the report.
    void take(char c)
    {
        if (c != '\n') {
            line_ += c;
            return;
        }
        // After detach() lines are still gathered and cleared, so line_ doesn't grow for as long
        // as the tap passes text on.
        if (report_)
            report_->take_trace_line(line_);
        line_.clear();
    }

    std::streambuf *next_;
    HtmlReport *report_;
    std::string line_;
};

// Key events already in the session's log are counted as seen, so the report marks only later
// ones. Without a loaded gauge keys_session_ stays null, and the first session found is read from
// its start.
HtmlReport::HtmlReport(ScriptRun &run, std::string path, std::string title, std::string script_file)
    : run_(&run), trace_stream_(run.trace()), path_(std::move(path)), title_(std::move(title)),
      script_file_(std::move(script_file))
{
    if (run.loaded()) {
        module_ = run.session().gauge()->name;
        keys_session_ = &run.session();
        keys_seen_ = run.session().keys().size();
    }
    first_update_ = current_update();
    trace_stream_.flush();
    // The tap needs the current buffer as its target, so it is built before the swap. rdbuf(tap)
    // then returns that same buffer, kept for the destructor to put back.
    tap_ = std::make_unique<TraceTap>(trace_stream_.rdbuf(), *this);
    trace_buffer_ = trace_stream_.rdbuf(tap_.get());
}

HtmlReport::~HtmlReport()
{
    if (trace_stream_.rdbuf() == tap_.get()) {
        trace_stream_.rdbuf(trace_buffer_);
        return;
    }
    /* Someone has stood between the stream and this tap since (another
    ** run's report on the same stream): the tap must stay, passing
    ** characters on, for as long as the stream may write through it. */
    tap_->detach();
    (void)tap_.release();
}

// A detached report answers with the last update it saw, and a run without a loaded gauge counts
// as update 0.
int HtmlReport::current_update() const
{
    if (run_ && run_->loaded())
        return run_->session().update_number();
    return run_ ? 0 : last_update_;
}

void HtmlReport::take_trace_line(const std::string &line)
{
    int update = current_update();
    // Taken before the prefix below can change update, so a number printed in a line doesn't move
    // the run's last known update.
    last_update_ = std::max(last_update_, update);
    /* "update 33: ..." belongs to update 33 whenever it is printed. */
    if (line.compare(0, 7, "update ") == 0)
        update = std::atoi(line.c_str() + 7);
    // Takes the text between the first two double quotes; a line without both leaves module_ as it
    // was.
    if (line.compare(0, 7, "module ") == 0) {
        size_t quote = line.find('"');
        size_t end = quote == std::string::npos ? quote : line.find('"', quote + 1);
        if (end != std::string::npos)
            module_ = line.substr(quote + 1, end - quote - 1);
    }
    // Clicks are kept apart from the trace lines, so they are still marked once the line limit is
    // reached. A click after update 12 is placed at 12.5.
    if (line.compare(0, 6, "click ") == 0)
        marks_.clicks.push_back(ChartMarks::Click{update + 0.5, line});
    if (trace_.size() < REPORT_TRACE_LINES_KEPT)
        trace_.push_back(TraceLine{update, line});
    else
        trace_dropped_++;
}

// Reads the log from keys_seen_ to its end, so each event is marked once however often this is
// called. Once the run is detached it does nothing.
void HtmlReport::take_new_key_events()
{
    if (!run_ || !run_->loaded())
        return;
    GaugeSession &s = run_->session();
    const KeyEventView events = s.keys().events();
    // Another session, or a log shorter than what was already read, means the log has started
    // afresh, so reading begins again at 0.
    if (&s != keys_session_ || events.size() < keys_seen_) {
        keys_session_ = &s;
        keys_seen_ = 0;
    }
    for (; keys_seen_ < events.size(); keys_seen_++)
        marks_.keys.push_back(ChartMarks::Key{events[keys_seen_].update_number, events[keys_seen_].event});
}

// The image is encoded at once, so the report keeps no reference to img.
void HtmlReport::add_picture(const std::string &caption, const RenderImage &img)
{
    pictures_.push_back(Picture{caption, current_update(), img.width, img.height, base64_of(png_bytes(img))});
}

void HtmlReport::add_chart(ReportChart chart)
{
    charts_.push_back(std::move(chart));
}

// Needs the run still attached, since each series reads its value through run_. Every call adds
// one entry to updates and one to each series, which keeps them the same length; a chart added
// midway begins with the next update.
void HtmlReport::after_update()
{
    take_new_key_events();
    int update = current_update();
    last_update_ = update;
    for (ReportChart &chart : charts_) {
        chart.updates.push_back(update);
        for (ChartSeries &s : chart.series)
            s.samples.push_back(s.value.read(*run_));
    }
}

/* ---------------------------------------------------------------------
** The page
*/
static const char page_style[] =
    "body{font-family:sans-serif;margin:1.5em;color:#222;background:#fff}"
    "h1{font-size:1.5em}h2{font-size:1.2em;margin-top:1.6em;border-bottom:1px solid #ccc}"
    ".facts{color:#555}"
    "svg.chart{max-width:100%;height:auto;font-size:12px;font-family:sans-serif;display:block;margin:0.5em 0}"
    ".pictures{display:flex;flex-wrap:wrap;gap:1.2em;align-items:flex-start}"
    "figure{margin:0;background:#f4f4f4;padding:0.5em;border:1px solid #ddd;max-width:100%;box-sizing:border-box}"
    "figure img{image-rendering:pixelated;display:block;max-width:100%;height:auto}"
    "figcaption{font-size:0.9em;margin-top:0.3em;max-width:40em}"
    "table{border-collapse:collapse;font-family:monospace;font-size:0.85em}"
    "td,th{border-bottom:1px solid #eee;padding:1px 8px;text-align:left;vertical-align:top;white-space:pre-wrap}"
    "td.u{text-align:right;color:#777}"
    "tr.key td{color:#a00000}tr.note td{background:#eef3ff;font-weight:bold}tr.click td{color:#005a9c}";

// The first match wins, and an empty result means a plain row. The names returned must match the
// tr rules in page_style.
static const char *trace_row_class(const std::string &text)
{
    if (text.find(": key event ") != std::string::npos)
        return "key";
    if (text.compare(0, 3, "---") == 0)
        return "note";
    if (text.compare(0, 6, "click ") == 0)
        return "click";
    return "";
}

std::string HtmlReport::html()
{
    // Picks up events sent since the last update, so that the count and the marks below include
    // them.
    take_new_key_events();
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       html_escaped(title_) + "</title>\n<style>" + page_style + "</style>\n</head>\n<body>\n";
    page += "<h1>" + html_escaped(title_) + "</h1>\n";
    // first_update_ is the update the run had reached when the report opened, so its own range
    // starts one later: opened after update 4 and written after 10, it reads "updates 5 to 10".
    page += "<p class=\"facts\">Script " + html_escaped(script_file_) +
            (module_.empty() ? std::string() : ", gauge \"" + html_escaped(module_) + "\"") + "; updates " +
            std::to_string(first_update_ + 1) + " to " + std::to_string(current_update()) + "; " +
            std::to_string(marks_.keys.size()) + " key events, " + std::to_string(marks_.clicks.size()) +
            " clicks.</p>\n";

    if (!charts_.empty()) {
        page += "<h2>Values over updates</h2>\n";
        for (size_t k = 0; k < charts_.size(); k++) {
            if (!charts_[k].title.empty())
                page += "<h3>" + html_escaped(charts_[k].title) + "</h3>\n";
            // The chart's index serves as the number that keeps its ids apart from those of the
            // other charts.
            page += chart_svg(charts_[k], marks_, (int)k);
        }
        page += "<p class=\"facts\">Under each chart: a tick per key event the gauge sent, at its update, and "
                "a triangle per click (hover for the details).</p>\n";
    }

    if (!pictures_.empty()) {
        page += "<h2>Pictures</h2>\n<div class=\"pictures\">\n";
        // The base64 text goes in unescaped because its alphabet holds no character that is
        // special in an attribute.
        for (const Picture &p : pictures_)
            page += "<figure><img width=\"" + std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) +
                    "\" alt=\"" + html_escaped(p.caption) + "\" src=\"data:image/png;base64," + p.png_base64 +
                    "\"><figcaption>" + html_escaped(p.caption) + " <span class=\"facts\">(after update " +
                    std::to_string(p.update) + ")</span></figcaption></figure>\n";
        page += "</div>\n";
    }

    page += "<h2>Trace</h2>\n<table>\n<tr><th>update</th><th>line</th></tr>\n";
    for (const TraceLine &line : trace_) {
        const char *cls = trace_row_class(line.text);
        // Starting from a std::string makes each + join text; two plain literals could not be
        // added.
        page += std::string("<tr") + (*cls ? std::string(" class=\"") + cls + "\"" : "") + "><td class=\"u\">" +
                std::to_string(line.update) + "</td><td>" + html_escaped(line.text) + "</td></tr>\n";
    }
    page += "</table>\n";
    if (trace_dropped_)
        page += "<p class=\"facts\">" + std::to_string(trace_dropped_) + " more trace lines not shown.</p>\n";
    page += "</body>\n</html>\n";
    return page;
}

// The page is built in full before the file is touched.
void HtmlReport::write()
{
    write_whole_file(path_, html());
}
