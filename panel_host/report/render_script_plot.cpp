/* render_script_plot.cpp: drawing a ReportChart as SVG. */
#include "report/render_script_plot.h"
#include "base/host_text.h"
#include "report/render_script_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

/* Layout of the chart, in SVG user units. */
static const double CHART_W = 960, CHART_H = 360;
// Plot area edges. SVG y grows downwards, so PLOT_T is smaller than PLOT_B.
static const double PLOT_L = 70, PLOT_R = 900, PLOT_T = 40, PLOT_B = 260;
// The lanes lie below the axis numbers, which sit at PLOT_B + 16 = 276, and above the key legend,
// which starts at CHART_H - 20 = 340.
static const double KEY_LANE_T = 284, KEY_LANE_B = 304;
static const double CLICK_LANE_Y = 322;

/* Series colours, in order of the plot line's values. */
static const char *const series_colours[] = {"#1f5fbf", "#d2691e", "#2e8b57", "#8b3a8b", "#b22222", "#607080"};

/* Key event colours: the torque-hold gauge's three, then a grey. */
struct KeyColour {
    // The event number is matched exactly, by key_colour for the tick and by the legend for its
    // wording.
    uint32_t event;
    const char *colour;
    const char *meaning;
};
static const KeyColour key_colours[] = {
    /* event   colour     what the gauge sends it for */
    {65598u,   "#c00000", "big raise"},
    {65600u,   "#e08000", "small raise"},
    {65602u,   "#0070c0", "lowering"},
};

static const char *key_colour(uint32_t event)
{
    for (const KeyColour &k : key_colours)
        if (k.event == event)
            return k.colour;
    return "#606060";
}

static std::string num(double v)
{
    // One decimal keeps the SVG short. It also makes points less than about a tenth of a unit
    // apart compare equal as text, which the thinning of flat runs uses.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

/* An axis number with as many decimals as the tick step needs. */
static std::string axis_number(double v, double step)
{
    // A step of 0.5 gives ceil(0.301) = 1 decimal and 0.05 gives 2. The small subtraction keeps
    // rounding in log10 from adding a decimal for an exact power of ten such as 0.1.
    int decimals = step >= 1.0 ? 0 : (int)std::ceil(-std::log10(step) - 1e-9);
    char text[32];
    // Steps added up in floating point may miss zero slightly, and rounding up a small negative
    // start gives -0. Both are printed as plain 0.
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v) < step * 1e-6 ? 0.0 : v);
    return text;
}

/* A round step for about `wanted` intervals over span. */
static double tick_step(double span, int wanted)
{
    // The span must be above zero for the logarithm, which chart_svg ensures for both axes.
    double raw = span / wanted;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The smallest of 1, 2, 5 or 10 times the power of ten that is not below raw is taken. A span
    // of 110 with 6 wanted gives raw 18.3, power 10 and a step of 20.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10.0 * power;
}

std::string chart_svg(const ReportChart &chart, const ChartMarks &marks, int number)
{
    // The chart number goes into the id because ids are shared by the whole page, and a repeated
    // one would clip a chart by another chart's area.
    const std::string clip = "plotarea" + std::to_string(number);
    double x0 = chart.updates.empty() ? 0.0 : chart.updates.front();
    double x1 = chart.updates.empty() ? 1.0 : chart.updates.back();
    // With no updates, or just one, the axis is widened so that sx does not divide by zero.
    if (x1 <= x0)
        x1 = x0 + 1.0;
    double y0 = chart.low, y1 = chart.high;
    if (!chart.fixed_range) {
        y0 = INFINITY;
        y1 = -INFINITY;
        for (const ChartSeries &s : chart.series)
            for (double v : s.samples)
                if (std::isfinite(v)) {
                    y0 = std::min(y0, v);
                    y1 = std::max(y1, v);
                }
        // No finite sample was found, so the limits are still the infinities they started with; 0
        // to 1 stands in for them.
        if (!(y0 <= y1)) {
            y0 = 0.0;
            y1 = 1.0;
        }
        // A margin of 5 percent keeps curves off the frame. Flat data has no height, so the margin
        // comes from its value: a constant 50 gives 47.5 to 52.5, and a constant 0 gives -1 to 1.
        double pad = (y1 - y0) * 0.05;
        if (pad == 0.0)
            pad = std::max(std::fabs(y0) * 0.05, 1.0);
        y0 -= pad;
        y1 += pad;
    }
    // Maps an update to x. On an axis from 0 to 100, update 50 lands at 70 + 0.5 * 830 = 485.
    auto sx = [&](double u) { return PLOT_L + (u - x0) / (x1 - x0) * (PLOT_R - PLOT_L); };
    // Maps a value to y, subtracting from the bottom edge so that larger values sit higher. On a
    // range of 0 to 100, 25 lands at 260 - 0.25 * 220 = 205.
    auto sy = [&](double v) { return PLOT_B - (v - y0) / (y1 - y0) * (PLOT_B - PLOT_T); };

    std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + num(CHART_W) + " " + num(CHART_H) +
                      "\" width=\"" + num(CHART_W) + "\" height=\"" + num(CHART_H) + "\" role=\"img\">\n";
    svg += "<title>" + html_escaped(chart.title) + "</title>\n";
    svg += "<rect x=\"" + num(PLOT_L) + "\" y=\"" + num(PLOT_T) + "\" width=\"" + num(PLOT_R - PLOT_L) +
           "\" height=\"" + num(PLOT_B - PLOT_T) + "\" fill=\"#fbfbfb\" stroke=\"#888\"/>\n";

    /* Grid and axis numbers. */
    double ys = tick_step(y1 - y0, 6);
    // The first line is the first multiple of the step inside the range. For -5 to 105 with step
    // 20 the lines run from 0 to 100. The small tolerance keeps a last line that rounding pushed
    // just past the top.
    for (double v = std::ceil(y0 / ys) * ys; v <= y1 + ys * 1e-9; v += ys) {
        std::string y = num(sy(v));
        svg += "<line x1=\"" + num(PLOT_L) + "\" y1=\"" + y + "\" x2=\"" + num(PLOT_R) + "\" y2=\"" + y +
               "\" stroke=\"#ddd\"/><text x=\"" + num(PLOT_L - 6) + "\" y=\"" + y +
               "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + axis_number(v, ys) +
               "</text>\n";
    }
    // Updates are whole numbers, so the step is not allowed below 1. A span of 4 would otherwise
    // get a step of 0.5.
    double xs = std::max(1.0, tick_step(x1 - x0, 10));
    for (double u = std::ceil(x0 / xs) * xs; u <= x1 + 1e-9; u += xs) {
        std::string x = num(sx(u));
        svg += "<line x1=\"" + x + "\" y1=\"" + num(PLOT_T) + "\" x2=\"" + x + "\" y2=\"" + num(PLOT_B) +
               "\" stroke=\"#eee\"/><text x=\"" + x + "\" y=\"" + num(PLOT_B + 16) +
               "\" text-anchor=\"middle\">" + host_number(u) + "</text>\n";
    }
    svg += "<text x=\"" + num(PLOT_R) + "\" y=\"" + num(PLOT_B + 16) + "\" dx=\"8\">update</text>\n";

    /* Series, clipped to the plot area; a sample that is not a number
    ** breaks the line. */
    svg += "<clipPath id=\"" + clip + "\"><rect x=\"" + num(PLOT_L) + "\" y=\"" + num(PLOT_T) + "\" width=\"" +
           num(PLOT_R - PLOT_L) + "\" height=\"" + num(PLOT_B - PLOT_T) + "\"/></clipPath>\n";
    for (size_t k = 0; k < chart.series.size(); k++) {
        // Colours start over after the sixth series.
        const char *colour = series_colours[k % (sizeof series_colours / sizeof *series_colours)];
        const ChartSeries &s = chart.series[k];
        /* A run of points at one height keeps only its ends: the targets
        ** of a long run are flat for thousands of updates. */
        std::vector<std::pair<std::string, std::string>> run;
        // Writes the points gathered so far as one polyline and empties the list, so the next
        // finite sample starts a separate line.
        auto flush = [&] {
            std::string points;
            for (size_t i = 0; i < run.size(); i++) {
                // A point is dropped when both neighbours in the full list have the same height
                // text. Four points at one height keep the first and the last, so the drawn line
                // does not change.
                bool inner = i > 0 && i + 1 < run.size() && run[i - 1].second == run[i].second &&
                             run[i + 1].second == run[i].second;
                if (inner)
                    continue;
                if (!points.empty())
                    points += ' ';
                points += run[i].first;
                points += ',';
                points += run[i].second;
            }
            if (!points.empty())
                svg += "<polyline clip-path=\"url(#" + clip + ")\" fill=\"none\" stroke=\"" + std::string(colour) +
                       "\" stroke-width=\"1.6\" points=\"" + points + "\"/>\n";
            run.clear();
        };
        // Samples pair with updates by index, and the loop stops at the shorter of the two lists.
        for (size_t i = 0; i < s.samples.size() && i < chart.updates.size(); i++) {
            double v = s.samples[i];
            if (!std::isfinite(v)) {
                flush();
                continue;
            }
            // With a fixed range a value may lie far outside the plot. It is held 2 units beyond
            // the edge, where the clip hides the 1.6 wide line, and a long stretch out there
            // becomes flat and is thinned. The segment crossing the edge therefore leans towards
            // the held point, not the true value.
            run.emplace_back(num(sx(chart.updates[i])), num(std::clamp(sy(v), PLOT_T - 2.0, PLOT_B + 2.0)));
        }
        flush();
        double lx = PLOT_L + 180.0 * (double)k;
        svg += "<line x1=\"" + num(lx) + "\" y1=\"18\" x2=\"" + num(lx + 24) + "\" y2=\"18\" stroke=\"" + colour +
               "\" stroke-width=\"3\"/><text x=\"" + num(lx + 30) + "\" y=\"18\" dominant-baseline=\"middle\">" +
               html_escaped(s.value.label) + "</text>\n";
    }

    /* Key events: one tick each in the lane under the axis. */
    std::map<uint32_t, int> counts;
    svg += "<text x=\"" + num(PLOT_L - 6) + "\" y=\"" + num((KEY_LANE_T + KEY_LANE_B) / 2) +
           "\" text-anchor=\"end\" dominant-baseline=\"middle\">keys</text>\n";
    for (const ChartMarks::Key &key : marks.keys) {
        // Events outside the chart's updates are skipped before counting, so the legend's counts
        // match the ticks drawn.
        if (key.update < x0 || key.update > x1)
            continue;
        counts[key.event]++;
        std::string x = num(sx(key.update));
        svg += "<line x1=\"" + x + "\" y1=\"" + num(KEY_LANE_T) + "\" x2=\"" + x + "\" y2=\"" + num(KEY_LANE_B) +
               "\" stroke=\"" + key_colour(key.event) + "\" stroke-width=\"1.5\"><title>update " +
               std::to_string(key.update) + ": key event " + std::to_string(key.event) + "</title></line>\n";
    }
    svg += "<text x=\"" + num(PLOT_L - 6) + "\" y=\"" + num(CLICK_LANE_Y) +
           "\" text-anchor=\"end\" dominant-baseline=\"middle\">clicks</text>\n";
    for (const ChartMarks::Click &click : marks.clicks) {
        if (click.at < x0 || click.at > x1)
            continue;
        double x = sx(click.at);
        // A triangle pointing up, 10 wide and 10 high, with its tip at the time of the click.
        svg += "<path d=\"M" + num(x) + "," + num(CLICK_LANE_Y - 6) + " l-5,10 h10 z\" fill=\"#444\"><title>" +
               html_escaped(click.what) + "</title></path>\n";
    }

    /* Legend of the key events seen. */
    double lx = PLOT_L;
    // The map is sorted by event number, so the legend's order does not depend on which key came
    // first.
    for (const auto &[event, count] : counts) {
        std::string meaning;
        // An event without a row in the table keeps an empty meaning and shows its number, hex
        // form and count beside a grey square.
        for (const KeyColour &k : key_colours)
            if (k.event == event)
                meaning = std::string(", ") + k.meaning;
        svg += "<rect x=\"" + num(lx) + "\" y=\"" + num(CHART_H - 20) + "\" width=\"10\" height=\"10\" fill=\"" +
               key_colour(event) + "\"/><text x=\"" + num(lx + 14) + "\" y=\"" + num(CHART_H - 15) +
               "\" dominant-baseline=\"middle\">" + std::to_string(event) + " (" + host_hex(event) + meaning +
               "): " + std::to_string(count) + "</text>\n";
        lx += 250;
    }
    svg += "</svg>\n";
    return svg;
}
