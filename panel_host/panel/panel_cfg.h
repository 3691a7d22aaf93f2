/* panel_cfg.h: reading a panel.cfg as the era's panels write it.
**
** The file is INI text: a [Window Titles] section (WindowNN=title) and
** one [WindowNN] section per window with file= (its background bitmap,
** beside the cfg), size_mm=, position=, visible=, ident=,
** Background_color=R,G,B (the ground of a window without a bitmap) and
** gauge lines
**
**     gaugeNN=module!gauge, x, y[, w[, h]]
**
** where module may name sub-folders of the gauges folder
** (Vendor\B767main).  Keys in any case, blanks around '=' and ',',
** comments from "//" or ';' to the line's end, CRLF or LF, with or
** without a final line end.  As the system's profile reading does, the
** first of a key given twice in a window is used; the later ones, like
** everything else it does not use (other sections, other keys, fields
** after a gauge's height, an empty height), are kept in `ignored`, never
** refused.  A section header without its ']' is a problem, and the lines
** up to the next header belong to no window.  A malformed gauge line is
** kept with its message, so that it can be drawn as a placeholder at its
** x, y: messages read "FILE:LINE: message", FILE the cfg's file name.
**
** A cfg past one of the PANEL_MAX_ bounds is not read on: `fatal` names
** the bound and the line, and the caller stops (status 2).
**
**     PanelCfg cfg = read_panel_cfg("Panel/panel.cfg");   // throws HostError if unreadable
**     for (const PanelWindowCfg &w : cfg.windows) ...
*/
#ifndef PANEL_CFG_H
#define PANEL_CFG_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/* Bounds of what a panel.cfg may hold, checked before anything is
** allocated for it: sections of windows, gauge lines over all windows,
** the file itself, and the entries kept of what is not used and of
** problems. */
#define PANEL_MAX_WINDOWS     256
#define PANEL_MAX_GAUGE_LINES 4096
#define PANEL_MAX_CFG_BYTES   (4 << 20)
#define PANEL_MAX_IGNORED     1000
/* The side of a window's picture (its background bitmap or its ground),
** and the pixels of all windows' pictures together. */
#define PANEL_MAX_SIDE        4096
#define PANEL_MAX_PIXELS      (1 << 25)

/* A line or field of the file that the preview does not use; a whole
** section not used is one entry with its count of lines. */
struct PanelCfgIgnored {
    int line = 0;
    std::string section; /* as written, without brackets; "" before any */
    std::string text;    /* the line (or field) as written, comment cut */
    std::string reason;  /* "key not used", "not used", ... */
    int lines = 0;       /* a whole section's lines after its header */
    bool whole_section = false;
};

/* One gaugeNN= line.  When `error` is set the line is malformed; the
** fields before the fault are filled, and has_place says whether x and
** y could be read (so the placeholder has a place). */
struct PanelGaugeLine {
    int line = 0;
    std::string key;    /* "gauge03", lower case */
    std::string module; /* "velkaro", "Vendor\\B767main": a file name without .gau */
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
    std::optional<uint32_t> background_color; /* 0x00RRGGBB of Background_color= */
    std::string position, visible, ident;     /* as written, "" when absent */
    std::vector<PanelGaugeLine> gauges;       /* in the order of the file */
};

struct PanelCfg {
    std::string path;                    /* as given */
    std::string name;                    /* its file name: the prefix of every message */
    std::vector<PanelWindowCfg> windows; /* in the order of the file */
    std::vector<PanelCfgIgnored> ignored;
    std::vector<std::string> problems; /* "FILE:LINE: message" beyond gauge lines */
    int ignored_beyond = 0;            /* entries past PANEL_MAX_IGNORED, counted only */
    int problems_beyond = 0;           /* likewise of problems */
    std::string fatal;                 /* a bound passed: "FILE:LINE: ..."; nothing after it read */
    /* The window numbered n, or null. */
    const PanelWindowCfg *window(int n) const;
};

/* Parses cfg text; the file name of `path` prefixes messages.  Never
** throws. */
PanelCfg parse_panel_cfg(std::string_view text, const std::string &path);

/* Reads and parses the file; throws a HostError of kind EXIT_USAGE when it
** cannot be read at all (no such file, unreadable) or is larger than
** PANEL_MAX_CFG_BYTES. */
PanelCfg read_panel_cfg(const std::string &path);

#endif
