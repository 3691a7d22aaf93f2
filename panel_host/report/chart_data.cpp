/* chart_data.cpp: a chart's bounded columns of samples and the bounded
** lists of marks on its time axis. */
#include "report/chart.h"

#include <algorithm>
#include <cmath>

/* ---------------------------------------------------------------------
** Columns
*/
static void add_sample(SeriesColumn &c, double v)
{
    if (!std::isfinite(v)) {
        c.gap = true;
        return;
    }
    if (c.numbers == 0) {
        c.first = c.low = c.high = v;
    } else {
        if (v < c.low) {
            c.low = v;
            c.low_first = false;
        }
        if (v > c.high) {
            c.high = v;
            c.low_first = true;
        }
    }
    c.last = v;
    c.numbers++;
}

/* a then b, as one column. */
static SeriesColumn joined(const SeriesColumn &a, const SeriesColumn &b)
{
    if (b.numbers == 0 || a.numbers == 0) {
        SeriesColumn c = a.numbers ? a : b;
        c.gap = a.gap || b.gap;
        return c;
    }
    SeriesColumn c = a;
    c.last = b.last;
    c.numbers += b.numbers;
    c.gap = a.gap || b.gap;
    bool low_at_b = b.low<a.low, high_at_b = b.high> a.high;
    c.low = std::min(a.low, b.low);
    c.high = std::max(a.high, b.high);
    /* Which came first: the lowest or the highest of the joined column. */
    if (low_at_b && !high_at_b)
        c.low_first = false;
    else if (high_at_b && !low_at_b)
        c.low_first = true;
    else if (low_at_b && high_at_b)
        c.low_first = b.low_first;
    return c;
}

/* Halves the columns by joining neighbours; a lone last one stays. */
static void merge_columns(ReportChart &chart)
{
    size_t n = chart.columns.size();
    for (size_t k = 0; 2 * k < n; k++) {
        size_t a = 2 * k, b = 2 * k + 1;
        ChartColumn column = chart.columns[a];
        if (b < n) {
            column.last_update = chart.columns[b].last_update;
            column.samples += chart.columns[b].samples;
        }
        chart.columns[k] = column;
        for (ChartSeries &s : chart.series)
            s.columns[k] = b < n ? joined(s.columns[a], s.columns[b]) : s.columns[a];
    }
    size_t kept = (n + 1) / 2;
    chart.columns.resize(kept);
    for (ChartSeries &s : chart.series)
        s.columns.resize(kept);
    chart.column_width *= 2;
}

void ReportChart::sample(ScriptRun &run, int update)
{
    if (columns.empty() || columns.back().samples >= column_width) {
        if (columns.size() >= CHART_COLUMNS_KEPT)
            merge_columns(*this);
        if (columns.empty() || columns.back().samples >= column_width) {
            columns.push_back(ChartColumn{update, update, 0});
            for (ChartSeries &s : series)
                s.columns.emplace_back();
        }
    }
    ChartColumn &column = columns.back();
    column.last_update = update;
    column.samples++;
    for (ChartSeries &s : series) {
        double v = s.value.read(run).sample();
        if (column.samples > 1 || columns.size() > 1) {
            s.moves++;
            /* NaN to NaN is no change; != alone would count it. */
            if (v != s.previous && !(std::isnan(v) && std::isnan(s.previous)))
                s.changes++;
        }
        s.previous = v;
        add_sample(s.columns.back(), v);
    }
}

/* ---------------------------------------------------------------------
** Marks
*/
void MarkList::add(double at, uint32_t event, const std::string &what)
{
    counts_[event]++;
    total_++;
    marks_.push_back(ChartMark{at, at, event, 1, what});
    while (marks_.size() > CHART_MARKS_KEPT)
        merge();
}

/* Doubles the window and joins the marks of one event that now share one. */
void MarkList::merge()
{
    window_ *= 2.0;
    std::vector<ChartMark> merged;
    for (const ChartMark &m : marks_) {
        double slot = std::floor(m.first / window_);
        /* Marks come in time order, so those of m's window are the last
        ** ones merged: look no further back. */
        ChartMark *same = nullptr;
        for (auto it = merged.rbegin(); it != merged.rend() && std::floor(it->first / window_) == slot; ++it)
            if (it->event == m.event) {
                same = &*it;
                break;
            }
        if (same) {
            same->last = std::max(same->last, m.last);
            same->count += m.count;
        } else {
            merged.push_back(m);
        }
    }
    marks_ = std::move(merged);
}
