/* html_report.cpp: collecting and writing the HTML report. */
#include "report/html_report.h"
#include "base/host_paths.h"
#include "base/host_text.h"
#include "base/html_text.h"
#include "render/panel_render.h"
#include "report/output_bounds.h"

#include <algorithm>
#include <cstdlib>

// Gathers a run's trace lines, click marks, chart samples and pictures within fixed bounds, then
// produces them as one HTML page. Trace and samples stay in memory, while PNG bytes go to a
// scratch file and are found again by offset and size. page() is the one generator: it hands the
// document in order, piece by piece, to a callback, and html() and write() differ only in where
// the pieces go. Surplus trace lines are counted and dropped, but a surplus picture or plotted
// value throws HostError.
HtmlReport::HtmlReport(std::string path, std::string title, std::string script_file, int first_update)
    : path_(std::move(path)), title_(std::move(title)), script_file_(std::move(script_file)),
      first_update_(first_update), last_update_(first_update)
{
}

void HtmlReport::trace_line(int update, const std::string &text)
{
    last_update_ = std::max(last_update_, update);
    // A line that names its own update is filed under that number: "update 57 ..." goes to row 57
    // whatever the caller passed. last_update_ has already been taken from the caller's number.
    if (text.compare(0, 7, "update ") == 0)
        update = std::atoi(text.c_str() + 7);
    // The half places the click between this update and the next; the chart's labels floor it back
    // to the update. Clicks all use event 0, so merging marks joins them by time window alone.
    if (text.compare(0, 6, "click ") == 0)
        marks_.clicks.add(update + 0.5, 0, text);
    // Folding is tried before the bounds, so a repeat of the last kept line is still counted when
    // the trace is full, and it costs no room.
    if (!trace_.empty() && trace_.back().text == text) {
        trace_.back().count++;
        trace_.back().last_update = update;
    } else if (trace_.size() < REPORT_TRACE_LINES_KEPT && trace_bytes_ + text.size() <= REPORT_TRACE_BYTES_KEPT) {
        trace_.push_back(TraceLine{update, text, 1, update});
        trace_bytes_ += text.size();
    } else {
        trace_dropped_++;
    }
}

void HtmlReport::add_picture(const std::string &caption, const RenderImage &img, int update)
{
    if (pictures_.size() >= REPORT_MAX_PICTURES)
        throw HostError("the report " + shown_path(path_) + " holds at most " + std::to_string(REPORT_MAX_PICTURES) +
                        " pictures: this would be one more");
    // The count is checked before the costly encoding, and the byte bound before anything is
    // stored, so a refused picture leaves the report as it was.
    std::vector<unsigned char> png = png_file_bytes(img);
    uint64_t kept = pictures_kept_ ? pictures_kept_->size() : 0;
    if (kept + png.size() > REPORT_MAX_PICTURE_BYTES)
        throw HostError("the report " + shown_path(path_) + "'s pictures would pass " +
                        std::to_string(REPORT_MAX_PICTURE_BYTES >> 20) + " MB of PNG, their bound");
    // The scratch file is made for the first picture that passes the bounds; until then its size
    // counts as 0.
    if (!pictures_kept_)
        pictures_kept_ = std::make_unique<ScratchFile>(path_);
    // Append comes before the list entry, because the entry needs the offset, and a throw here
    // leaves no entry without bytes.
    uint64_t offset = pictures_kept_->append(png.data(), png.size());
    pictures_.push_back(Picture{caption, update, img.width, img.height, offset, png.size()});
}

// The bound covers all charts together, and count must not yet be in charts_, or it would be
// counted twice. Reaching the bound exactly is allowed.
void HtmlReport::check_room_for_series(size_t count) const
{
    size_t series = 0;
    for (const ReportChart &chart : charts_)
        series += chart.series.size();
    if (series + count > REPORT_MAX_SERIES)
        throw HostError("the report " + shown_path(path_) + " plots at most " + std::to_string(REPORT_MAX_SERIES) +
                        " values over all its charts; it has " + std::to_string(series) + " and this plot adds " +
                        std::to_string(count));
}

void HtmlReport::sample(ScriptRun &run, int update)
{
    last_update_ = update;
    for (ReportChart &chart : charts_)
        chart.sample(run, update);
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

// The names returned must match the tr rules in page_style. The first match wins, and the key
// event text may stand anywhere in the line while the other two must start it.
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

/* " (45 times, to update 93)" after a folded line. */
static std::string repeat_note(const HtmlReport::TraceLine &line)
{
    if (line.count == 1)
        return "";
    // The end is named only if it differs from the row's own update: three repeats within update
    // 12 give just "(3 times)".
    return " <span class=\"facts\">(" + std::to_string(line.count) + " times" +
           (line.last_update != line.update ? ", to update " + std::to_string(line.last_update) : "") + ")</span>";
}

// Calls put with consecutive pieces whose concatenation is the page. Text gathers in a local
// buffer, which must be cleared after each flush or it would appear twice.
void HtmlReport::page(const std::function<void(const std::string &)> &put) const
{
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       html_escaped(title_) + "</title>\n<style>" + page_style + "</style>\n</head>\n<body>\n";
    page += "<h1>" + html_escaped(title_) + "</h1>\n";
    // first_update_ is the update before the first one reported: 0 with a last update of 100 reads
    // "updates 1 to 100".
    page += "<p class=\"facts\">Script " + html_escaped(script_file_) +
            (module_.empty() ? std::string() : ", gauge \"" + html_escaped(module_) + "\"") + "; updates " +
            std::to_string(first_update_ + 1) + " to " + std::to_string(last_update_) + "; " +
            std::to_string(marks_.keys.total()) + " key events, " + std::to_string(marks_.clicks.total()) +
            " clicks.</p>\n";

    if (!charts_.empty()) {
        page += "<h2>Values over updates</h2>\n";
        for (size_t k = 0; k < charts_.size(); k++) {
            if (!charts_[k].title.empty())
                page += "<h3>" + html_escaped(charts_[k].title) + "</h3>\n";
            // The index makes each chart's clip path id distinct ("plotarea0", "plotarea1"), since
            // all the SVGs share one HTML document's ids.
            page += chart_svg(charts_[k], marks_, (int)k);
        }
        page += "<p class=\"facts\">Under each chart: a tick per key event the gauge sent, at its update, and "
                "a triangle per click (hover for the details).</p>\n";
    }

    if (!pictures_.empty()) {
        page += "<h2>Pictures</h2>\n<div class=\"pictures\">\n";
        // The buffer goes out first because the pictures bypass it; otherwise they would land
        // ahead of the headings and charts.
        put(page);
        page.clear();
        /* One picture in memory at a time. */
        for (const Picture &p : pictures_) {
            // An entry in pictures_ implies that the scratch file exists, so the pointer needs no
            // test. Base64 grows the bytes by a third: 3000 become 4000 characters.
            std::vector<unsigned char> png(p.size);
            pictures_kept_->read(p.offset, png.data(), png.size());
            put("<figure><img width=\"" + std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) +
                "\" alt=\"" + html_escaped(p.caption) + "\" src=\"data:image/png;base64,");
            put(base64_of(png));
            put("\"><figcaption>" + html_escaped(p.caption) + " <span class=\"facts\">(after update " +
                std::to_string(p.update) + ")</span></figcaption></figure>\n");
        }
        page += "</div>\n";
    }

    page += "<h2>Trace</h2>\n<table>\n<tr><th>update</th><th>line</th></tr>\n";
    for (const TraceLine &line : trace_) {
        // Flushes once the buffer passes 1 MiB (1 << 20 bytes), so a long trace is not held twice
        // in full; the test runs between rows, so no row is split.
        if (page.size() > (1u << 20)) {
            put(page);
            page.clear();
        }
        const char *cls = trace_row_class(line.text);
        // The line's text is escaped but the repeat note is not, as it carries its own span
        // markup.
        page += std::string("<tr") + (*cls ? std::string(" class=\"") + cls + "\"" : "") + "><td class=\"u\">" +
                std::to_string(line.update) + "</td><td>" + html_escaped(line.text) + repeat_note(line) +
                "</td></tr>\n";
    }
    page += "</table>\n";
    if (trace_dropped_)
        page += "<p class=\"facts\">" + std::to_string(trace_dropped_) + " more trace lines not shown.</p>\n";
    page += "</body>\n</html>\n";
    put(page);
}

// Holds the whole page in memory, every picture's base64 included, unlike write().
std::string HtmlReport::html() const
{
    std::string text;
    page([&](const std::string &piece) { text += piece; });
    return text;
}

void HtmlReport::write() const
{
    OutputFile out(path_);
    page([&](const std::string &piece) { out.write(piece); });
    // Reached only when every piece has been written: an exception from page() skips the commit,
    // so a partial page does not get the report's name.
    out.commit();
}
