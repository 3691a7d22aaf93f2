/* render_script_report.h: the HTML report of a scenario run.
**
** A report opened by the `report` command collects, until it is closed:
**   - the pictures that `png`, `frame` and finished strips add, inlined as
**     base64 PNG data (data: URLs), each with its caption and update;
**   - the charts of `plot` lines, one sample of each value per update, with
**     the key events and clicks marked on the time axis (inline SVG);
**   - the trace: every line the run prints while the report is open, which
**     it sees by standing between the trace stream and its buffer.
** It is written as one self-contained HTML file when it is closed (by
** `report end`, a new `report`, or the end of the run): it links nothing,
** so it opens in a browser straight from the disk.
*/
#ifndef PANEL_HOST_RENDER_SCRIPT_REPORT_H
#define PANEL_HOST_RENDER_SCRIPT_REPORT_H

#include "report/render_script_plot.h"
#include "script/script.h"

#include <memory>
#include <streambuf>
#include <string>
#include <vector>

class HtmlReport {
public:
    /* Starts listening to run's trace. */
    HtmlReport(ScriptRun &run, std::string path, std::string title, std::string script_file);
    ~HtmlReport(); /* gives the trace stream its buffer back */

    /* From now on the report reads nothing of the run (which is ending)
    ** and keeps what it has. */
    void detach() { run_ = nullptr; }
    HtmlReport(const HtmlReport &) = delete;
    HtmlReport &operator=(const HtmlReport &) = delete;

    const std::string &path() const { return path_; }

    void add_picture(const std::string &caption, const RenderImage &img);
    void add_chart(ReportChart chart);
    /* After each update: the charts' samples and the update's key events. */
    void after_update();
    /* The whole page. */
    std::string html();
    /* Writes the page to path(); throws HostError. */
    void write();

    struct TraceLine {
        int update;        /* the update it belongs to (the last one begun) */
        std::string text;
    };
    const std::vector<TraceLine> &trace_lines() const { return trace_; }

private:
    class TraceTap;
    void take_trace_line(const std::string &line);
    void take_new_key_events();
    int current_update() const;

    struct Picture {
        std::string caption;
        int update;
        int width, height;
        std::string png_base64;
    };

    ScriptRun *run_;
    std::ostream &trace_stream_;
    std::string path_, title_, script_file_;
    std::string module_;
    std::vector<Picture> pictures_;
    std::vector<ReportChart> charts_;
    std::vector<TraceLine> trace_;
    size_t trace_dropped_ = 0;
    ChartMarks marks_;
    const GaugeSession *keys_session_ = nullptr;
    size_t keys_seen_ = 0;
    int first_update_ = 0;
    int last_update_ = 0; /* the last update seen, for when the run is gone */
    std::unique_ptr<TraceTap> tap_;
    std::streambuf *trace_buffer_ = nullptr;
};

#endif
