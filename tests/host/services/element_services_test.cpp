/* element_services_test.cpp: install, update, plot and kill of the
** element services, with the fixture gauge whose elements each show one
** case (fixtures/fixture_gauge.cpp lists them). */
#include "build_paths.h"
#include "fixture_paths.h"
#include "hsi_gauge.h"
#include "services/panel_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// Element numbers in tree order, counted from 1, as the host's messages use them: FILLER is the
// "string element 4" and LAMP the "icon element 5" of the expected errors below. CHILD comes last,
// 9, because it hangs under HIDDEN_FACE, 8. A change to the fixture gauge's tree has to be
// followed here.
enum { FACE = 1, PLAIN_NEEDLE, COUNTER, FILLER, LAMP, SLIDE, CARD, HIDDEN_FACE, CHILD };

// Holds one gauge session per test. Loading and starting are separate, so a test can set variables
// after SetUp and before start(), and the install then sees them.
class FixtureGauge : public ::testing::Test {
protected:
    // Loads the module without running any of its routines. GoogleTest makes a new fixture object
    // for each test, so call counts and variables do not carry over from one test to the next.
    void SetUp() override { session = std::make_unique<GaugeSession>(fixture_file("host_fixture.gau")); }
    // Install has to come first: it builds the element tree that the later routines work on.
    void start()
    {
        session->install();
        session->initialize();
    }
    // Takes the numbers of the enum, from 1. The list returned by elements() counts from 0, so
    // element(FACE) is elements()[0].
    HostElement &element(int index) { return *session->elements().element(index); }
    // The cast is unchecked: the caller has to name the record type that fits the element's kind,
    // such as StringElement for FILLER.
    template <typename Record> Record *record(int index) { return (Record *)element(index).record; }
    VariableStore &vars() { return session->vars(); }

    std::unique_ptr<GaugeSession> session;
};

TEST_F(FixtureGauge, TreeOrderEachElementBeforeItsChildren)
{
    start();
    const auto &elements = session->elements().elements();
    ASSERT_EQ(elements.size(), 9u);
    // The root stands first, before its children, which is what makes FACE number 1.
    EXPECT_EQ(elements[0]->record, session->root());
    // Seven direct children, 2 to 8, then one grandchild, 9: with the root that accounts for the
    // nine elements.
    for (int index = PLAIN_NEEDLE; index <= HIDDEN_FACE; index++)
        EXPECT_EQ(element(index).parent, session->root()) << "element " << index;
    EXPECT_EQ(element(CHILD).parent, element(HIDDEN_FACE).record);
}

TEST_F(FixtureGauge, InstallWritesImagesTextsAndBindsSources)
{
    // Set before start(), because the point is what the gauge's records hold right after install,
    // with no update in between.
    vars().set_text(tok::nav_ident, "ABC");
    vars().set_int(tok::to_from, -7);
    start();
    for (int index : {FACE, HIDDEN_FACE}) {
        // The record's image pointer is expected to lead to the host's own image record, which the
        // element owns through image_record. The gauge therefore must not use it beyond the life
        // of that element.
        const HostImageRecord *image = (const HostImageRecord *)record<StaticImageElement>(index)->image;
        ASSERT_EQ(image, element(index).image_record.get()) << "element " << index;
        EXPECT_EQ(image->tag, HOST_IMAGE_TAG);
        EXPECT_EQ(image->bitmap, element(index).state.images[0]);
    }
    StringElement *filler = record<StringElement>(FILLER);
    ASSERT_NE(filler->text, nullptr);
    // This element's max_length is 4, so its buffer has 5 bytes with the terminator, and all of
    // them have to be zero before a callback writes text.
    EXPECT_EQ(std::memcmp(filler->text, "\0\0\0\0\0", 5), 0) << "max_length + 1 zero bytes";
    /* Bound at install: the first update's callbacks see these values. */
    EXPECT_STREQ(filler->sources[1].value.s, "ABC");
    EXPECT_EQ(filler->sources[2].value.i, -7);
    // An integer fills the first value word and the second is cleared, so no half of an earlier
    // double is left beside it.
    EXPECT_EQ(filler->sources[2].value.words[1], 0u);
    /* Words the host does not own stay as the gauge left them. */
    EXPECT_EQ(filler->sources[1].var_ptr | filler->sources[1].var_type, 0u);
}

TEST_F(FixtureGauge, BitmapsDecodedWithTheirColourTables)
{
    start();
    const HostBitmap &face = *element(FACE).state.images.at(0);
    ASSERT_EQ(face.width, 3);
    ASSERT_EQ(face.height, 2);
    /* Top row first, each row padded to 4 bytes in the resource. */
    EXPECT_EQ(face.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x101010}));
    const ElementState &lamp = element(LAMP).state;
    // The count is asserted first because the lines below index the list without a check of their
    // own.
    ASSERT_EQ(lamp.images.size(), 2u);
    EXPECT_EQ(lamp.images[0]->at(0, 0), 0x808080u) << "image 0: 0x1200";
    // Image numbers step through resource numbers by 3: image 0 is 0x1200 and image 1 is 0x1203.
    // The missing image 2 in the next test is reported as 0x1206 by the same step.
    EXPECT_EQ(lamp.images[1]->at(0, 0), 0xFAFAFAu) << "image 1: 0x1203";
    const ElementState &card = element(CARD).state;
    ASSERT_EQ(card.images.size(), 2u);
    EXPECT_EQ(card.images[0]->at(1, 1), 0x808080u) << "texture 0x1400";
    EXPECT_EQ(card.images[1]->at(1, 1), 0xFAFAFAu) << "window 0x1403";
}

TEST(FixtureGaugeFaults, MissingBitmapNamesElementAndResource)
{
    // Built here rather than in the fixture class because it needs another module. Loading that
    // module succeeds; the fault appears when install looks for the bitmaps.
    GaugeSession session(fixture_file("host_fixture_missing_bitmap.gau"));
    std::string message = host_error_of([&] { session.install(); });
    // The message reads from outside in: the gauge routine, the service it called, the element by
    // kind and number, then the resource.
    EXPECT_NE(message.find("install routine: install_elements: icon element 5: bitmap resource 0x1206 (image 2) "
                           "not found"),
              std::string::npos)
        << message;
}

TEST_F(FixtureGauge, UpdateValuesPerKind)
{
    start();
    vars().set_double(tok::heading, 123.5);             /* plain_needle, no callback */
    // One variable gives two results: the callback writes as many characters as its value, and the
    // value itself becomes the element's state.value.
    vars().set_double(tok::dme_distance, 3.0);          /* filler writes 3 characters */
    vars().set_double(tok::nav_signal, 1.0);            /* lamp, no callback */
    vars().set_double(tok::glideslope_deviation, -2.5); /* slide */
    vars().set_double(tok::nav_deviation, 0.75);        /* card's y axis */
    session->update();
    EXPECT_EQ(element(PLAIN_NEEDLE).state.value, 123.5);
    // The counter's value goes up by one per callback call: 1 after this update and 3 after the
    // two more below.
    EXPECT_EQ(element(COUNTER).state.value, 1.0) << "token 0: called anyway, with its own record";
    EXPECT_STREQ(element(FILLER).state.text, "xxx");
    EXPECT_EQ(element(FILLER).state.value, 3.0) << "the callback got sources[0]'s value";
    EXPECT_EQ(element(LAMP).state.value, 1.0);
    EXPECT_EQ(element(SLIDE).state.shift_y, -2.5);
    EXPECT_EQ(element(CARD).state.shift_x, 0.0) << "token 0, no callback";
    EXPECT_EQ(element(CARD).state.shift_y, 0.75);
    EXPECT_EQ(element(CARD).state.turn, 33.0);
    EXPECT_EQ(element(CHILD).state.value, 5.0) << "under a hidden parent";
    EXPECT_TRUE(element(HIDDEN_FACE).hidden());
    // Hiding is a flag of the element itself. A child of a hidden parent is still updated and does
    // not report itself hidden, so code that draws has to look at the parents too.
    EXPECT_FALSE(element(CHILD).hidden());

    /* Callbacks every update, changed sources or not. */
    session->update();
    session->update();
    EXPECT_EQ(element(COUNTER).state.value, 3.0);
    // Three updates make exactly three calls, so install and initialize have not called the
    // callback themselves.
    EXPECT_EQ(element(FILLER).callback_calls, 3u);
}

TEST_F(FixtureGauge, VariableKindsInTheValueWords)
{
    start();
    // Fetched once and read after several updates: the host refreshes the gauge's record in place.
    StringElement *filler = record<StringElement>(FILLER);
    vars().set_text(tok::nav_ident, "VOR1");
    vars().set_int(tok::to_from, 2);
    session->update();
    EXPECT_STREQ(filler->sources[1].value.s, "VOR1");
    EXPECT_EQ(filler->sources[1].value.words[1], 0u);
    EXPECT_EQ(filler->sources[2].value.i, 2);
    EXPECT_EQ(filler->sources[2].value.words[1], 0u);

    /* The old text stays readable until the next refresh replaces it. */
    const char *old_text = filler->sources[1].value.s;
    // This changes the store alone. The record keeps its old pointer until the next update, so the
    // old text must outlive the call. After that update old_text is not read again.
    vars().set_text(tok::nav_ident, "GPS2");
    EXPECT_STREQ(old_text, "VOR1");
    session->update();
    EXPECT_STREQ(filler->sources[1].value.s, "GPS2");

    vars().set_null_text(tok::nav_ident);
    // Setting a value also sets its kind, so the integer variable now holds a double.
    vars().set_double(tok::to_from, 1.0); /* a double where an integer belongs */
    session->update();
    EXPECT_EQ(filler->sources[1].value.s, nullptr);
    EXPECT_EQ(filler->sources[2].value.d, 1.0);
    // The double 1.0 has a low word of 0, which is what a gauge reading the integer member gets: 0
    // instead of 1.
    EXPECT_NE(filler->sources[2].value.i, 1);
}

TEST_F(FixtureGauge, TextOfMaxLengthIsWholeAndOverrunIsCaught)
{
    start();
    // Four characters are the limit: they fill bytes 0 to 3 and the terminator takes the fifth
    // byte.
    vars().set_double(tok::dme_distance, 4.0);
    session->update();
    EXPECT_STREQ(element(FILLER).state.text, "xxxx");
    // With five characters the terminator lands one byte past the buffer. The update has to report
    // that, and the message still quotes the text as the callback wrote it.
    vars().set_double(tok::dme_distance, 5.0);
    std::string message = host_error_of([&] { session->update(); });
    EXPECT_NE(message.find("update routine: update_elements: string element 4 overran its text buffer "
                           "(max_length 4): text \"xxxxx\""),
              std::string::npos)
        << message;
}

TEST_F(FixtureGauge, PlotHandsTheTreeToTheHook)
{
    start();
    int plots = 0;
    // The hook gets the gauge's own root record plus a scene that leads from a record to the
    // host's state for it. A null record has no state and gives null, so a plotter can ask without
    // checking first.
    session->elements().set_plot_hook([&](const ElementHeader *root, const RenderScene &scene) {
        plots++;
        EXPECT_EQ(root, session->root());
        EXPECT_EQ(scene.state_of(root), &element(FACE).state);
        EXPECT_EQ(scene.state_of(nullptr), nullptr);
    });
    session->update();
    session->generate(9);
    session->draw();
    // One update, one generate and one draw reach the hook twice in all, and the host's own count
    // has to agree with the hook's.
    EXPECT_EQ(plots, 2);
    EXPECT_EQ(session->elements().plot_count(), 2);
    // The argument given to generate is kept and can be read after the draw.
    EXPECT_EQ(session->elements().last_generate_arg(), 9u);
}

// A fault is driven through a plain function pointer, so the lambdas in the table can capture
// nothing and get their session as an argument.
struct LifecycleFaultRow {
    const char *name;
    void (*drive)(GaugeSession &);
    const char *says;
};

// The two update rows fail at different places. Before install the module variables are not bound
// yet, so refresh_var stops first. After a kill the refresh gets through and update_elements finds
// the tree gone. The first text ends before the address, which can differ from run to run.
static const LifecycleFaultRow lifecycle_faults[] = {
    {"update before install", [](GaugeSession &s) { s.update_routine(); },
     "update routine: refresh_var: module variable at"                                                                                               },
    {"draw before install",   [](GaugeSession &s) { s.draw(); },
     "draw routine: plot_elements: the element tree is not installed"                                                                                },
    {"install twice",
     [](GaugeSession &s) {
         s.install();
         s.install();
     },                                                                    "install routine: install_elements: the element tree is already installed"},
    {"update after kill",
     [](GaugeSession &s) {
         s.install();
         s.kill();
         s.update_routine();
     },                                                                    "update routine: update_elements: the element tree is not installed"      },
};

TEST(FixtureGaugeFaults, RoutinesOutOfOrderAreReported)
{
    for (const LifecycleFaultRow &row : lifecycle_faults) {
        SCOPED_TRACE(row.name);
        // A new session per row, since an installed or killed one would change what the next row
        // meets.
        GaugeSession session(fixture_file("host_fixture.gau"));
        std::string message = host_error_of([&] { row.drive(session); });
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
    }
}
