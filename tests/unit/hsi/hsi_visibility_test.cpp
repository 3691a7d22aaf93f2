/* Unit tests of the visibility step: which of the fifteen governed
** elements are drawn for each situation, the three flag tests (0.5, 2.0,
** -1.0 and -0.0 take different branches), to_from read as an integer, and
** that only the hidden bit of the governed elements ever changes. */
#include "hsi_fixture.h"

#include <vector>

namespace {

// One bit for each group of elements that appear together, so a row can state its whole expected
// picture as a single combination.
enum Shown : unsigned {
    NONE = 0,
    TO = 1 << 0,
    FROM = 1 << 1,
    BRG = 1 << 2,  /* bearing_pointer */
    CBAR = 1 << 3, /* course_deviation_bar */
    LBAR = 1 << 4, /* localizer_deviation_bar */
    GS = 1 << 5,   /* glideslope_scale and glideslope_pointer */
    READ = 1 << 6, /* the seven readouts and wind_arrow */
};

// The rows are filled by position, so the order of these fields has to match the columns of the
// table.
struct Row {
    const char *situation;
    double power, gps, localizer, signal, gps_bearing, bearing_valid;
    int32_t to_from;
    double glideslope;
    unsigned shown;
};

// Two tests use rows[0] as a situation with everything needed for TO, so it has to stay first. A
// gps value other than 0 and 1 fits neither mode. With gps 0.5 the bearing pointer is drawn
// although bearing and bvalid are both 0, because bvalid hides it only at 0 and a zero bearing
// only at 1. TO is hidden there even with to_from 1, as it needs gps 0. The localizer bar needs no
// signal, while the course bar outside GPS mode does.
const Row rows[] = {
    /* situation                  power  gps  loc  signal bearing bvalid tofrom  gs   shown */
    {"VOR station, TO",           1.0,  0.0,  0.0,  1.0,  0.0,  1.0, 1,  1.0,  TO | BRG | CBAR | GS | READ},
    {"VOR station, FROM",         1.0,  0.0,  0.0,  1.0,  0.0,  0.0, 2,  0.0,  FROM | CBAR | READ         },
    {"VOR station, to_from 0",    1.0,  0.0,  0.0,  1.0,  0.0,  0.0, 0,  0.0,  CBAR | READ                },
    {"VOR station, to_from 3",    1.0,  0.0,  0.0,  1.0,  0.0,  0.0, 3,  0.0,  CBAR | READ                },
    {"VOR station, to_from -1",   1.0,  0.0,  0.0,  1.0,  0.0,  0.0, -1, 0.0,  CBAR | READ                },
    {"VOR no station",            1.0,  0.0,  0.0,  0.0,  0.0,  1.0, 1,  1.0,  BRG | GS | READ            },
    {"VOR negative signal",       1.0,  0.0,  0.0,  -1.0, 0.0,  0.0, 1,  0.0,  READ                       },
    {"localizer station",         1.0,  0.0,  1.0,  1.0,  0.0,  0.0, 1,  1.0,  TO | LBAR | GS | READ      },
    {"localizer no station",      1.0,  0.0,  1.0,  0.0,  0.0,  1.0, 2,  0.0,  BRG | LBAR | READ          },
    {"localizer 0.99 is VOR",     1.0,  0.0,  0.99, 1.0,  0.0,  0.0, 0,  0.0,  CBAR | READ                },
    {"GPS with waypoint",         1.0,  1.0,  0.0,  1.0,  1.0,  0.0, 1,  1.0,  BRG | CBAR | READ          },
    {"GPS negative bearing",      1.0,  1.0,  0.0,  0.0,  -2.0, 0.0, 1,  1.0,  BRG | CBAR | READ          },
    {"GPS without waypoint",      1.0,  1.0,  0.0,  1.0,  0.0,  1.0, 1,  1.0,  READ                       },
    {"GPS bearing -0.0",          1.0,  1.0,  0.0,  1.0,  -0.0, 1.0, 1,  1.0,  READ                       },
    {"GPS and localizer",         1.0,  1.0,  1.0,  1.0,  1.0,  0.0, 1,  1.0,  BRG | LBAR | READ          },
    {"GPS and localizer, no wpt", 1.0,  1.0,  1.0,  1.0,  0.0,  0.0, 1,  1.0,  LBAR | READ                },
    {"gps 0.5, VOR station",      1.0,  0.5,  0.0,  1.0,  0.0,  0.0, 1,  1.0,  BRG | CBAR | GS | READ     },
    {"gps 0.5, localizer",        1.0,  0.5,  1.0,  0.0,  0.0,  0.0, 1,  1.0,  BRG | LBAR | GS | READ     },
    {"gps 2.0, no station",       1.0,  2.0,  0.0,  0.0,  0.0,  0.0, 2,  1.0,  BRG | GS | READ            },
    {"gps -1.0, VOR station",     1.0,  -1.0, 0.0,  1.0,  0.0,  0.0, 1,  0.0,  BRG | CBAR | READ          },
    {"glideslope 0.99",           1.0,  0.0,  0.0,  1.0,  0.0,  0.0, 0,  0.99, CBAR | READ                },
    {"glideslope 2.0",            1.0,  0.0,  0.0,  1.0,  0.0,  0.0, 0,  2.0,  CBAR | READ                },
    {"power 0.5",                 0.5,  0.0,  0.0,  1.0,  0.0,  1.0, 1,  1.0,  TO | BRG | CBAR | GS | READ},
    {"power off",                 0.0,  0.0,  0.0,  1.0,  0.0,  1.0, 1,  1.0,  NONE                       },
    {"power off, GPS",            0.0,  1.0,  1.0,  1.0,  1.0,  1.0, 2,  1.0,  NONE                       },
    {"power -0.0",                -0.0, 0.0,  1.0,  1.0,  1.0,  1.0, 1,  1.0,  NONE                       },
    /* Not greater than 0 for TO/FROM and the bars, yet non-zero for the rest. */
    {"power -1.0, VOR",           -1.0, 0.0,  0.0,  1.0,  0.0,  1.0, 1,  1.0,  BRG | GS | READ            },
    {"power -1.0, localizer",     -1.0, 0.0,  1.0,  1.0,  0.0,  0.0, 2,  1.0,  GS | READ                  },
    {"power -1.0, GPS",           -1.0, 1.0,  0.0,  1.0,  1.0,  0.0, 1,  1.0,  BRG | READ                 },
};

struct Governed {
    ElementHeader *element;
    unsigned shown_by;
};

// The order is the same on every call. The flag test below relies on this when it matches saved
// flags to elements by index.
std::vector<Governed> governed()
{
    return {
        {&to_pointer.header,              TO  },
        {&from_pointer.header,            FROM},
        {&bearing_pointer.header,         BRG },
        {&course_deviation_bar.header,    CBAR},
        {&localizer_deviation_bar.header, LBAR},
        {&glideslope_scale.header,        GS  },
        {&glideslope_pointer.header,      GS  },
        {&heading_readout.header,         READ},
        {&wind_readout.header,            READ},
        {&waypoint_readout.header,        READ},
        {&distance_readout.header,        READ},
        {&source_readout.header,          READ},
        {&speed_readout.header,           READ},
        {&course_readout.header,          READ},
        {&wind_arrow.header,              READ},
    };
}

// These five together with the fifteen governed elements make up the whole chain of twenty, so a
// new element belongs in one of the two lists.
ElementHeader *const never_touched[] = {
    &hsi_background.header, &compass_rose.header, &rose_overlay.header, &heading_bug.header, &course_pointer.header,
};

bool hidden(const ElementHeader *e)
{
    return (e->image_flags & IMAGE_HIDDEN) != 0;
}

class Visibility : public HsiFixture {
protected:
    void set_inputs(const Row &r)
    {
        display_power_var.value.d = r.power;
        gps_drives_nav_var.value.d = r.gps;
        nav_is_localizer_var.value.d = r.localizer;
        nav_signal_var.value.d = r.signal;
        gps_bearing_var.value.d = r.gps_bearing;
        bearing_source_valid_var.value.d = r.bearing_valid;
        to_from_var.value.words[1] = 0xDEADBEEF; /* only the first word holds the integer */
        // The integer shares its storage with the double. With 1 in the first word and 0xDEADBEEF
        // in the second, code reading all eight bytes as a double would see neither 1 nor 2, and
        // the TO and FROM rows would fail.
        to_from_var.value.i = r.to_from;
        glideslope_valid_var.value.d = r.glideslope;
    }

    static void set_all_governed(bool hide)
    {
        // Only the hidden bit is changed, so the other flag bits stay as they were for the tests
        // that compare them.
        for (const Governed &g : governed())
            g.element->image_flags =
                hide ? g.element->image_flags | IMAGE_HIDDEN : g.element->image_flags & ~IMAGE_HIDDEN;
    }
};

/* Each row runs from all governed elements hidden and from all shown:
** every rule writes its bits on every path, so both give the same. */
TEST_F(Visibility, SituationTable)
{
    for (const Row &r : rows)
        for (bool start_hidden : {true, false}) {
            // The starting state has to be set before the step runs. A rule that only ever set the
            // bit would leave an element hidden from the first start, and one that only cleared it
            // would leave it shown from the second.
            set_all_governed(start_hidden);
            set_inputs(r);
            update_visibility();
            // An element should be hidden when its bit is missing from the row: for TO | BRG, the
            // from pointer gives FROM & (TO | BRG) = 0. In the message, std::dec restores the
            // number base; otherwise a to_from of -1 would print in hexadecimal.
            for (const Governed &g : governed())
                EXPECT_EQ(hidden(g.element), (r.shown & g.shown_by) == 0)
                    << r.situation << ": element with kind " << g.element->element_kind << " and resource 0x"
                    << std::hex << g.element->resource_id << std::dec << ", started "
                    << (start_hidden ? "hidden" : "shown") << "; power " << r.power << " gps " << r.gps << " loc "
                    << r.localizer << " signal " << r.signal << " bearing " << r.gps_bearing << " bvalid "
                    << r.bearing_valid << " to_from " << r.to_from << " gs " << r.glideslope;
        }
}

TEST_F(Visibility, AtMostOneDeviationBarIsDrawn)
{
    // The flags are not reset between rows, so each row starts from what the previous one left.
    // Both bars may be hidden, as with the power off, but never both drawn.
    for (const Row &r : rows) {
        set_inputs(r);
        update_visibility();
        EXPECT_TRUE(hidden(&course_deviation_bar.header) || hidden(&localizer_deviation_bar.header)) << r.situation;
    }
}

TEST_F(Visibility, ToFromHoldingTheDouble1IsNotTheInteger1)
{
    // This row shows TO when to_from is the integer 1, so only the changed encoding can hide the
    // pointer below.
    Row vor = rows[0];
    set_inputs(vor);
    to_from_var.value.d = 1.0; /* low word 0, high word 0x3FF00000 */
    update_visibility();
    EXPECT_TRUE(hidden(&to_pointer.header));
    EXPECT_TRUE(hidden(&from_pointer.header));

    // The double 2.0 has low word 0 and high word 0x40000000, so read as an integer it is 0 and
    // not the 2 that shows FROM.
    to_from_var.value.d = 2.0;
    update_visibility();
    EXPECT_TRUE(hidden(&to_pointer.header));
    EXPECT_TRUE(hidden(&from_pointer.header));
}

/* The step changes bit 0x40000000 of the governed elements and nothing
** else: other flag bits, other fields and the five always-drawn elements,
** whose hidden bit it never writes (set here to show that). */
TEST_F(Visibility, OnlyTheHiddenBitOfTheGovernedElementsChanges)
{
    // The hidden bit is masked out because the step is allowed to change it. All other bits must
    // still match after every row.
    std::vector<uint32_t> flags_before;
    for (const Governed &g : governed())
        flags_before.push_back(g.element->image_flags & ~IMAGE_HIDDEN);
    for (bool preset : {false, true}) {
        for (ElementHeader *e : never_touched)
            e->image_flags = preset ? e->image_flags | IMAGE_HIDDEN : e->image_flags & ~IMAGE_HIDDEN;
        // Taken after the preset, with the hidden bit included, so any write to these five
        // elements shows up, whether it sets the bit or clears it.
        std::vector<uint32_t> untouched_before;
        for (ElementHeader *e : never_touched)
            untouched_before.push_back(e->image_flags);
        for (const Row &r : rows) {
            set_inputs(r);
            update_visibility();
            for (size_t i = 0; i < std::size(never_touched); i++)
                EXPECT_EQ(never_touched[i]->image_flags, untouched_before[i]) << r.situation;
            std::vector<Governed> g = governed();
            for (size_t i = 0; i < g.size(); i++)
                EXPECT_EQ(g[i].element->image_flags & ~IMAGE_HIDDEN, flags_before[i]) << r.situation;
        }
    }
    // The last pass leaves the hidden bit set on these five. It is cleared again because they are
    // expected to be drawn, as the next test counts.
    for (ElementHeader *e : never_touched)
        e->image_flags &= ~IMAGE_HIDDEN;
}

TEST_F(Visibility, PowerOffLeavesOnlyTheFiveAlwaysDrawnElements)
{
    // Starts from a row that draws elements of several groups and changes only the power, so the
    // power alone accounts for the result.
    set_inputs(rows[0]);
    display_power_var.value.d = 0.0;
    update_visibility();
    int drawn = 0;
    // Counts along the linked chain instead of the two lists, so an element missing from both
    // would still be counted. The null children pointer of the last element ends the loop.
    for (ElementHeader *e = &hsi_background.header; e; e = e->children ? e->children[0] : nullptr)
        drawn += hidden(e) ? 0 : 1;
    EXPECT_EQ(drawn, 5);
    for (ElementHeader *e : never_touched)
        EXPECT_FALSE(hidden(e));
}

} // namespace
