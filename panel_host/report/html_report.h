/* html_report.h: the HTML report of a scenario run.
**
** A report opened by the `report` command collects, until it is closed:
**   - the pictures that `png`, `frame` and finished strips add, inlined as
**     base64 PNG data (data: URLs), each with its caption and update; until
**     the page is written their PNG bytes wait in a scratch file beside it
**     (base/output_file.h), at most REPORT_MAX_PICTURES of them and
**     REPORT_MAX_PICTURE_BYTES in all (output_bounds.h);
**   - the charts of `plot` lines, one sample of each value per update, with
**     the key events and clicks marked on the time axis (inline SVG), in
**     bounded memory however long the run (chart.h);
**   - the trace: every line the run prints while the report is open, which
**     the run hands it; a line that repeats the one before is folded into
**     it with a count, and past REPORT_TRACE_LINES_KEPT lines (or
**     REPORT_TRACE_BYTES_KEPT of text) the rest are only counted.
** It is written as one self-contained HTML file when it is closed (by
** `report end`, a new `report`, or the end of the run): it links nothing,
** so it opens in a browser straight from the disk.  The page is written
** piece by piece, never whole in memory, and has its name once complete.
*/
#ifndef PANEL_HOST_HTML_REPORT_H
#define PANEL_HOST_HTML_REPORT_H

#include "base/output_file.h"
#include "render/render_scene.h"
#include "report/chart.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/* More trace lines than this are counted, not kept (a `trace all` run of
** thousands of updates would give a page too long to read). */
#define REPORT_TRACE_LINES_KEPT 20000

class HtmlReport {
public:
    HtmlReport(std::string path, std::string title, std::string script_file, int first_update);

    const std::string &path() const { return path_; }
    void set_module(const std::string &gauge_name) { module_ = gauge_name; }

    /* A trace line printed during update (the last one begun); a line
    ** "update N: ..." belongs to update N whenever it is printed. */
    void trace_line(int update, const std::string &text);
    void key_event(int update, uint32_t event) { marks_.keys.add(update, event); }
    /* Throws HostError past the bounds of a report's pictures. */
    void add_picture(const std::string &caption, const RenderImage &img, int update);
    /* The values a `plot` would add, refused past REPORT_MAX_SERIES. */
    void check_room_for_series(size_t count) const;
    void add_chart(ReportChart chart) { charts_.push_back(std::move(chart)); }
    /* After each update: one sample of every chart. */
    void sample(ScriptRun &run, int update);

    /* The whole page, as of the last update seen. */
    std::string html() const;
    /* Writes the page to path(); throws OutputError. */
    void write() const;

    struct TraceLine {
        int update; /* the update it belongs to */
        std::string text;
        long long count; /* the same line, printed this many times in a row */
        int last_update; /* the update of the last of them */
    };
    const std::vector<TraceLine> &trace_lines() const { return trace_; }

private:
    struct Picture {
        std::string caption;
        int update;
        int width, height;
        uint64_t offset; /* its PNG bytes in pictures_kept_ */
        size_t size;
    };
    /* The page, piece by piece, to put. */
    void page(const std::function<void(const std::string &)> &put) const;

    std::string path_, title_, script_file_;
    std::string module_;
    std::vector<Picture> pictures_;
    std::unique_ptr<ScratchFile> pictures_kept_;
    size_t trace_bytes_ = 0;
    std::vector<ReportChart> charts_;
    std::vector<TraceLine> trace_;
    long long trace_dropped_ = 0;
    ChartMarks marks_;
    int first_update_ = 0;
    int last_update_ = 0;
};

#endif
