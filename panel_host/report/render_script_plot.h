/* render_script_plot.h: a chart of values over updates as inline SVG, for
** the HTML report.
**
** A ReportChart holds one sample of each series per update.  The SVG shows
** the series as lines on a grid with the update number across, and marks
** on the time axis below: a tick per key event, coloured by event, and a
** triangle per click.  It uses no external resource (no fonts, no links),
** so the page that holds it is self-contained.
*/
#ifndef PANEL_HOST_RENDER_SCRIPT_PLOT_H
#define PANEL_HOST_RENDER_SCRIPT_PLOT_H

#include "report/render_script_values.h"

#include <cstdint>
#include <string>
#include <vector>

struct ChartSeries {
    ScriptValue value;
    std::vector<double> samples; /* one per entry of ReportChart::updates */
};

struct ReportChart {
    std::string title;
    bool fixed_range = false; /* y from low to high; else from the samples */
    double low = 0.0, high = 0.0;
    std::vector<ChartSeries> series;
    std::vector<int> updates; /* the update of each sample */
};

/* What happened on the time axis. */
struct ChartMarks {
    struct Key {
        int update;
        uint32_t event;
    };
    struct Click {
        double at;         /* update number + 0.5: between two updates */
        std::string what;  /* the trace line */
    };
    std::vector<Key> keys;
    std::vector<Click> clicks;
};

/* The chart as an <svg> element; number makes its ids unique in the page. */
std::string chart_svg(const ReportChart &chart, const ChartMarks &marks, int number);

#endif
