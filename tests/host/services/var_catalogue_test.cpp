/* var_catalogue_test.cpp: catalogue files: our two gauges' files read as
** the bench reads them, what a faulty file is told (and that none of it is
** kept), files that disagree, and element names from a catalogue. */
#include "fixture_paths.h"
#include "hsi_gauge.h"
#include "our_catalogues.h"
#include "services/element_names.h"
#include "services/element_services.h"
#include "torque_gauge.h"

#include <gtest/gtest.h>

#include <fstream>

#include <windows.h>

// What a catalogue line should yield for one variable: the lookup name, the token, the kind and
// the unit, which is empty where there is none.
struct NamedVariable {
    const char *name;
    uint32_t token;
    VarKind kind;
    const char *unit;
};

static const NamedVariable named_variables[] = {
    /* name                   token  kind              unit */
    {"torque_1",           TORQUE_1,                VarKind::Double,  "torque_raw"},
    {"torque_2",           TORQUE_2,                VarKind::Double,  "torque_raw"},
    {"readout_trigger",    tok::readout_trigger,    VarKind::Double,  ""          },
    {"to_from",            tok::to_from,            VarKind::Integer, ""          },
    {"nav_ident",          tok::nav_ident,          VarKind::Text,    ""          },
    {"gps_waypoint_ident", tok::gps_waypoint_ident, VarKind::Text,    ""          },
    {"dme_ground_speed",   tok::dme_ground_speed,   VarKind::Double,  "kt"        },
    {"heading",            tok::heading,            VarKind::Double,  "degrees"   },
    {"gps_bearing",        tok::gps_bearing,        VarKind::Double,  "radians"   },
    {"nav_is_localizer",   tok::nav_is_localizer,   VarKind::Double,  ""          },
};

TEST(VarCatalogue, OurGaugesFiles)
{
    for (const NamedVariable &row : named_variables) {
        SCOPED_TRACE(row.name);
        // Asserted not null because the lines below read through the pointer.
        const VariableInfo *info = variable_by_name(row.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->token, row.token);
        EXPECT_EQ(info->kind, row.kind);
        EXPECT_STREQ(info->unit, row.unit);
        // Compares pointers, not contents: the lookup by name and the one by token must lead to
        // the same entry.
        EXPECT_EQ(variable_by_token(row.token), info);
    }
    EXPECT_STREQ(variable_by_name("to_from")->description, "1 TO, 2 FROM, anything else neither");
    const CatalogueGauge *hsi = catalogue_element_names("velkaro");
    ASSERT_NE(hsi, nullptr);
    // The names stand in tree order from index 0, so names[1] belongs to element 2. Their number
    // decides whether name_elements may use them.
    EXPECT_EQ(hsi->names.size(), 20u);
    EXPECT_EQ(hsi->names[1], "compass_rose");
    EXPECT_EQ(catalogue_element_names("QOR.vand")->names.back(), "on_lamp");
    /* Read again (beside a module, say): nothing changes. */
    size_t count = catalogue_variables().size();
    // A file read before is accepted again as long as its entries agree with those already held,
    // and it adds no second copy of them.
    catalogue_read("hsi/velkaro.vars");
    EXPECT_EQ(catalogue_variables().size(), count);
}

/* A file of text in the test's own folder; returns its path. */
static std::string catalogue_file(const std::string &name, const std::string &text)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    // The temporary folder's path ends in a backslash, so the file name follows directly.
    std::string path = std::string(dir) + "var_catalogue_test_" + name + ".vars";
    // Binary mode keeps CRLF and control bytes just as the tests give them. The stream is a
    // temporary that closes at the end of this statement, so the file is complete before it is
    // read. Deleting it is up to the caller.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The expected text starts at the line number, because the path before it is known only once the
// file is written.
struct FaultyCatalogue {
    const char *text;
    const char *says;
};

static const FaultyCatalogue faulty_catalogues[] = {
    /* file                                                       message */
    {"var 0x900 ok double - fine\nvar 0x88 torque_1 double\n", ":2: a var line is: var TOKEN NAME KIND UNIT"             },
    {"var 88x airspeed double kt\n",                           ":1: '88x' is not a token"                                },
    {"var 0 airspeed double kt\n",                             ":1: token 0 names no variable"                           },
    {"var 0x100000000 airspeed double kt\n",                   ":1: '0x100000000' is not a token"                        },
    {"var 0x900 2fast double kt\n",                            ":1: '2fast' is not a variable name"                      },
    {"var 0x900 airspeed float kt\n",                          ":1: 'float' is not a kind (double, integer or text)"     },
    {"var 0x900 a double kt\nvar 0x901 a double kt\n",         ":2: variable a is given twice (also at line 1)"          },
    {"var 0x900 a double kt\nvar 0x900 b double kt\n",         ":2: token 0x900 is given twice (also at line 1, a)"      },
    {"var 0x900 heading double kt\n",                          ":1: variable heading is token 0x51 in the catalogue read"},
    {"var 0x51 compass double degrees\n",                      ":1: token 0x51 is heading in the catalogue read before"  },
    {"var 0x51 heading integer degrees\n",                     ":1: variable heading is double in the catalogue read"    },
    {"element velkaro a b\n",                                  ":1: gauge velkaro has other element names in"            },
    {"element other a b a\n",                                  ":1: element name a is given twice"                       },
    {"element other\n",                                        ":1: an element line is: element GAUGE_NAME NAME"         },
    {"element other a\nelement other b\n",                     ":2: gauge other is named twice"                          },
    {"airspeed 0x900 double\n",                                ":1: 'airspeed' begins no entry (var or element)"         },
    {"var 0x900 a double kt \x01\n",                           ":1: a control byte"                                      },
};

TEST(VarCatalogue, FaultyFilesSayWhereAndKeepNothing)
{
    // Taken at the start instead of written as fixed numbers, because the catalogue is shared by
    // all tests and other files may have been read before.
    size_t vars = catalogue_variables().size(), files = catalogue_files().size();
    int n = 0;
    for (const FaultyCatalogue &row : faulty_catalogues) {
        SCOPED_TRACE(row.text);
        std::string path = catalogue_file("faulty" + std::to_string(n++), row.text);
        std::string message = host_error_of([&] { catalogue_read(path); });
        // A search backwards from position 0 can match only at the start, so this checks that the
        // message begins with the path and a colon.
        EXPECT_EQ(message.rfind(path + ":", 0), 0u) << message;
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
        EXPECT_EQ(catalogue_variables().size(), vars) << "nothing of a faulty file is kept";
        EXPECT_EQ(catalogue_files().size(), files);
        DeleteFileA(path.c_str());
    }
    // A file that cannot be opened has a message of its own, as there is no line to point at.
    EXPECT_NE(host_error_of([] { catalogue_read("no/such/file.vars"); }).find("cannot read the variable catalogue"),
              std::string::npos);
    // Two megabytes of # are a single comment line, so its size is the one thing wrong with this
    // file.
    std::string big = catalogue_file("big", std::string(2 * 1024 * 1024, '#'));
    EXPECT_NE(host_error_of([&] { catalogue_read(big); }).find("larger than a variable catalogue can be"),
              std::string::npos);
    DeleteFileA(big.c_str());
}

TEST(VarCatalogue, AGoodFileOfAnotherGauge)
{
    /* Comments, blanks, CRLF, a description with blanks, a unit of its own,
    ** a token our gauges share (the same entry again is no conflict). */
    std::string path = catalogue_file("airspeed", "# airspeed.vars\r\n"
                                                  "\r\n"
                                                  "var 0x0B\tairspeed  double kt   indicated airspeed, knots \r\n"
                                                  "var 11000 altitude double ft  # feet\r\n"
                                                  "var 0x51 heading double degrees the compass card\r\n"
                                                  "element AIRSPEED.dial face pointer digits\r\n");
    // What is read stays in the shared catalogue after the test, so the names used here must not
    // clash with entries that other tests expect.
    catalogue_read(path);
    const VariableInfo *airspeed = variable_by_name("airspeed");
    ASSERT_NE(airspeed, nullptr);
    // Tokens may be hexadecimal with 0x or plain decimal, as 11000 is below.
    EXPECT_EQ(airspeed->token, 0x0Bu);
    EXPECT_STREQ(airspeed->unit, "kt");
    // The description is the rest of the line after the unit, with its inner blanks kept and the
    // blank before the line end removed.
    EXPECT_STREQ(airspeed->description, "indicated airspeed, knots");
    // Text after # is a comment and does not become the description, so altitude has an empty one.
    EXPECT_STREQ(variable_by_name("altitude")->description, "");
    EXPECT_EQ(variable_by_name("altitude")->token, 11000u);
    // A file that was accepted is added at the end of the list under the path it was read by. The
    // note checked below quotes the same path.
    EXPECT_EQ(catalogue_files().back(), path);

    /* Its elements' names, used only for a tree of as many elements. */
    const std::vector<uint32_t> three = {ELEMENT_STATIC_IMAGE, ELEMENT_NEEDLE, ELEMENT_STRING};
    ElementNaming named = name_elements("AIRSPEED.dial", three);
    EXPECT_TRUE(named.from_table);
    EXPECT_EQ(named.names, (std::vector<std::string>{"face", "pointer", "digits"}));
    // A fourth element makes the count differ from the three names, so all four fall back. Kind 9
    // has no name of its own and gives kind9_4: the kind, then the position.
    ElementNaming more = name_elements("AIRSPEED.dial", {ELEMENT_STATIC_IMAGE, ELEMENT_NEEDLE, ELEMENT_STRING, 9});
    EXPECT_FALSE(more.from_table);
    EXPECT_EQ(more.names, (std::vector<std::string>{"image1", "needle2", "string3", "kind9_4"}));
    EXPECT_NE(more.note.find("the gauge has 4 elements, not the 3 that " + path + " names for AIRSPEED.dial"),
              std::string::npos)
        << more.note;
    // The file can go now, since its entries were taken over when it was read.
    DeleteFileA(path.c_str());
}

TEST(VarCatalogue, FoundBesideItsModule)
{
    // Only an extension in the last part of the path is replaced: the dot in sub.dir belongs to a
    // folder and stays. With no extension, as in the next line, .vars is appended, and both kinds
    // of slash count as separators.
    EXPECT_EQ(catalogue_path_beside("build/sub.dir/qorvand.gau"), "build/sub.dir/qorvand.vars");
    EXPECT_EQ(catalogue_path_beside("build\\sub.dir\\noext"), "build\\sub.dir\\noext.vars");
    // A module without a catalogue is a normal case here and gives an empty path, whereas
    // catalogue_read treats a missing file as an error.
    EXPECT_EQ(catalogue_read_beside("tests/no_such_module.gau"), "");
}
