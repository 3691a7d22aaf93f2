/* panel_cfg.h: reading a panel.cfg as the era's panels write it.
**
** The file is INI text: a [Window Titles] section (WindowNN=title) and
** one [WindowNN] section per window with file= (its background bitmap,
** beside the cfg), size_mm=, position=, visible=, ident= and gauge lines
**
**     gaugeNN=module!gauge, x, y[, w[, h]]
**
** Keys in any case, blanks around '=' and ',', comments from "//" or ';'
** to the line's end, CRLF or LF, with or without a final line end.
** Everything it does not use (other sections, other keys, fields after a
** gauge's height, an empty height) is kept in `ignored`, never refused.
** A malformed gauge line is kept too, with its message, so that it can
** be drawn as a placeholder: messages read "FILE:LINE: message".
**
**     PanelCfg cfg = read_panel_cfg("Panel/panel.cfg");   // throws PanelCfgError
**     for (const PanelWindowCfg &w : cfg.windows) ...
*/
#ifndef PANEL_CFG_H
#define PANEL_CFG_H

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/* The cfg cannot be read at all (no such file, unreadable). */
class PanelCfgError : public std::runtime_error {
public:
    explicit PanelCfgError(const std::string &message) : std::runtime_error(message) {}
};

/* A line or field of the file that the preview does not use. */
struct PanelCfgIgnored {
    int line = 0;
    std::string section; /* as written, without brackets; "" before any */
    std::string text;    /* the line (or field) as written, comment cut */
    std::string reason;  /* "section not used", "key not used", ... */
};

/* One gaugeNN= line.  When `error` is set the line is malformed; the
** fields before the fault are filled, and has_place says whether x and
** y could be read (so the placeholder has a place). */
struct PanelGaugeLine {
    int line = 0;
    std::string key;    /* "gauge03", lower case */
    std::string module; /* "velkaro": a file name without .gau */
    std::string gauge;  /* "velkaro"; "" takes the module's first gauge */
    int x = 0, y = 0;
    bool has_place = false;
    std::optional<int> width, height; /* in the window's units */
    std::string error;                /* "FILE:LINE: message", or "" */
    /* "module!gauge" as written in the line. */
    std::string reference() const { return gauge.empty() ? module : module + "!" + gauge; }
};

struct PanelWindowCfg {
    int number = 0;      /* NN of [WindowNN] */
    int line = 0;        /* of its section header */
    std::string section; /* "Window00" as written */
    std::string title;   /* from [Window Titles], else "" */
    std::string file;    /* background bitmap, "" when none */
    int file_line = 0;
    std::optional<int> size_mm_width, size_mm_height;
    std::string position, visible, ident; /* as written, "" when absent */
    std::vector<PanelGaugeLine> gauges;   /* in the order of the file */
};

struct PanelCfg {
    std::string path;                    /* as given; the prefix of every message */
    std::vector<PanelWindowCfg> windows; /* in the order of the file */
    std::vector<PanelCfgIgnored> ignored;
    std::vector<std::string> problems; /* "FILE:LINE: message" beyond gauge lines */
    /* The window numbered n, or null. */
    const PanelWindowCfg *window(int n) const;
};

/* Parses cfg text; `path` prefixes messages.  Never throws. */
PanelCfg parse_panel_cfg(std::string_view text, const std::string &path);

/* Reads and parses the file; throws PanelCfgError when it cannot be read. */
PanelCfg read_panel_cfg(const std::string &path);

#endif
