/* panel_cfg.cpp: the panel.cfg reader: lines, sections, keys, gauge lines. */
#include "panel/panel_cfg.h"

#include "base/host_error.h"
#include "base/host_paths.h"
#include "base/user_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

// Turns the text of a panel.cfg into a PanelCfg, line by line, and keeps going over faulty input
// so that the user sees everything at once. parse_panel_cfg hands each line to read_line, which
// opens a section or passes a key to the window or title readers. They share one CfgReader, whose
// section state decides where a key goes. What is not used lands in ignored, malformed input in
// problems or in the gauge line's own error, and only a broken bound sets fatal, which ends the
// reading. Titles are joined to their windows after the last line.
const PanelWindowCfg *PanelCfg::window(int n) const
{
    // Numbers are unique in windows, because open_section joins a repeated section to the first,
    // so the first match is the only one. The pointer refers into this PanelCfg and lasts no
    // longer than its windows stay unchanged.
    for (const PanelWindowCfg &w : windows)
        if (w.number == n)
            return &w;
    return nullptr;
}

/* ---------------------------------------------------------------------
** Text helpers
*/
static std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace((unsigned char)s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace((unsigned char)s.back()))
        s.remove_suffix(1);
    return s;
}

static std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = (char)std::tolower((unsigned char)c);
    return out;
}

/* The line without its comment: from the first "//" or ';' on. */
static std::string_view without_comment(std::string_view line)
{
    // find gives npos, the largest size_t, for a mark that is absent, so min picks the earlier
    // mark or stays npos when there is neither. Quotes have no meaning here: a value cannot
    // contain ';' or "//".
    size_t cut = std::min(line.find("//"), line.find(';'));
    return cut == std::string_view::npos ? line : line.substr(0, cut);
}

/* A whole number, optionally signed, and nothing else, within the
** range a panel's coordinates can sensibly take (so that no later
** product with the window's units overflows). */
#define CFG_NUMBER_LIMIT 100000

static std::optional<int> whole_number(std::string_view s)
{
    s = trimmed(s);
    // from_chars accepts a leading '-' but not a '+', so the plus is taken off first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end check refuses trailing text such as "12px", and ec catches a number too large for an
    // int, so neither is cut down to something that looks valid.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    if (value > CFG_NUMBER_LIMIT || value < -CFG_NUMBER_LIMIT)
        return std::nullopt;
    return value;
}

/* "prefix" followed by one or more digits: the number, else -1. */
static int numbered(const std::string &key, const char *prefix)
{
    size_t n = std::char_traits<char>::length(prefix);
    if (key.size() <= n || key.compare(0, n, prefix) != 0)
        return -1;
    // whole_number would also take a sign or blanks, so the digits are checked apart: "window01"
    // gives 1, while "window-1" and "window 1" give -1. A number above CFG_NUMBER_LIMIT gives -1
    // too.
    bool digits = std::all_of(key.begin() + (long)n, key.end(), [](char c) { return std::isdigit((unsigned char)c); });
    std::optional<int> number = whole_number(std::string_view(key).substr(n));
    return number && digits ? *number : -1;
}

// Gives one field more than there are commas, so the result is never empty and callers may read
// field 0 unchecked: "" gives one empty field and "a,,b" gives three. The fields are views into
// value and must not outlive its text.
static std::vector<std::string_view> split_fields(std::string_view value)
{
    std::vector<std::string_view> fields;
    for (;;) {
        size_t comma = value.find(',');
        fields.push_back(trimmed(value.substr(0, comma)));
        if (comma == std::string_view::npos)
            return fields;
        value.remove_prefix(comma + 1);
    }
}

/* ---------------------------------------------------------------------
** Reader state
*/
struct CfgReader {
    // parse_panel_cfg initialises this struct by position, so a field added or moved here must be
    // matched there.
    PanelCfg &cfg;
    int line = 0;
    std::string section; /* as written */
    // An index rather than a pointer, as adding a window may move the others in memory. At most
    // one of window, in_titles and unused is in force at a time.
    int window = -1;     /* index into cfg.windows, -1 outside a window */
    bool in_titles = false;
    int unused = -1; /* index into cfg.ignored of a section not used, -1 */
    int gauge_lines = 0;
    std::vector<std::pair<int, std::string>> titles;   /* window number, title */
    // Runs parallel to cfg.windows, so both must grow together. A line of 0 means the key has not
    // been seen, which works because lines count from 1.
    std::vector<std::map<std::string, int>> keys_seen; /* per window: key, its first line */
    std::map<std::string, int> title_keys;             /* [Window Titles]: key, its first line */

    std::string where() const { return cfg.name + ":" + std::to_string(line) + ": "; }
    PanelWindowCfg &current() { return cfg.windows[(size_t)window]; }
    void ignore(std::string_view text, const std::string &reason)
    {
        // Past the bound entries are only counted, so a huge or wrong file cannot fill memory with
        // its complaints.
        if (cfg.ignored.size() >= PANEL_MAX_IGNORED) {
            cfg.ignored_beyond++;
            return;
        }
        cfg.ignored.push_back({line, section, std::string(text), reason, 0, false});
    }
    /* A section whose lines are counted in one entry, not listed. */
    void ignore_section(std::string_view header, const std::string &reason)
    {
        // ignore adds nothing when the list is full, and comparing the sizes shows it. unused then
        // stays -1, and the section's key lines go through ignore one at a time, which counts them
        // in ignored_beyond.
        size_t before = cfg.ignored.size();
        ignore(header, reason);
        unused = cfg.ignored.size() > before ? (int)before : -1;
        if (unused >= 0)
            cfg.ignored[before].whole_section = true;
    }
    void problem(const std::string &why)
    {
        if (cfg.problems.size() < PANEL_MAX_IGNORED)
            cfg.problems.push_back(where() + why);
        else
            cfg.problems_beyond++;
    }
    // Only records the reason; the caller must still return, and the loop in parse_panel_cfg ends
    // before the next line.
    void stop(const std::string &why) { cfg.fatal = where() + why; }
};

/* ---------------------------------------------------------------------
** Gauge lines
*/

/* Why a module name cannot be looked up under a gauges folder, or "".
** Sub-folders (either separator) are the usual form; what would leave
** the folder is refused. */
static std::string module_path_fault(const std::string &name)
{
    // name must not be empty, since front and back are read below; parse_gauge_fields returns on
    // an empty module before it calls this.
    const std::string shown = "module '" + shown_path(name) + "' ";
    if (name.find(':') != std::string::npos)
        return shown + "names a drive; a module is looked up under the gauges folder";
    if (name.front() == '/' || name.front() == '\\')
        return shown + "starts at a root; a module is looked up under the gauges folder";
    if (name.back() == '/' || name.back() == '\\')
        return shown + "ends in a folder, not a file name";
    std::string_view rest = name;
    for (;;) {
        size_t cut = rest.find_first_of("/\\");
        // Whole parts are compared, so "a/../b" is refused while "a..b" passes. Without the trim a
        // part written with blanks around the dots would get through.
        if (trimmed(rest.substr(0, cut)) == "..")
            return shown + "leaves the gauges folder ('..')";
        if (cut == std::string_view::npos)
            return "";
        rest.remove_prefix(cut + 1);
    }
}

/* Width and height, fields 3 and 4; fields after them are listed. */
static std::string parse_gauge_size(CfgReader &r, const std::vector<std::string_view> &f, PanelGaugeLine &g)
{
    for (size_t k = 3; k < f.size() && k < 5; k++) {
        const char *name = k == 3 ? "width" : "height";
        if (f[k].empty()) {
            // With "m!g, 1, 2, , 50" the width is empty but a height follows, which is a fault. An
            // empty field otherwise only gets a note and leaves its size unset, as the last one in
            // "m!g, 1, 2, 100," does.
            if (k == 3 && f.size() > 4 && !f[4].empty())
                return "a height without a width";
            r.ignore(g.key + ": empty " + name, "field not used");
            continue;
        }
        std::optional<int> n = whole_number(f[k]);
        if (!n || *n <= 0)
            return std::string(name) + " is not a whole number from 1 to 100000: '" + std::string(f[k]) + "'";
        (k == 3 ? g.width : g.height) = *n;
    }
    for (size_t k = 5; k < f.size(); k++)
        r.ignore(g.key + ": " + std::string(f[k]), "field after the height");
    return "";
}

/* x, y and the size; returns the fault or "". */
static std::string parse_gauge_place(CfgReader &r, const std::vector<std::string_view> &f, PanelGaugeLine &g)
{
    if (f.size() < 3)
        return "expected module!gauge, x, y[, w[, h]]";
    std::optional<int> x = whole_number(f[1]), y = whole_number(f[2]);
    if (!x || !y)
        return std::string(!x ? "x" : "y") + " is not a whole number from -100000 to 100000: '" +
               std::string(!x ? f[1] : f[2]) + "'";
    g.x = *x;
    g.y = *y;
    // Set before the size is read, so a line with a bad width still has its place.
    g.has_place = true;
    return parse_gauge_size(r, f, g);
}

/* Fills g from "module!gauge, x, y[, w[, h]]"; returns the fault or "".
** The place is read whatever the name holds, so that every line with
** readable numbers has one. */
static std::string parse_gauge_fields(CfgReader &r, std::string_view value, PanelGaugeLine &g)
{
    std::vector<std::string_view> f = split_fields(value);
    std::string_view ref = f[0];
    size_t bang = ref.find('!');
    g.module = std::string(trimmed(ref.substr(0, bang)));
    g.gauge = bang == std::string_view::npos ? "" : std::string(trimmed(ref.substr(bang + 1)));
    // The place fault is held back while the name is checked: when both are wrong, the name's
    // fault is the one reported, yet g already has its place. A line without '!' is accepted with
    // an empty gauge name, but "m!" is a fault.
    std::string place_fault = parse_gauge_place(r, f, g);
    if (g.module.empty())
        return "no module name before '!'";
    if (std::string fault = module_path_fault(g.module); !fault.empty())
        return fault;
    if (bang != std::string_view::npos && g.gauge.empty())
        return "no gauge name after '!'";
    return place_fault;
}

static void read_gauge_line(CfgReader &r, const std::string &key, std::string_view value, std::string_view text)
{
    // The reference stays valid through the function because no window is added here. A key's
    // first use creates its entry with 0.
    int &first = r.keys_seen[(size_t)r.window][key];
    if (first) {
        r.ignore(text, key + " again: the first, line " + std::to_string(first) + ", is drawn");
        return;
    }
    first = r.line;
    // Counts over all windows together. Repeated keys have returned above and do not count, but
    // lines that turn out faulty do.
    if (++r.gauge_lines > PANEL_MAX_GAUGE_LINES) {
        std::string bound = std::to_string(PANEL_MAX_GAUGE_LINES);
        r.stop(key + ": more than " + bound + " gauge lines, the bound of a panel");
        return;
    }
    PanelGaugeLine g;
    g.line = r.line;
    g.key = key;
    std::string fault = parse_gauge_fields(r, value, g);
    // A faulty line is still added, carrying its error, so that it keeps its position among the
    // window's gauges.
    if (!fault.empty())
        g.error = r.where() + fault;
    r.current().gauges.push_back(g);
}

/* ---------------------------------------------------------------------
** Window keys
*/
static void read_size_mm(CfgReader &r, std::string_view value)
{
    std::vector<std::string_view> f = split_fields(value);
    std::optional<int> w = whole_number(f[0]);
    std::optional<int> h = f.size() > 1 ? whole_number(f[1]) : std::nullopt;
    // One field sets the width alone and leaves the height without a value. "300," is refused,
    // because its second field is there but empty. On a fault the window's sizes are left
    // untouched.
    if (!w || *w <= 0 || (f.size() > 1 && (!h || *h <= 0)) || f.size() > 2) {
        r.problem("size_mm is not width[, height] in whole numbers from 1 to 100000: '" + std::string(value) + "'");
        return;
    }
    r.current().size_mm_width = w;
    r.current().size_mm_height = h;
}

/* Background_color=R,G,B, each from 0 to 255. */
static void read_background_color(CfgReader &r, std::string_view value)
{
    std::vector<std::string_view> f = split_fields(value);
    uint32_t color = 0;
    bool ok = f.size() == 3;
    for (size_t k = 0; ok && k < 3; k++) {
        std::optional<int> c = whole_number(f[k]);
        ok = c && *c >= 0 && *c <= 255;
        // Each part moves the earlier ones up by a byte, so red ends highest: 255,128,0 goes 0xFF,
        // 0xFF80, 0xFF8000.
        color = color << 8 | (uint32_t)(ok ? *c : 0);
    }
    if (!ok) {
        r.problem("Background_color is not R,G,B in whole numbers from 0 to 255: '" + std::string(value) + "'");
        return;
    }
    r.current().background_color = color;
}

/* Keys of a window that the preview reads, each once. */
static const char *const window_keys[] = {"file", "size_mm", "position", "visible", "ident", "background_color"};

static void read_window_key(CfgReader &r, const std::string &key, std::string_view value, std::string_view text)
{
    PanelWindowCfg &w = r.current();
    // Gauge keys are tested first because they are not in window_keys. A "gauge" without digits is
    // no gauge line and falls through to "key not used".
    if (numbered(key, "gauge") >= 0) {
        read_gauge_line(r, key, value, text);
        return;
    }
    if (std::find(std::begin(window_keys), std::end(window_keys), key) == std::end(window_keys)) {
        r.ignore(text, "key not used");
        return;
    }
    int &first = r.keys_seen[(size_t)r.window][key];
    if (first) {
        r.ignore(text, "given again: the first, line " + std::to_string(first) + ", is used");
        return;
    }
    // Marked before the value is checked, so a later size_mm does not replace a first one that was
    // malformed.
    first = r.line;
    if (key == "file") {
        w.file = std::string(value);
        w.file_line = r.line;
    } else if (key == "size_mm") {
        read_size_mm(r, value);
    } else if (key == "position") {
        w.position = std::string(value);
    } else if (key == "visible") {
        w.visible = std::string(value);
    } else if (key == "ident") {
        w.ident = std::string(value);
    } else {
        // The last branch takes whatever window_keys lets through, so a key added to that list
        // needs a branch of its own above.
        read_background_color(r, value);
    }
}

/* ---------------------------------------------------------------------
** Lines and sections
*/
static void open_section(CfgReader &r, std::string_view name)
{
    r.section = std::string(name);
    std::string key = lower(name);
    // All section state is set anew before any return below, so no key can reach the section
    // before this one.
    r.in_titles = key == "window titles";
    r.window = -1;
    r.unused = -1;
    int number = numbered(key, "window");
    if (number < 0) {
        if (!r.in_titles)
            r.ignore_section("[" + r.section + "]", "not used");
        return;
    }
    for (size_t k = 0; k < r.cfg.windows.size(); k++) {
        // Numbers are compared, not names, so [Window1] joins [Window01]. Pointing window at the
        // first one also brings back its keys_seen, so a key repeated across the two parts is
        // still noticed.
        if (r.cfg.windows[k].number == number) {
            r.problem("[" + r.section + "] again: its keys join the first one (line " +
                      std::to_string(r.cfg.windows[k].line) + ")");
            r.window = (int)k;
            return;
        }
    }
    if (r.cfg.windows.size() >= PANEL_MAX_WINDOWS) {
        r.stop("[" + r.section + "]: more than " + std::to_string(PANEL_MAX_WINDOWS) +
               " windows, the bound of a panel");
        return;
    }
    PanelWindowCfg w;
    w.number = number;
    w.line = r.line;
    w.section = r.section;
    r.cfg.windows.push_back(w);
    // Gives the new window its own key map at the same index; without it current() and keys_seen
    // would no longer match.
    r.keys_seen.emplace_back();
    r.window = (int)r.cfg.windows.size() - 1;
}

/* "[Window01" with no ']': its lines belong to no window, never to the
** window above. */
static void open_broken_section(CfgReader &r, std::string_view text)
{
    r.problem("the section header '" + std::string(text) +
              "' has no ']': the lines up to the next section belong to no window");
    r.section = std::string(text.substr(1));
    r.window = -1;
    r.in_titles = false;
    r.unused = -1;
    // Must come after the resets, since it sets unused again and files its entry under the new
    // section text.
    r.ignore_section(text, "not used, under a header without ']'");
}

static void read_title(CfgReader &r, const std::string &key, std::string_view value, std::string_view text)
{
    int n = numbered(key, "window");
    if (n < 0) {
        r.ignore(text, "key not used");
        return;
    }
    int &first = r.title_keys[key];
    if (first) {
        r.ignore(text, "given again: the first, line " + std::to_string(first) + ", is used");
        return;
    }
    first = r.line;
    // The title is kept with its number only, as its window may not have been read yet.
    r.titles.push_back({n, std::string(value)});
}

static void read_line(CfgReader &r, std::string_view raw)
{
    // The comment goes first, so a header or key that is commented out leaves an empty line and is
    // skipped.
    std::string_view text = trimmed(without_comment(raw));
    if (text.empty())
        return;
    size_t close = text.find(']');
    if (text.front() == '[') {
        if (close == std::string_view::npos)
            open_broken_section(r, text);
        else
            open_section(r, trimmed(text.substr(1, close - 1)));
        return;
    }
    // Stands after the header test, so that the next header can end a section that is only being
    // counted. Empty and comment lines have returned before and are not in the count.
    if (r.unused >= 0) {
        r.cfg.ignored[(size_t)r.unused].lines++;
        return;
    }
    // Splits at the first '=', so a value may hold more of them: "ident=a=b" gives the value
    // "a=b".
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        r.ignore(text, "not a key=value line");
        return;
    }
    std::string key = lower(trimmed(text.substr(0, eq)));
    std::string_view value = trimmed(text.substr(eq + 1));
    if (r.window >= 0)
        read_window_key(r, key, value, text);
    else if (r.in_titles)
        read_title(r, key, value, text);
    else
        r.ignore(text, r.section.empty() ? "line before any section" : "not used");
}

/* The file name of path, which prefixes the cfg's messages. */
static std::string file_name_of(const std::string &path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

PanelCfg parse_panel_cfg(std::string_view text, const std::string &path)
{
    PanelCfg cfg;
    cfg.path = path;
    cfg.name = file_name_of(path);
    CfgReader r{cfg, 0, "", -1, false, -1, 0, {}, {}, {}};
    std::string_view rest = text;
    while (!rest.empty() && cfg.fatal.empty()) {
        size_t nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        // Always takes at least one character, so the loop ends. A final line without a newline is
        // read like the others, and a newline at the very end adds no empty line.
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        r.line++;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        read_line(r, raw);
    }
    /* Titles may come before or after their windows. */
    for (const auto &[number, title] : r.titles)
        for (PanelWindowCfg &w : cfg.windows)
            if (w.number == number)
                w.title = title;
    return cfg;
}

PanelCfg read_panel_cfg(const std::string &path)
{
    UserFile f = read_user_file(path, PANEL_MAX_CFG_BYTES);
    // Only a file that cannot be read throws. Faults in its content come back inside the PanelCfg,
    // so callers must look at fatal, problems and each gauge's error.
    if (f.status != UserFileStatus::Read)
        throw HostError(shown_path(path) + ": " + user_file_problem(f, PANEL_MAX_CFG_BYTES, "panel.cfg"), EXIT_USAGE);
    // The parser works on views into f.bytes but copies what it keeps into strings, so the result
    // outlives f.
    return parse_panel_cfg(f.bytes, path);
}
