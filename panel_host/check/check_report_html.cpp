/* check_report_html.cpp: the report page: the module, the total, each
** gauge drawn with the elements that findings name outlined, and the
** findings as a table, everything inline so that it opens from the disk. */
#include "check/check_report.h"

#include "base/host_text.h"
#include "base/html_text.h"
#include "base/output_file.h"
#include "render/panel_render.h"

#include <algorithm>

/* Small gauges are shown enlarged, to about this width at least. */
#define CHECK_REPORT_MIN_WIDTH 300

// Builds the report as one string in memory and writes it to disk in a single call at the end. For
// each gauge, the findings choose which elements are outlined, the drawing is made and enlarged,
// and the PNG goes into the page as a base64 data URI. The table below the figures then lists the
// findings, including those that mark no element. Text from the module or the findings passes
// through html_escaped before it joins the markup.
static const char *const report_style =
    "body{font-family:sans-serif;margin:1.5em;color:#222}"
    "table{border-collapse:collapse;margin-top:1em}td,th{border:1px solid #ccc;padding:4px 8px;"
    "vertical-align:top;text-align:left;font-size:14px}"
    ".error{color:#b00020;font-weight:bold}.warning{color:#a05a00;font-weight:bold}.note{color:#555}"
    "figure{display:inline-block;margin:0 1.5em 1em 0}figcaption{font-size:14px}"
    "img{image-rendering:pixelated;border:1px solid #888}";

// Findings are matched to the gauge by name. Notes and findings with element index 0 outline
// nothing, so they appear in the table only.
static std::string gauge_figure(const ModuleImage &image, const CheckGauge &gauge, const CheckOutcome &outcome)
{
    std::vector<int> outlined;
    for (const CheckFinding &f : outcome.findings.items)
        if (f.gauge == gauge.name && f.element_index > 0 && f.severity != CheckSeverity::Note)
            outlined.push_back(f.element_index);
    RenderImage img = check_draw_gauge(image, gauge, outlined);
    std::string caption = "gauge " + html_escaped(gauge.name);
    if (img.width == 0)
        return "<figure><figcaption>" + caption + ": no background to draw</figcaption></figure>\n";
    // Integer division gives the enlargement, held between 1 and 4: a width of 100 gives 3, a
    // width of 50 gives 6 and is cut to 4, and a width of 200 stays at 1.
    int factor = std::max(1, CHECK_REPORT_MIN_WIDTH / std::max(1, img.width));
    RenderImage shown = image_scaled(img, std::min(factor, 4));
    // Several findings may name one element. Drawing its ring twice changes nothing, but the
    // caption should list each number once, and unique only drops neighbours, hence the sort
    // first.
    std::sort(outlined.begin(), outlined.end());
    outlined.erase(std::unique(outlined.begin(), outlined.end()), outlined.end());
    std::string named;
    for (int k : outlined)
        named += (named.empty() ? "" : ", ") + std::to_string(k);
    return "<figure><img alt=\"" + caption + "\" width=\"" + std::to_string(shown.width) +
           "\" src=\"data:image/png;base64," + base64_of(png_file_bytes(shown)) + "\"><figcaption>" + caption + " (" +
           std::to_string(img.width) + " x " + std::to_string(img.height) + ")" +
           (named.empty() ? "" : ", outlined: element " + named) + "</figcaption></figure>\n";
}

// The severity's name is also the cell's class, so it must match a class in report_style to get
// its colour. An element index or module offset of 0 means none and leaves its place blank.
static std::string finding_row(const CheckFinding &f)
{
    const char *severity = check_severity_name(f.severity);
    return std::string("<tr><td class=\"") + severity + "\">" + severity + "</td><td>" + html_escaped(f.code) +
           "</td><td>" + html_escaped(f.gauge) + "</td><td>" + html_escaped(f.where) +
           (f.element_index ? " [element " + std::to_string(f.element_index) + "]" : "") + "</td><td>" +
           (f.module_offset ? host_hex(f.module_offset) : "") + "</td><td>" + html_escaped(f.inputs) + "</td><td>" +
           html_escaped(f.detail) + "</td><td>" + html_escaped(f.why) + "</td></tr>\n";
}

void check_write_report(const std::string &path, const ModuleImage &image, const std::vector<CheckGauge> &gauges,
                        const CheckOutcome &outcome)
{
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>check " +
                       html_escaped(outcome.module_path) + "</title><style>" + report_style + "</style></head><body>\n";
    page += "<h1>panelhost check</h1>\n<p>" + html_escaped(check_total_line(outcome)) + "</p>\n";
    for (const CheckGauge &g : gauges)
        page += gauge_figure(image, g, outcome);
    page += "<table><tr><th>severity</th><th>code</th><th>gauge</th><th>where</th><th>module offset</th>"
            "<th>inputs</th><th>what</th><th>why it matters</th></tr>\n";
    for (const CheckFinding *f : check_ordered(outcome.findings))
        page += finding_row(*f);
    page += "</table>\n</body></html>\n";
    write_whole_file(path, page);
}
