/* element_names_test.cpp: names of elements from a catalogue, used only
** when the gauge's tree is the one the catalogue names, else by kind and
** number; kind names read back. */
#include "our_catalogues.h"
#include "services/element_names.h"

#include <gtest/gtest.h>

/* ---------------------------------------------------------------------
** Element names
*/
static const std::vector<uint32_t> torque_kinds = {ELEMENT_STATIC_IMAGE, ELEMENT_STRING, ELEMENT_ICON, ELEMENT_ICON};

// name_elements takes the catalogue's names for the whole tree or for none of it. The number of
// elements has to agree with the catalogue's entry for that gauge before the table is used.
TEST(ElementNames, TableUsedOnlyWhenTheTreeMatches)
{
    // Four kinds meet the four names listed for QOR.vand, so the names come from the table and the
    // note stays empty.
    ElementNaming known = name_elements("QOR.vand", torque_kinds);
    EXPECT_TRUE(known.from_table);
    EXPECT_EQ(known.note, "");
    EXPECT_EQ(known.names, (std::vector<std::string>{"panel_background", "target_readout", "arm_lamp", "on_lamp"}));

    struct Row {
        const char *what;
        const char *gauge;
        std::vector<uint32_t> kinds;
        std::vector<std::string> names;
        const char *note;
    };
    // Fallback names carry the element's position in the tree, counted from 1 over all kinds: the
    // two icons at positions 3 and 4 become icon3 and icon4, not icon1 and icon2. In the first row
    // a fifth element costs the other four their catalogue names too.
    const Row rows[] = {
        {"one element more",
         "QOR.vand",                  {ELEMENT_STATIC_IMAGE, ELEMENT_STRING, ELEMENT_ICON, ELEMENT_ICON, ELEMENT_NEEDLE},
         {"image1", "string2", "icon3", "icon4", "needle5"},
         "elements named by kind and number: the gauge has 5 elements, not the 4 that torque_hold/qorvand.vars names "
         "for QOR.vand"                                                                                                                             },
        {"unknown gauge",    "other", {ELEMENT_SPRITE, ELEMENT_NEEDLE},                                                   {"sprite1", "needle2"}, ""},
        {"no gauge name",    nullptr, {ELEMENT_STATIC_IMAGE},                                                             {"image1"},             ""},
        {"unknown kind",     "other", {9},                                                                                {"kind9_1"},            ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ElementNaming n = name_elements(row.gauge, row.kinds);
        EXPECT_FALSE(n.from_table);
        EXPECT_EQ(n.names, row.names);
        // An empty row.note is found in any string, so this check alone would pass a row that
        // should have no note. The next line closes that gap by requiring both to be empty or
        // neither.
        EXPECT_NE(n.note.find(row.note), std::string::npos) << n.note;
        EXPECT_EQ(n.note.empty(), *row.note == '\0');
    }
}

TEST(ElementNames, KindNamesReadBack)
{
    EXPECT_EQ(element_number_in_kind_name("needle3"), 3);
    EXPECT_EQ(element_number_in_kind_name("image12"), 12);
    // A kind name is a known kind followed directly by a decimal number with no leading zero and
    // nothing after it. Since numbering begins at 1, 0 is free to mean "not a kind name".
    for (const char *not_one : {"needle", "needle03", "needle0", "needle3x", "hsi3", "3", "", "static image3"})
        EXPECT_EQ(element_number_in_kind_name(not_one), 0) << not_one;
}
