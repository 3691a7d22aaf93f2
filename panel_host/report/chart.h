/* chart.h: a chart of values over updates for the HTML report, kept in
** bounded memory however long the run.
**
** A ReportChart takes one sample of each series per update.  It keeps
** them in at most CHART_COLUMNS_KEPT columns: while the run is short each
** column is one update, exactly; when the columns are full, neighbours
** are merged in pairs, so a column then covers 2, 4, 8 ... updates and
** keeps, per series, its first and last sample and its lowest and highest
** (in the order they came).  Drawn, a merged column shows that whole
** range, so no spike is lost, only the detail inside one column.
**
** The key events and clicks on the time axis are MarkLists, bounded the
** same way: past CHART_MARKS_KEPT marks, marks of one event in the same
** window of updates are merged into one with their count.
**
** chart_svg draws the chart as inline SVG (chart_svg.cpp): the series on a
** grid with the update number across, a tick per key event in a lane
** below, coloured by event, and a triangle per click.  A series that
** changes in steps (most updates leave it as it was) is drawn as steps.
** The SVG uses no external resource, so the page that holds it is
** self-contained.
*/
#ifndef PANEL_HOST_CHART_H
#define PANEL_HOST_CHART_H

#include "report/value_ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#define CHART_COLUMNS_KEPT 4096
#define CHART_MARKS_KEPT   4096

/* One series' samples within one column; no number yet: count 0. */
struct SeriesColumn {
    double first = 0.0, last = 0.0, low = 0.0, high = 0.0;
    bool low_first = true; /* the lowest came before the highest */
    int numbers = 0;       /* samples that were numbers */
    bool gap = false;      /* a sample that was no number (it breaks the line) */
};

struct ChartColumn {
    int first_update = 0, last_update = 0;
    int samples = 0;
};

struct ChartSeries {
    ValueRef value;
    std::vector<SeriesColumn> columns; /* one per ReportChart::columns entry */
    double previous = 0.0;             /* the last sample, for telling steps */
    long long changes = 0, moves = 0;  /* sample-to-sample moves, and those that changed the value */
    bool stepped() const { return moves > 0 && changes * 2 < moves; }
};

struct ReportChart {
    std::string title;
    bool fixed_range = false; /* y from low to high; else from the samples */
    double low = 0.0, high = 0.0;
    std::vector<ChartSeries> series;
    std::vector<ChartColumn> columns;
    int column_width = 1; /* samples per full column */

    /* One sample of every series, read from run, for update. */
    void sample(ScriptRun &run, int update);
};

/* Key events or clicks on the time axis. */
struct ChartMark {
    double first = 0.0, last = 0.0; /* update (a click: between two, + 0.5) */
    uint32_t event = 0;             /* the key event; 0 for a click */
    long long count = 1;
    std::string what; /* a click's trace line */
};

class MarkList {
public:
    void add(double at, uint32_t event, const std::string &what = "");
    const std::vector<ChartMark> &marks() const { return marks_; }
    long long total() const { return total_; }
    /* Marks per event, counted whole. */
    const std::map<uint32_t, long long> &counts() const { return counts_; }

private:
    void merge();
    std::vector<ChartMark> marks_;
    std::map<uint32_t, long long> counts_;
    long long total_ = 0;
    double window_ = 1.0; /* marks of one event within one window merge */
};

struct ChartMarks {
    MarkList keys, clicks;
};

/* The chart as an <svg> element; number makes its ids unique in the page. */
std::string chart_svg(const ReportChart &chart, const ChartMarks &marks, int number);

#endif
