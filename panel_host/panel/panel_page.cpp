/* panel_page.cpp: the preview's HTML page and the placement lines. */
#include "panel/panel_page.h"

#include "base/host_paths.h"
#include "base/html_text.h"

#include <cstdio>

// Builds the preview's HTML as one string from the cfg, the resolved view and the list of
// pictures. A head is followed by one section per picture and by notes on the cfg; each section
// has an image, an image map and a table, tied together by a map name made from the window's
// number. Wording from the cfg, module paths and problem messages go through html_escaped before
// they are shown. placement_state supplies the state wording for the table, the hover titles and
// the summary line. Boxes and backgrounds are only read here, so PanelView::start must have placed
// them first.
static std::string mm(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

static std::string box_text(const PanelBox &b)
{
    return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
           std::to_string(b.height) + " px";
}

static std::string size_text(const PanelWindowView &w, const PanelBox &b)
{
    return mm(pixels_to_units(b.width, w.units.x)) + " x " + mm(pixels_to_units(b.height, w.units.y)) + " mm";
}

std::string placement_summary(const PanelWindowView &w, const PanelPlacement &p)
{
    // The view computes a box even for a line whose x and y could not be read, so `placed`, not
    // the box, decides whether a position is given.
    std::string where = p.placed ? " at " + box_text(p.box) + " (" + size_text(w, p.box) + ")" : " (no place)";
    return p.line->key + " " + p.line->reference() + where + ": " + placement_state(p);
}

std::string placement_state(const PanelPlacement &p)
{
    // The placeholder test comes first: a gauge that did not run and also lies off the window
    // reports why it did not run, not where it lies.
    if (!p.drawn())
        return "placeholder: " + p.problem();
    return p.outside.empty() ? "drawn" : "warning: " + p.outside;
}

static const char page_style[] =
    "body{font-family:sans-serif;margin:1.5em;color:#222;background:#fff}"
    "h1{font-size:1.5em}h2{font-size:1.2em;margin-top:1.6em;border-bottom:1px solid #ccc}"
    ".facts{color:#555}img{image-rendering:pixelated;display:block;margin:0.5em 0;border:1px solid #ddd}"
    "table{border-collapse:collapse;font-size:0.9em}"
    "td,th{border-bottom:1px solid #eee;padding:2px 8px;text-align:left;vertical-align:top}"
    "td.bad{color:#a00000}td.warn{color:#a05a00}td.ok{color:#006000}td.n{white-space:nowrap}";

static std::string area_title(const PanelWindowView &w, const PanelPlacement &p)
{
    // Lines are separated by real newlines, which browsers show as line breaks in a tooltip. The
    // text is returned unescaped; window_map escapes it as a whole.
    std::string t = p.line->key + ": " + p.line->reference();
    if (p.instrument)
        t += "\nmodule " + p.instrument->module_path;
    t += "\nbox " + box_text(p.box) + "\nsize " + size_text(w, p.box);
    if (!p.drawn_whole()) {
        t += '\n';
        t += placement_state(p);
    }
    return t;
}

static std::string window_map(const PanelPagePicture &pic, const std::string &map_name)
{
    const PanelWindowView &w = *pic.window;
    std::string page = "<map name=\"" + map_name + "\">\n";
    /* The first matching area wins in a browser, the last drawn on screen. */
    for (auto p = w.placements.rbegin(); p != w.placements.rend(); ++p) {
        if (!p->placed)
            continue;
        const int s = pic.scale;
        // Map coordinates are left, top, right, bottom in pixels of the enlarged picture, so each
        // edge is multiplied by the scale: a box at 10,20 of 30x40 at scale 2 becomes
        // 20,40,80,120. The link leads to the table row whose id window_table builds in the same
        // way, such as w0_gauge03; change both together.
        page += "<area shape=\"rect\" coords=\"" + std::to_string(p->box.x * s) + "," + std::to_string(p->box.y * s) +
                "," + std::to_string((p->box.x + p->box.width) * s) + "," +
                std::to_string((p->box.y + p->box.height) * s) + "\" href=\"#" + map_name + "_" + p->line->key +
                "\" title=\"" + html_escaped(area_title(w, *p)) + "\" alt=\"" + html_escaped(p->line->key) + "\">\n";
    }
    return page + "</map>\n";
}

static std::string window_table(const PanelWindowView &w, const std::string &map_name)
{
    std::string page = "<table>\n<tr><th>line</th><th>gauge</th><th>module</th><th>box</th><th>size</th>"
                       "<th>state</th></tr>\n";
    // Rows keep the order of the file, unlike the map. Lines without a place are listed too, with
    // empty box and size cells, so that their problem is still seen.
    for (const PanelPlacement &p : w.placements) {
        page += "<tr id=\"" + map_name + "_" + p.line->key + "\"><td>" + std::to_string(p.line->line) + ": " +
                html_escaped(p.line->key) + "</td><td>" + html_escaped(p.line->reference()) + "</td><td>" +
                html_escaped(p.instrument ? p.instrument->module_path : "") + "</td><td class=\"n\">" +
                (p.placed ? box_text(p.box) : "") + "</td><td class=\"n\">" + (p.placed ? size_text(w, p.box) : "") +
                "</td>" + "<td class=\"" +
                (p.drawn_whole() ? "ok"
                 : p.drawn()     ? "warn"
                                 : "bad") +
                "\">" + html_escaped(placement_state(p)) + "</td></tr>\n";
    }
    return page + "</table>\n";
}

static std::string window_section(const PanelPagePicture &pic)
{
    const PanelWindowView &w = *pic.window;
    const PanelWindowCfg &c = *w.cfg;
    // The number keeps map names and row ids of different windows apart on the one page.
    std::string map_name = std::string("w") + std::to_string(c.number);
    std::string page = "<h2>[" + html_escaped(c.section) + "]" + (c.title.empty() ? "" : " " + html_escaped(c.title)) +
                       "</h2>\n<p class=\"facts\">";
    // Unpacks 0x00RRGGBB: 0x00102030 reads as 16,32,48. Red needs no mask because the top byte is
    // zero.
    std::string ground = c.background_color
                             ? "ground of Background_color " + std::to_string(*c.background_color >> 16) + "," +
                                   std::to_string(*c.background_color >> 8 & 0xFF) + "," +
                                   std::to_string(*c.background_color & 0xFF)
                             : std::string("background none");
    // The cfg's file name is shown even if the bitmap could not be used; the reason then follows
    // in its own paragraph. The pixel size is that of the ground in use, since PanelView::place
    // makes a plain one when there is no bitmap.
    page += (c.file.empty() ? ground : "background " + html_escaped(c.file)) + ", " +
            std::to_string(w.background.width) + " x " + std::to_string(w.background.height) + " px";
    if (c.size_mm_width)
        page += ", size_mm " + std::to_string(*c.size_mm_width) +
                (c.size_mm_height ? ", " + std::to_string(*c.size_mm_height) : "");
    if (pic.scale > 1)
        page += "; shown " + std::to_string(pic.scale) + " times enlarged";
    page += "</p>\n";
    if (!w.background_problem.empty())
        page += "<p class=\"facts\">" + html_escaped(w.background_problem) + "</p>\n";
    // The width and height given here are the enlarged size, the same scale the map's coordinates
    // use; if the two differed, hovering would hit the wrong gauge.
    page += "<img src=\"" + html_escaped(pic.file) + "\" usemap=\"#" + map_name + "\" width=\"" +
            std::to_string(w.background.width * pic.scale) + "\" height=\"" +
            std::to_string(w.background.height * pic.scale) + "\" alt=\"" + html_escaped(c.section) + "\">\n";
    return page + window_map(pic, map_name) + window_table(w, map_name);
}

std::string ignored_text(const PanelCfgIgnored &i)
{
    // Only a whole-section entry carries a meaningful count of lines; a single line or field is
    // shown as it stands.
    if (!i.whole_section)
        return i.text;
    return i.text + ", " + std::to_string(i.lines) + (i.lines == 1 ? " line" : " lines");
}

static std::string cfg_notes(const PanelCfg &cfg)
{
    // Stays empty when the cfg has neither problems nor unused entries, so the page then ends
    // after its last window.
    std::string page;
    if (!cfg.problems.empty()) {
        page += "<h2>Problems in the cfg</h2>\n<ul>\n";
        for (const std::string &p : cfg.problems)
            page += "<li>" + html_escaped(p) + "</li>\n";
        if (cfg.problems_beyond)
            page += "<li>and " + std::to_string(cfg.problems_beyond) + " more</li>\n";
        page += "</ul>\n";
    }
    if (!cfg.ignored.empty()) {
        page += "<h2>Not used</h2>\n<table>\n<tr><th>line</th><th>section</th><th>text</th><th>why</th></tr>\n";
        for (const PanelCfgIgnored &i : cfg.ignored)
            page += "<tr><td>" + std::to_string(i.line) + "</td><td>" + html_escaped(i.section) + "</td><td>" +
                    html_escaped(ignored_text(i)) + "</td><td>" + html_escaped(i.reason) + "</td></tr>\n";
        page += "</table>\n";
        // Entries are counted as beyond only once the list is full, so this count needs no place
        // outside the test for a non-empty list.
        if (cfg.ignored_beyond)
            page += "<p class=\"facts\">and " + std::to_string(cfg.ignored_beyond) + " more not listed</p>\n";
    }
    return page;
}

std::string panel_page_html(const PanelCfg &cfg, const PanelView &view, const std::vector<PanelPagePicture> &pictures)
{
    std::string title = "Panel preview: " + shown_path(cfg.path);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       html_escaped(title) + "</title>\n<style>" + page_style + "</style>\n</head>\n<body>\n<h1>" +
                       html_escaped(title) + "</h1>\n";
    page += "<p class=\"facts\">Modules looked up in ";
    const std::vector<std::string> &dirs = view.modules().dirs();
    for (size_t k = 0; k < dirs.size(); k++)
        page += (k ? ", " : "") + html_escaped(shown_path(dirs[k]));
    // Both counts run over all windows of the view, whichever pictures were passed in.
    page += ". " + std::to_string(view.placeholder_count()) + " placeholder(s), " +
            std::to_string(view.outside_count()) + " outside the window.</p>\n";
    for (const PanelPagePicture &pic : pictures)
        page += window_section(pic);
    return page + cfg_notes(cfg) + "</body>\n</html>\n";
}
