/* panel_cfg_test.cpp: the panel.cfg reader on the forms the era's files
** take, and the place and size rule. */
#include "base/host_error.h"
#include "panel/panel_cfg.h"
#include "panel/panel_layout.h"

#include <gtest/gtest.h>

static std::string joined(const std::vector<std::string> &lines, const char *end)
{
    // The end is added after the last line too, which is why the caller can cut it off again to
    // get the unterminated form.
    std::string text;
    for (const std::string &l : lines)
        text += l + end;
    return text;
}

/* The same panel written with LF, with CRLF, and without its last line
** end reads the same. */
TEST(PanelCfg, LineEndsCommentsBlanksAndCaseDoNotMatter)
{
    // The lines mix both comment marks, upper and lower case, and blanks around names, commas and
    // values. The title is given before the section of the window it belongs to, so the reader has
    // to join the two whatever their order.
    std::vector<std::string> lines = {
        "// a panel",
        "[WINDOW TITLES]",
        "window00 = Main Panel ; the main one",
        "[window00]",
        "FILE = back.bmp",
        "Size_MM = 420 , 300",
        "Position=7",
        "visible=1",
        "ident=MAIN",
        "  Gauge00 =  velkaro!velkaro ,  20 , 30 , 238  // HSI",
        "gauge01=qorvand!QOR.vand,1,2",
    };
    std::string lf = joined(lines, "\n"), crlf = joined(lines, "\r\n");
    // The third text drops two characters, the final CRLF, so the last gauge line ends with the
    // text itself and must still be read.
    for (const std::string &text : {lf, crlf, crlf.substr(0, crlf.size() - 2)}) {
        PanelCfg cfg = parse_panel_cfg(text, "p.cfg");
        ASSERT_EQ(cfg.windows.size(), 1u);
        const PanelWindowCfg &w = cfg.windows[0];
        EXPECT_EQ(w.number, 0);
        // The comment and the blank before it are gone, but the blank inside the title stays.
        EXPECT_EQ(w.title, "Main Panel");
        EXPECT_EQ(w.file, "back.bmp");
        EXPECT_EQ(w.size_mm_width, 420);
        EXPECT_EQ(w.size_mm_height, 300);
        // Position, visible and ident are kept as text, unlike the sizes, which are read as
        // numbers.
        EXPECT_EQ(w.position, "7");
        EXPECT_EQ(w.visible, "1");
        EXPECT_EQ(w.ident, "MAIN");
        ASSERT_EQ(w.gauges.size(), 2u);
        EXPECT_EQ(w.gauges[0].reference(), "velkaro!velkaro");
        // Lines count from 1 and include comments and headers, so the number matches what an
        // editor shows.
        EXPECT_EQ(w.gauges[0].line, 10);
        EXPECT_EQ(w.gauges[0].x, 20);
        EXPECT_EQ(w.gauges[0].y, 30);
        EXPECT_EQ(w.gauges[0].width, 238);
        // A size not given is an empty optional rather than 0, which lets the layout tell "choose
        // one" from a number.
        EXPECT_FALSE(w.gauges[0].height);
        // The name keeps its case and its dot; only keys and section names are matched without
        // case.
        EXPECT_EQ(w.gauges[1].gauge, "QOR.vand");
        EXPECT_FALSE(w.gauges[1].width);
        EXPECT_TRUE(cfg.ignored.empty());
        EXPECT_TRUE(cfg.problems.empty());
    }
}

/* What is not used is kept and listed with its line, not refused. */
TEST(PanelCfg, UnusedSectionsKeysAndFieldsAreListed)
{
    PanelCfg cfg = parse_panel_cfg("stray=1\n[Views]\neye=1\n[Window01]\nzorder=3\nnot a pair\n"
                                   "gauge00=a!b, 1, 2, 30, , \ngauge01=a!b, 1, 2, 30, 40, 7, 8\n"
                                   "[Window Titles]\nWindow01=Radio\nfoo=bar\n",
                                   "p.cfg");
    ASSERT_EQ(cfg.windows.size(), 1u);
    // The number comes from the header, not from the position in the list: Window01 is the first
    // entry here.
    EXPECT_EQ(cfg.windows[0].number, 1);
    EXPECT_EQ(cfg.windows[0].title, "Radio");
    std::vector<std::string> seen;
    // Each entry is flattened to one string, so a failed comparison prints line, text and reason
    // together.
    for (const PanelCfgIgnored &i : cfg.ignored)
        seen.push_back(std::to_string(i.line) + " " + i.text + " (" + i.reason + ")");
    std::vector<std::string> expected = {
        "1 stray=1 (line before any section)",
        "2 [Views] (not used)",
        "5 zorder=3 (key not used)",
        "6 not a pair (not a key=value line)",
        "7 gauge00: empty height (field not used)",
        "7 gauge00:  (field after the height)",
        "8 gauge01: 7 (field after the height)",
        "8 gauge01: 8 (field after the height)",
        "11 foo=bar (key not used)",
    };
    EXPECT_EQ(seen, expected);
    // Ignored fields do not spoil the gauge: the width before the empty height still counts, and
    // so does the height before the extra fields.
    EXPECT_EQ(cfg.windows[0].gauges[0].width, 30);
    EXPECT_FALSE(cfg.windows[0].gauges[0].height);
    EXPECT_EQ(cfg.windows[0].gauges[1].height, 40);
}

/* Each malformed gauge line keeps its place when it has one, and says
** FILE:LINE: what is wrong. */
TEST(PanelCfg, MalformedGaugeLinesSayFileLineAndWhat)
{
    // has_place tells whether x and y were read, so that a gauge that cannot be shown still has a
    // known spot on the panel.
    struct Case {
        const char *line;
        const char *message;
        bool has_place;
    };
    // Faults in the field count, x or y leave no place; faults in the name or the size come with a
    // good x and y and keep it. 3000000000 does not fit 32 bits and must be refused, not wrapped
    // round. Messages about a module's path show it with forward slashes even where the line used
    // backslashes.
    const Case cases[] = {
        {"gauge00=m!g, 1",              "expected module!gauge, x, y[, w[, h]]",                        false},
        {"gauge00=m!g, a, 2",           "x is not a whole number from -100000 to 100000: 'a'",          false},
        {"gauge00=m!g, 1, 2.5",         "y is not a whole number from -100000 to 100000: '2.5'",        false},
        {"gauge00=m!g, 3000000000, 2",  "x is not a whole number from -100000 to 100000: '3000000000'", false},
        /* a fault in the name keeps the line's place */
        {"gauge00=!g, 1, 2",            "no module name before '!'",                                    true },
        {"gauge00=m!, 1, 2",            "no gauge name after '!'",                                      true },
        {"gauge00=..\\m!g, 1, 2",       "module '../m' leaves the gauges folder ('..')",                true },
        {"gauge00=a/../../m!g, 1, 2",   "module 'a/../../m' leaves the gauges folder ('..')",           true },
        {"gauge00=\\Gauges\\m!g, 1, 2",
         "module '/Gauges/m' starts at a root; a module is looked up under the "
         "gauges folder",                                                                               true },
        {"gauge00=C:m!g, 1, 2",
         "module 'C:m' names a drive; a module is looked up under the gauges "
         "folder",                                                                                      true },
        {"gauge00=Vendor\\!g, 1, 2",    "module 'Vendor/' ends in a folder, not a file name",           true },
        {"gauge00=m!g, 1, 2, -5",       "width is not a whole number from 1 to 100000: '-5'",           true },
        {"gauge00=m!g, 1, 2, 0, 9",     "width is not a whole number from 1 to 100000: '0'",            true },
        {"gauge00=m!g, 1, 2, 100001",   "width is not a whole number from 1 to 100000: '100001'",       true },
        {"gauge00=m!g, 1, 2, , 40",     "a height without a width",                                     true },
        {"gauge00=m!g, 1, 2, 10, x",    "height is not a whole number from 1 to 100000: 'x'",           true },
    };
    for (const Case &c : cases) {
        PanelCfg cfg = parse_panel_cfg(std::string("[Window00]\n\n") + c.line + "\n", "dir/p.cfg");
        // A faulty line still yields a gauge entry that carries its error.
        ASSERT_EQ(cfg.windows.at(0).gauges.size(), 1u) << c.line;
        const PanelGaugeLine &g = cfg.windows[0].gauges[0];
        // The message names the file without its folder: "dir/p.cfg" is shown as "p.cfg".
        EXPECT_EQ(g.error, std::string("p.cfg:3: ") + c.message) << c.line;
        EXPECT_EQ(g.has_place, c.has_place) << c.line;
    }
}

TEST(PanelCfg, WindowProblemsAndRepeatedSections)
{
    PanelCfg cfg = parse_panel_cfg("[Window00]\nsize_mm=wide\ngauge00=a!b,1,2\n[Window00]\ngauge01=a!b,3,4\n", "p.cfg");
    ASSERT_EQ(cfg.windows.size(), 1u);
    EXPECT_EQ(cfg.windows[0].gauges.size(), 2u);
    ASSERT_EQ(cfg.problems.size(), 2u);
    EXPECT_EQ(cfg.problems[0], "p.cfg:2: size_mm is not width[, height] in whole numbers from 1 to 100000: 'wide'");
    EXPECT_EQ(cfg.problems[1], "p.cfg:4: [Window00] again: its keys join the first one (line 1)");
    // A cfg with no window section gives an empty list.
    EXPECT_TRUE(parse_panel_cfg("[Views]\n", "p.cfg").windows.empty());
    // Faults inside a text are collected in the result, but a file that cannot be found is thrown
    // as an error.
    try {
        read_panel_cfg("no/such/panel.cfg");
        ADD_FAILURE() << "no error for a missing cfg";
    } catch (const HostError &e) {
        EXPECT_EQ(e.kind(), EXIT_USAGE);
        EXPECT_NE(std::string(e.what()).find("no/such/panel.cfg: not found"), std::string::npos) << e.what();
    }
}

/* Modules in sub-folders of the gauges folder, as published aircraft
** name them, are read with their place. */
TEST(PanelCfg, ModulesInSubFoldersAreRead)
{
    // Blanks inside module and gauge names belong to them, while tabs and blanks around the fields
    // are dropped.
    PanelCfg cfg = parse_panel_cfg("[Window00]\ngauge00=Vendor\\B767main!ENG, 586,232,134,185\n"
                                   "gauge01=\tDash 8/Sub/Deep!Gauge One ,\t1, 2 \t\n",
                                   "p.cfg");
    const std::vector<PanelGaugeLine> &g = cfg.windows.at(0).gauges;
    ASSERT_EQ(g.size(), 2u);
    // The module keeps the separators as written, here the backslash.
    EXPECT_EQ(g[0].module, "Vendor\\B767main");
    EXPECT_EQ(g[0].gauge, "ENG");
    EXPECT_EQ(std::vector<int>({g[0].x, g[0].y, *g[0].width, *g[0].height}), std::vector<int>({586, 232, 134, 185}));
    EXPECT_EQ(g[1].reference(), "Dash 8/Sub/Deep!Gauge One");
    // The sum is empty only if neither line has an error; otherwise the text is printed.
    EXPECT_EQ(g[0].error + g[1].error, "");
}

/* A broken line changes nothing around it: a header without ']' owns
** its lines (never the window above), the first of a key given twice
** is used, the first of two same gaugeNN lines is drawn, a section not
** used is one entry, and gaps in the numbers are fine. */
TEST(PanelCfg, BrokenLinesDoNotMoveOtherLines)
{
    // The numbers beside the strings are the cfg's line numbers, which the expected lists below
    // repeat. Adding a line here shifts those that follow it.
    PanelCfg cfg = parse_panel_cfg("[Window00]\n"            /* 1 */
                                   "file=first.bmp\n"        /* 2 */
                                   "size_mm=100\n"           /* 3 */
                                   "gauge01=a!b, 1, 2\n"     /* 4 */
                                   "FILE=second.bmp\n"       /* 5 */
                                   "Size_mm=200\n"           /* 6 */
                                   "gauge01=c!d, 3, 4\n"     /* 7 */
                                   "gauge07=e!f, 5, 6\n"     /* 8 */
                                   "[Window01\n"             /* 9 */
                                   "gauge00=g!h, 7, 8\n"     /* 10 */
                                   "file=stray.bmp\n"        /* 11 */
                                   "[Vcockpit01]\n"          /* 12 */
                                   "size_mm=1\nfile=v.bmp\n" /* 13, 14 */
                                   "[Window02]\n"            /* 15 */
                                   "Background_Color=10, 20, 30\n"
                                   "background_color=1,2,3\n"
                                   "[Window03]\n"
                                   "background_color=256,0,0\n"
                                   "[Window Titles]\n"                /* 20 */
                                   "Window00=Main\nwindow00=Other\n", /* 21, 22 */
                                   "p.cfg");
    // The windows are 00, 02 and 03. Neither the header without its bracket nor the cockpit
    // section makes one.
    ASSERT_EQ(cfg.windows.size(), 3u);
    const PanelWindowCfg &w = cfg.windows[0];
    EXPECT_EQ(w.file, "first.bmp");
    EXPECT_EQ(w.size_mm_width, 100);
    EXPECT_EQ(w.title, "Main");
    // gauge07 sits at index 1: the list has no holes for unused numbers.
    ASSERT_EQ(w.gauges.size(), 2u);
    EXPECT_EQ(w.gauges[0].reference(), "a!b");
    EXPECT_EQ(w.gauges[1].reference(), "e!f");
    EXPECT_EQ(cfg.windows[1].number, 2);
    // 10, 20, 30 are packed as 0x00RRGGBB: 0x0A, 0x14, 0x1E.
    EXPECT_EQ(cfg.windows[1].background_color, 0x000A141Eu);
    // 256 is out of range, so the colour stays unset instead of being clamped to 255, and the line
    // is reported as a problem.
    EXPECT_FALSE(cfg.windows[2].background_color);
    std::vector<std::string> seen;
    // An entry for a whole section also gives the count of lines it swallowed, 2 for both sections
    // here.
    for (const PanelCfgIgnored &i : cfg.ignored)
        seen.push_back(std::to_string(i.line) + " " + i.text + (i.whole_section ? ", " + std::to_string(i.lines) : "") +
                       " (" + i.reason + ")");
    std::vector<std::string> expected = {
        "5 FILE=second.bmp (given again: the first, line 2, is used)",
        "6 Size_mm=200 (given again: the first, line 3, is used)",
        "7 gauge01=c!d, 3, 4 (gauge01 again: the first, line 4, is drawn)",
        "9 [Window01, 2 (not used, under a header without ']')",
        "12 [Vcockpit01], 2 (not used)",
        "17 background_color=1,2,3 (given again: the first, line 16, is used)",
        "22 window00=Other (given again: the first, line 21, is used)",
    };
    EXPECT_EQ(seen, expected);
    std::vector<std::string> problems = {
        "p.cfg:9: the section header '[Window01' has no ']': the lines up to the next section belong to no window",
        "p.cfg:19: Background_color is not R,G,B in whole numbers from 0 to 255: '256,0,0'",
    };
    EXPECT_EQ(cfg.problems, problems);
}

/* Past a bound the cfg is not read on, and the message names the bound
** and the line. */
TEST(PanelCfg, BoundsStopTheReadingAtTheirLine)
{
    std::string windows, gauges = "[Window00]\n";
    for (int k = 0; k <= PANEL_MAX_WINDOWS; k++)
        windows += "[Window" + std::to_string(k) + "]\ngauge00=a!b,0,0\n";
    for (int k = 0; k <= PANEL_MAX_GAUGE_LINES; k++)
        gauges += "gauge" + std::to_string(k) + "=a!b,0,0\n";
    PanelCfg many_windows = parse_panel_cfg(windows, "p.cfg");
    EXPECT_EQ(many_windows.fatal, "p.cfg:" + std::to_string(2 * PANEL_MAX_WINDOWS + 1) + ": [Window" +
                                      std::to_string(PANEL_MAX_WINDOWS) + "]: more than " +
                                      std::to_string(PANEL_MAX_WINDOWS) + " windows, the bound of a panel");
    // The windows read before the stop are kept.
    EXPECT_EQ(many_windows.windows.size(), (size_t)PANEL_MAX_WINDOWS);
    PanelCfg many_gauges = parse_panel_cfg(gauges, "p.cfg");
    EXPECT_EQ(many_gauges.fatal, "p.cfg:" + std::to_string(PANEL_MAX_GAUGE_LINES + 2) + ": gauge" +
                                     std::to_string(PANEL_MAX_GAUGE_LINES) + ": more than " +
                                     std::to_string(PANEL_MAX_GAUGE_LINES) + " gauge lines, the bound of a panel");
    /* What is kept of unused lines and of problems is bounded too. */
    std::string unused;
    // Each round opens the same window again and adds one unknown key. That makes 2 *
    // PANEL_MAX_IGNORED unused lines but one problem fewer, since the first header is not a
    // repeat.
    for (int k = 0; k < 2 * PANEL_MAX_IGNORED; k++) {
        unused += "[Window00]\nx";
        unused += std::to_string(k) + "=1\n";
    }
    PanelCfg quiet = parse_panel_cfg(unused, "p.cfg");
    EXPECT_EQ(quiet.ignored.size(), (size_t)PANEL_MAX_IGNORED);
    // What does not fit in the list is still counted, so nothing disappears unnoticed.
    EXPECT_EQ(quiet.ignored_beyond, PANEL_MAX_IGNORED);
    EXPECT_EQ(quiet.problems.size(), (size_t)PANEL_MAX_IGNORED);
    // One less than above: 2 * PANEL_MAX_IGNORED - 1 problems, less the PANEL_MAX_IGNORED that
    // were kept.
    EXPECT_EQ(quiet.problems_beyond, PANEL_MAX_IGNORED - 1);
}

/* The size rule of panel_layout.h, row by row: units of the window,
** rounding halves up, width alone keeping the aspect. */
TEST(PanelLayout, BoxFollowsTheWindowUnitsAndTheGaugeAspect)
{
    struct Case {
        const char *window; /* size_mm line, or "" */
        // 0 x 0 stands for a window without a bitmap.
        int bitmap_w, bitmap_h;
        const char *gauge_line;
        int gauge_w, gauge_h;
        // The width the gauge's own header asks for, used when the line gives none.
        uint32_t size_mm;
        PanelBox box;
    };
    // In the first case the width defaults to 40 and the height follows as 40 * 43 / 141 = 12.2,
    // so 12. With 210 units on 420 pixels, a default width of 30 units becomes 60 pixels and its
    // 15 units of height become 30. Where size_mm also gives a height of 300 for 300 pixels, y is
    // not scaled, so 15 and 20 stay as they are while x and the width double. In the last case the
    // height would be 0.01 and is raised to 1.
    const Case cases[] = {
        /* size_mm equal to the bitmap: plain pixels; default width = size_mm */
        {"size_mm=420",      420, 300, "gauge00=a!b, 20, 30",         141, 43,  40,  {20, 30, 40, 12}  },
        {"size_mm=420",      420, 300, "gauge00=a!b, 20, 30",         238, 239, 100, {20, 30, 100, 100}},
        /* width alone keeps the aspect: 141 x 43 at 282 wide is 86 tall */
        {"size_mm=420",      420, 300, "gauge00=a!b, 20, 30, 282",    141, 43,  40,  {20, 30, 282, 86} },
        {"",                 0,   0,   "gauge00=a!b, 0, 0, 100",      238, 239, 100, {0, 0, 100, 100}  }, /* 100.42 */
        {"",                 0,   0,   "gauge00=a!b, 0, 0, 101",      2,   1,   100, {0, 0, 101, 51}   }, /* 50.5 up */
        {"",                 0,   0,   "gauge00=a!b, -3, -4, 30, 20", 60,  30,  30,  {-3, -4, 30, 20}  },
        /* a window of 210 units on a 420-pixel bitmap: two pixels a unit */
        {"size_mm=210",      420, 300, "gauge00=a!b, 10, 15",         60,  30,  30,  {20, 30, 60, 30}  },
        {"size_mm=210, 300", 420, 300, "gauge00=a!b, 10, 15, 30, 20", 60,  30,  30,  {20, 15, 60, 20}  },
        /* a header without size_mm shows at its bitmap's width */
        {"size_mm=420",      420, 300, "gauge00=a!b, 0, 0",           60,  30,  0,   {0, 0, 60, 30}    },
        /* never below one pixel */
        {"",                 0,   0,   "gauge00=a!b, 0, 0, 1",        100, 1,   0,   {0, 0, 1, 1}      },
    };
    for (const Case &c : cases) {
        // An empty window text leaves just a blank line, which the reader skips.
        PanelCfg cfg = parse_panel_cfg(std::string("[Window00]\n") + c.window + "\n" + c.gauge_line + "\n", "p.cfg");
        const PanelWindowCfg &w = cfg.windows.at(0);
        // The scale comes from size_mm and the bitmap together, so it is worked out per window and
        // then applied to the gauge's place as well as its size.
        PanelBox b =
            gauge_box(w.gauges.at(0), window_units(w, c.bitmap_w, c.bitmap_h), c.gauge_w, c.gauge_h, c.size_mm);
        // Comparing as vectors makes a failure print x, y, width and height side by side.
        EXPECT_EQ(std::vector<int>({b.x, b.y, b.width, b.height}),
                  std::vector<int>({c.box.x, c.box.y, c.box.width, c.box.height}))
            << c.window << " | " << c.gauge_line;
    }
}
