/* list_command_test.cpp: what `panelhost list` prints about a module (key
** lines of both gauges and of a gauge the host has no names for) and what
** it says about files that are not gauge modules.
*/
#include "child_process.h"
#include "listed_lines.h"

#include <gtest/gtest.h>

#include <vector>

// Runs the real program on the built torque gauge and checks selected lines, not the whole text,
// so other lines may change without failing it. Each row pairs a text that picks out a line with
// the pieces expected there.
TEST(PanelhostList, TorqueStripShowsItsTreeVariablesClickAreasAndServices)
{
    ProgramResult r = run_panelhost_args({"list", built_file("qorvand.gau")}, "list_qorvand.out");
    // ASSERT stops the test here, as the row checks would only add noise after a failed run. The
    // listing is printed with the failure.
    ASSERT_EQ(r.status, 0u) << r.output;
    // Repeated calls are folded into one entry with a count, so bind_var (38) x2 stands for two
    // bound variables. The update row also fixes an order: this gauge refreshes its variables
    // before update_elements, the reverse of the HSI. In the kill row the mouse rectangles go
    // before the elements.
    expect_lines(
        r.output,
        {
            {"USER32.dll!",      {"USER32.dll!wsprintfA"}                                                          },
            {"exports:",         {"ImportTable", "Linkage"}                                                        },
            {"gauge 1 of 1",     {"\"QOR.vand\"", "version 610", "40 mm"}                                          },
            {"panel_background", {"1 ", "static image", "at (0,0)", "bitmap 0x1000"}                               },
            {"target_readout",   {"2 ", "string", "at (5,5)", "box 45x30", "3 chars", "torque_1 (0x88, double)"}   },
            {"arm_lamp",         {"3 ", "icon", "at (66,28)", "bitmaps 0x2000, 0x2003"}                            },
            {"on_lamp",          {"4 ", "icon", "at (105,28)"}                                                     },
            {"torque_2 (0xAB",   {"record at qorvand.gau+0x"}                                                      },
            {"box 28,5 22x30",   {"cursor 1", "mask 0x20000000", "handler qorvand.gau+0x"}                         },
            {"box 5,5 22x30",    {"cursor 2"}                                                                      },
            {"box 59,8 33x27",   {"cursor 5"}                                                                      },
            {"box 97,8 33x27",   {"cursor 5"}                                                                      },
            {"install:",
             {"install_elements (25)", "install_mouse_rects (32)", "register_mouse_rects (33)", "bind_var (38) x2"}},
            {"update:",          {"refresh_var (40) x2, update_elements (27)"}                                     },
            {"kill:",            {"unregister_mouse_rects (34), kill_elements (31)"}                               },
    });
    if (!modules_instrumented()) { /* the coverage build links a C runtime in */
        // Searches the whole output, so an import from that library under any function name would
        // fail, not just sprintf.
        EXPECT_EQ(r.output.find("msvcrt"), std::string::npos);
    }
}

// The HSI is the contrasting case: it imports sprintf from the C runtime, has no click areas and
// binds twelve variables.
TEST(PanelhostList, HsiShowsItsChainAndTwelveModuleVariables)
{
    ProgramResult r = run_panelhost_args({"list", built_file("velkaro.gau")}, "list_velkaro.out");
    ASSERT_EQ(r.status, 0u) << r.output;
    // Where a row expects two numbers, the first is the element's own and the second that of the
    // element it hangs from: 16 from 15, 20 from 19. In the update row update_elements comes
    // before the twelve refreshes, which is why the HSI's callbacks see the values of the update
    // before.
    expect_lines(
        r.output,
        {
            {"msvcrt.dll!",             {"msvcrt.dll!sprintf"}                                                       },
            {"USER32.dll!",             {"USER32.dll!wsprintfA"}                                                     },
            {"gauge 1 of 1",            {"\"velkaro\"", "100 mm"}                                                    },
            {"compass_rose",
             {"2 ", "sprite", "at (44,53) offset (118,127)", "bitmaps 0x1100, 0x1103", "turn heading (0x51, double)"}},
            {"waypoint_readout",        {"string", "2 nav_ident (0x2F, text)", "3 gps_waypoint_ident (0x347, text)"} },
            {"course_deviation_bar",    {"16 ", "15 ", "x nav_deviation (0x28", "turn selected_course (0x2D"}        },
            {"glideslope_pointer",      {"19 ", "slider", "y glideslope_deviation (0x29"}                            },
            {"wind_arrow",              {"20 ", "19 ", "needle", "at (33,178) offset (2,15)", "bitmap 0x2200"}       },
            {"to_from (0x2B, integer)", {"record at velkaro.gau+0x"}                                                 },
            {"click areas",             {"none"}                                                                     },
            {"install:",                {"install_elements (25), bind_var (38) x12"}                                 },
            {"update:",                 {"update_elements (27), refresh_var (40) x12"}                               },
    });
}

TEST(PanelhostList, AGaugeWithoutKnownNamesIsListedByNumberAndKind)
{
    // The fixture's elements have no names, but its variables can still be named from the
    // catalogue given with --vars.
    ProgramResult r = run_panelhost_args({"list", "--vars", "hsi/velkaro.vars", HOST_FIXTURE_GAU}, "list_fixture.out");
    ASSERT_EQ(r.status, 0u) << r.output;
    // With no element names to search for, the keys are the leading number columns, spaces
    // included. A change of column width in the listing breaks these rows.
    expect_lines(r.output, {
                               {"gauge 1 of 1",                   {"\"host.fixture\""}                                               },
                               {"    9   8",                      {"-", "needle"}                                                    },
                               {"    4   1",                      {"string", "2 nav_ident (0x2F, text)", "3 to_from (0x2B, integer)"}},
                               {"    8   1",                      {"static image", "hidden"}                                         },
                               {"nav_ident (0x2F, text)  record", {"host_fixture.gau+0x"}                                            },
    });
}

// Guards against a listing that stops after the first header of the Linkage.
TEST(PanelhostList, EveryGaugeOfTheLinkageIsListedAndDriven)
{
    ProgramResult r = run_panelhost_args({"list", TWO_GAUGE_GAU, "--vars", "hsi/velkaro.vars"}, "list_two_gauges.out");
    ASSERT_EQ(r.status, 0u) << r.output;
    // Both gauges have a line starting with the same columns, so the second section is cut out to
    // be checked by itself. If its heading is missing, find returns npos and substr throws, which
    // also fails the test.
    std::string second = r.output.substr(r.output.find("gauge 2 of 2"));
    expect_lines(r.output, {
                               {"gauge 1 of 2",     {"\"first.gauge\"", "20 mm"}        },
                               {"gauge 2 of 2",     {"\"second.gauge\""}                },
                               {"    1   -      -", {"string", "heading (0x51, double)"}},
    });
    // The same key as above must now show nav_signal instead of heading. The install and kill rows
    // show that the second gauge was driven through its life and not just described.
    expect_lines(second, {
                             {"    1   -      -", {"string", "nav_signal (0x31, double)"}},
                             {"install:",         {"install_elements (25)"}              },
                             {"kill:",            {"kill_elements (31)"}                 },
    });
}

// The tree is still listed and the query still runs, since the missing bitmap matters only at
// install.
TEST(PanelhostList, AnInstallThatFailsEndsTheListingWithWhyAndStatus1)
{
    ProgramResult r = run_panelhost_args({"list", MISSING_BITMAP_GAU}, "list_missing_bitmap.out");
    // EXPECT, not ASSERT, so the checks of the text below still run and show how far the listing
    // got.
    EXPECT_EQ(r.status, 1u) << r.output;
    // Icon 5 names three bitmaps, and the failure has to name the one that is absent, 0x1206.
    expect_lines(r.output, {
                               {"    5   1",        {"icon", "bitmaps 0x1200, 0x1203, 0x1206"}           },
                               {"query:",           {"query_elements (24)"}                              },
                               {"install: failed:", {"bitmap resource 0x1206", "not found in the module"}},
    });
    // No later routine may be driven once install has failed.
    EXPECT_EQ(r.output.find("initialize:"), std::string::npos) << r.output;
}

// Status 2 means the request was refused, while status 1 above means a module was read but failed
// when driven.
TEST(PanelhostList, FilesThatAreNotGaugeModulesAreRefusedWithStatus2)
{
    // The message is a part of the expected output, so a row can leave out a path that depends on
    // the build, as the one for NO_LINKAGE_GAU does.
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    // clang-format off
    const Case cases[] = {
        {{"list", "no_such_module.gau"}, "no_such_module.gau: no such file"},
        {{"list", "README.md"}, "README.md: not a gauge module: a text file"},
        {{"list", NO_LINKAGE_GAU}, "exports no Linkage"},
        {{"list"}, "usage: panelhost list MODULE.gau [--variables] [--vars FILE]..."},
        {{"list", "a.gau", "b.gau"}, "panelhost list: one module at a time (or --variables): \"a.gau\" and \"b.gau\""},
    };
    // clang-format on
    for (const Case &c : cases) {
        ProgramResult r = run_panelhost_args(c.args, "list_bad.out");
        // The expected message is printed too, because it tells which row of the table failed.
        EXPECT_EQ(r.status, 2u) << c.message << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

/* list --variables prints the catalogue in force: none, the one beside a
** module, and --vars files after it. */
TEST(PanelhostList, VariablesOfTheCatalogueInForce)
{
    // With --variables the module may be left out: an empty catalogue is a normal answer with
    // status 0, whereas plain list without a module is a usage error.
    ProgramResult r = run_panelhost_args({"list", "--variables"}, "list_variables.out");
    EXPECT_EQ(r.status, 0u) << r.output;
    EXPECT_NE(r.output.find("no variable catalogue is read"), std::string::npos) << r.output;

    // Only one catalogue is named here. The other, qorvand.vars, has to be found from the module's
    // own location.
    r = run_panelhost_args({"list", "--variables", built_file("qorvand.gau"), "--vars", "hsi/velkaro.vars"},
                           "list_variables.out");
    EXPECT_EQ(r.status, 0u) << r.output;
    // The spaces around each name keep a key from matching inside a longer name. Torque and HSI
    // variables in one listing show that both catalogues are in force together.
    expect_lines(r.output, {
                               {"variables of",   {"hsi/velkaro.vars", "qorvand.vars"}             },
                               {"  torque_2 ",    {"0xAB", "double", "torque_raw", "engine 2"}     },
                               {"  to_from ",     {"0x2B", "integer", " 0 ", " - ", "1 TO, 2 FROM"}},
                               {"  gps_bearing ", {"0x344", "radians", "exactly 0 = no waypoint"}  },
    });
    // The order holds although --vars comes after the module on the command line. The first row
    // above has to find both names for this to mean anything, since find returns the largest
    // possible value for a missing one.
    EXPECT_LT(r.output.find("hsi/velkaro.vars"), r.output.find("qorvand.vars")) << "--vars first, then beside";
}
