/* chart_svg.cpp: drawing a ReportChart as SVG, in parts: the frame that
** maps updates and values to the picture, the grid with its numbers, the
** series, the lanes of key events and clicks, and the legend of the key
** events seen. */
#include "base/host_text.h"
#include "base/html_text.h"
#include "report/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

/* Layout of the chart, in SVG user units. */
static const double CHART_W = 960, CHART_H = 360;
static const double PLOT_L = 70, PLOT_R = 900, PLOT_T = 40, PLOT_B = 260;
static const double KEY_LANE_T = 284, KEY_LANE_B = 304;
static const double CLICK_LANE_Y = 322;

/* Series colours, in order of the plot line's values. */
static const char *const series_colours[] = {"#1f5fbf", "#d2691e", "#2e8b57", "#8b3a8b", "#b22222", "#607080"};

/* Key event colours: the torque-hold gauge's three, then a grey. */
struct KeyColour {
    uint32_t event;
    const char *colour;
    const char *meaning;
};
static const KeyColour key_colours[] = {
    /* event   colour     what the gauge sends it for */
    {65598u, "#c00000", "big raise"  },
    {65600u, "#e08000", "small raise"},
    {65602u, "#0070c0", "lowering"   },
};

static const KeyColour *key_colour_row(uint32_t event)
{
    for (const KeyColour &k : key_colours)
        if (k.event == event)
            return &k;
    return nullptr;
}

static const char *key_colour(uint32_t event)
{
    const KeyColour *row = key_colour_row(event);
    return row ? row->colour : "#606060";
}

/* A coordinate: one decimal is finer than a pixel. */
static std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

/* An axis number with as many decimals as the tick step needs. */
static std::string axis_number(double v, double step)
{
    int decimals = step >= 1.0 ? 0 : (int)std::ceil(-std::log10(step) - 1e-9);
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v) < step * 1e-6 ? 0.0 : v);
    return text;
}

/* A round step for about `wanted` intervals over span. */
static double tick_step(double span, int wanted)
{
    double raw = span / wanted;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10.0 * power;
}

/* ---------------------------------------------------------------------
** The frame: updates x0..x1 across, values y0..y1 up
*/
struct ChartFrame {
    double x0, x1, y0, y1;
    double sx(double u) const { return PLOT_L + (u - x0) / (x1 - x0) * (PLOT_R - PLOT_L); }
    double sy(double v) const { return PLOT_B - (v - y0) / (y1 - y0) * (PLOT_B - PLOT_T); }
};

/* The samples' range with 5 percent to spare, or the chart's fixed one. */
static ChartFrame chart_frame(const ReportChart &chart)
{
    ChartFrame f;
    f.x0 = chart.columns.empty() ? 0.0 : chart.columns.front().first_update;
    f.x1 = chart.columns.empty() ? 1.0 : chart.columns.back().last_update;
    if (f.x1 <= f.x0)
        f.x1 = f.x0 + 1.0;
    f.y0 = chart.low;
    f.y1 = chart.high;
    if (chart.fixed_range)
        return f;
    f.y0 = INFINITY;
    f.y1 = -INFINITY;
    for (const ChartSeries &s : chart.series)
        for (const SeriesColumn &c : s.columns)
            if (c.numbers) {
                f.y0 = std::min(f.y0, c.low);
                f.y1 = std::max(f.y1, c.high);
            }
    if (!(f.y0 <= f.y1)) {
        f.y0 = 0.0;
        f.y1 = 1.0;
    }
    double pad = (f.y1 - f.y0) * 0.05;
    if (pad == 0.0)
        pad = std::max(std::fabs(f.y0) * 0.05, 1.0);
    f.y0 -= pad;
    f.y1 += pad;
    return f;
}

/* ---------------------------------------------------------------------
** Grid
*/
static std::string svg_grid(const ChartFrame &f)
{
    std::string svg = "<rect x=\"" + num(PLOT_L) + "\" y=\"" + num(PLOT_T) + "\" width=\"" + num(PLOT_R - PLOT_L) +
                      "\" height=\"" + num(PLOT_B - PLOT_T) + "\" fill=\"#fbfbfb\" stroke=\"#888\"/>\n";
    double ys = tick_step(f.y1 - f.y0, 6);
    for (double v = std::ceil(f.y0 / ys) * ys; v <= f.y1 + ys * 1e-9; v += ys) {
        std::string y = num(f.sy(v));
        svg += "<line x1=\"" + num(PLOT_L) + "\" y1=\"" + y + "\" x2=\"" + num(PLOT_R) + "\" y2=\"" + y +
               "\" stroke=\"#ddd\"/><text x=\"" + num(PLOT_L - 6) + "\" y=\"" + y +
               "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + axis_number(v, ys) + "</text>\n";
    }
    double xs = std::max(1.0, tick_step(f.x1 - f.x0, 10));
    for (double u = std::ceil(f.x0 / xs) * xs; u <= f.x1 + 1e-9; u += xs) {
        std::string x = num(f.sx(u));
        svg += "<line x1=\"" + x + "\" y1=\"" + num(PLOT_T) + "\" x2=\"" + x + "\" y2=\"" + num(PLOT_B) +
               "\" stroke=\"#eee\"/><text x=\"" + x + "\" y=\"" + num(PLOT_B + 16) + "\" text-anchor=\"middle\">" +
               host_number(u) + "</text>\n";
    }
    svg += "<text x=\"" + num(PLOT_R) + "\" y=\"" + num(PLOT_B + 16) + "\" dx=\"8\">update</text>\n";
    return svg;
}

/* ---------------------------------------------------------------------
** Series
*/
using ChartPoint = std::pair<std::string, std::string>; /* x, y as drawn */

/* One polyline; a run of points at one height keeps only its ends (the
** targets of a long run are flat for thousands of updates). */
static std::string svg_polyline(const std::vector<ChartPoint> &run, const std::string &clip, const char *colour)
{
    std::string points;
    for (size_t i = 0; i < run.size(); i++) {
        bool inner =
            i > 0 && i + 1 < run.size() && run[i - 1].second == run[i].second && run[i + 1].second == run[i].second;
        if (inner)
            continue;
        if (!points.empty())
            points += ' ';
        points += run[i].first;
        points += ',';
        points += run[i].second;
    }
    if (points.empty())
        return "";
    return "<polyline clip-path=\"url(#" + clip + ")\" fill=\"none\" stroke=\"" + std::string(colour) +
           "\" stroke-width=\"1.6\" points=\"" + points + "\"/>\n";
}

/* The points of one column in time order: one for a single update, else
** its first, lowest and highest (as they came) and last sample. */
static std::vector<std::pair<double, double>> column_points(const ChartColumn &column, const SeriesColumn &c)
{
    if (column.samples <= 1 || c.numbers <= 1)
        return {
            {column.first_update, c.first}
        };
    double mid = (column.first_update + column.last_update) / 2.0;
    double a = c.low_first ? c.low : c.high, b = c.low_first ? c.high : c.low;
    return {
        {column.first_update, c.first},
        {mid,                 a      },
        {mid,                 b      },
        {column.last_update,  c.last }
    };
}

/* A sample that is not a number breaks the line; a stepped series holds
** each value until the update that changes it. */
static std::string svg_series(const ReportChart &chart, const ChartSeries &s, const ChartFrame &f,
                              const std::string &clip, const char *colour)
{
    std::string svg;
    std::vector<ChartPoint> run;
    for (size_t i = 0; i < s.columns.size() && i < chart.columns.size(); i++) {
        const SeriesColumn &c = s.columns[i];
        if (c.numbers == 0) {
            svg += svg_polyline(run, clip, colour);
            run.clear();
            continue;
        }
        for (const auto &[u, v] : column_points(chart.columns[i], c)) {
            ChartPoint p{num(f.sx(u)), num(std::clamp(f.sy(v), PLOT_T - 2.0, PLOT_B + 2.0))};
            if (s.stepped() && !run.empty() && run.back().second != p.second)
                run.emplace_back(p.first, run.back().second);
            run.push_back(p);
        }
        if (c.gap) {
            svg += svg_polyline(run, clip, colour);
            run.clear();
        }
    }
    svg += svg_polyline(run, clip, colour);
    return svg;
}

static std::string svg_all_series(const ReportChart &chart, const ChartFrame &f, const std::string &clip)
{
    std::string svg = "<clipPath id=\"" + clip + "\"><rect x=\"" + num(PLOT_L) + "\" y=\"" + num(PLOT_T) +
                      "\" width=\"" + num(PLOT_R - PLOT_L) + "\" height=\"" + num(PLOT_B - PLOT_T) +
                      "\"/></clipPath>\n";
    for (size_t k = 0; k < chart.series.size(); k++) {
        const char *colour = series_colours[k % (sizeof series_colours / sizeof *series_colours)];
        const ChartSeries &s = chart.series[k];
        svg += svg_series(chart, s, f, clip, colour);
        double lx = PLOT_L + 180.0 * (double)k;
        svg += "<line x1=\"" + num(lx) + "\" y1=\"18\" x2=\"" + num(lx + 24) + "\" y2=\"18\" stroke=\"" + colour +
               "\" stroke-width=\"3\"/><text x=\"" + num(lx + 30) + "\" y=\"18\" dominant-baseline=\"middle\">" +
               html_escaped(s.value.label) + "</text>\n";
    }
    return svg;
}

/* ---------------------------------------------------------------------
** Key events and clicks under the axis, and the legend of the events
*/
static std::string mark_updates(const ChartMark &m)
{
    return m.count == 1 ? "update " + host_number(std::floor(m.first))
                        : "updates " + host_number(std::floor(m.first)) + " to " + host_number(std::floor(m.last));
}

static std::string svg_key_lane(const MarkList &keys, const ChartFrame &f, std::map<uint32_t, long long> *counts)
{
    std::string svg = "<text x=\"" + num(PLOT_L - 6) + "\" y=\"" + num((KEY_LANE_T + KEY_LANE_B) / 2) +
                      "\" text-anchor=\"end\" dominant-baseline=\"middle\">keys</text>\n";
    for (const ChartMark &key : keys.marks()) {
        if (key.first < f.x0 || key.first > f.x1)
            continue;
        (*counts)[key.event] += key.count;
        std::string x = num(f.sx(key.first));
        std::string what = key.count == 1 ? "key event " + std::to_string(key.event)
                                          : std::to_string(key.count) + " key events " + std::to_string(key.event);
        svg += "<line x1=\"" + x + "\" y1=\"" + num(KEY_LANE_T) + "\" x2=\"" + x + "\" y2=\"" + num(KEY_LANE_B) +
               "\" stroke=\"" + key_colour(key.event) + "\" stroke-width=\"1.5\"><title>" + mark_updates(key) + ": " +
               what + "</title></line>\n";
    }
    return svg;
}

static std::string svg_click_lane(const MarkList &clicks, const ChartFrame &f)
{
    std::string svg = "<text x=\"" + num(PLOT_L - 6) + "\" y=\"" + num(CLICK_LANE_Y) +
                      "\" text-anchor=\"end\" dominant-baseline=\"middle\">clicks</text>\n";
    for (const ChartMark &click : clicks.marks()) {
        if (click.first < f.x0 || click.first > f.x1)
            continue;
        std::string what = click.count == 1 ? click.what
                                            : std::to_string(click.count) + " clicks, " + mark_updates(click) +
                                                  ", the first: " + click.what;
        svg += "<path d=\"M" + num(f.sx(click.first)) + "," + num(CLICK_LANE_Y - 6) +
               " l-5,10 h10 z\" fill=\"#444\"><title>" + html_escaped(what) + "</title></path>\n";
    }
    return svg;
}

static std::string svg_key_legend(const std::map<uint32_t, long long> &counts)
{
    std::string svg;
    double lx = PLOT_L;
    for (const auto &[event, count] : counts) {
        const KeyColour *row = key_colour_row(event);
        std::string meaning = row ? std::string(", ") + row->meaning : "";
        svg += "<rect x=\"" + num(lx) + "\" y=\"" + num(CHART_H - 20) + "\" width=\"10\" height=\"10\" fill=\"" +
               key_colour(event) + "\"/><text x=\"" + num(lx + 14) + "\" y=\"" + num(CHART_H - 15) +
               "\" dominant-baseline=\"middle\">" + std::to_string(event) + " (" + host_hex(event) + meaning +
               "): " + std::to_string(count) + "</text>\n";
        lx += 250;
    }
    return svg;
}

std::string chart_svg(const ReportChart &chart, const ChartMarks &marks, int number)
{
    ChartFrame f = chart_frame(chart);
    std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + num(CHART_W) + " " + num(CHART_H) + "\" width=\"" +
                      num(CHART_W) + "\" height=\"" + num(CHART_H) + "\" role=\"img\">\n";
    svg += "<title>" + html_escaped(chart.title) + "</title>\n";
    svg += svg_grid(f);
    svg += svg_all_series(chart, f, "plotarea" + std::to_string(number));
    std::map<uint32_t, long long> counts; /* the key events within the chart's updates */
    svg += svg_key_lane(marks.keys, f, &counts);
    svg += svg_click_lane(marks.clicks, f);
    svg += svg_key_legend(counts);
    svg += "</svg>\n";
    return svg;
}
