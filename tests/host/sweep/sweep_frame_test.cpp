/* sweep_frame_test.cpp: the sweep's checks catch what they are for.  The
** host's fixture gauge (tests/host/fixtures) stands in for a gauge
** that goes wrong: its string element 4 writes as many characters as
** dme_distance says, whatever its max_length of 4. */
#include "gauge_sweep.h"
#include "our_catalogues.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test starts from an installed gauge that has passed one clean update with nothing reported,
// so a report can only come from what the test itself does next.
class CaughtSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        sweep = std::make_unique<GaugeSweep>(std::string(PANEL_HOST_FIXTURE_DIR) + "/host_fixture.gau", 0x1234);
        sweep->set_reporter([this](const std::string &what) { reported = what; });
        ASSERT_TRUE(sweep->install());
        ASSERT_TRUE(sweep->update());
        ASSERT_EQ(reported, "");
    }

    void expect_reported(const char *what)
    {
        EXPECT_TRUE(sweep->failed());
        EXPECT_NE(reported.find(what), std::string::npos) << reported;
        EXPECT_NE(reported.find("seed 0x1234, update "), std::string::npos) << reported;
        EXPECT_NE(reported.find("to repeat: SWEEP_SEED=0x1234 SWEEP_UPDATES="), std::string::npos) << reported;
    }

    HostElement &element(int index) { return *sweep->session().elements().element(index); }

    std::unique_ptr<GaugeSweep> sweep;
    std::string reported;
};

TEST_F(CaughtSweep, TextOverrunThatTheHostCatches)
{
    sweep->set_double(0x1F, 9.0);
    EXPECT_FALSE(sweep->update());
    expect_reported("string element 4 overran its text buffer (max_length 4)");
    EXPECT_NE(reported.find("set dme_distance = 9\n    update 2"), std::string::npos) << reported;
}

TEST_F(CaughtSweep, GuardByteChangedBehindABuffer)
{
    // With max_length 4 the text and its terminating zero fill bytes 0 to 4, so the guard bytes
    // start at index 5 and guard byte 3 is index 8. The 'x' is the 0x78 in the message.
    element(4).text_buffer[5 + 3] = 'x';
    EXPECT_FALSE(sweep->check(false));
    expect_reported("string element 4: guard byte 3 behind the text buffer changed to 0x78");
}

TEST_F(CaughtSweep, UnterminatedText)
{
    // Fills the four characters and the place of the zero, but stops short of the guard bytes, so
    // that the missing terminator is what gets reported.
    std::memset(element(4).text_buffer.data(), 'y', 5);
    EXPECT_FALSE(sweep->check(false));
    expect_reported("string element 4: no terminating zero within max_length 4 characters");
}

TEST_F(CaughtSweep, RecordWordsBeyondTheHostsAndTheHiddenBit)
{
    NeedleElement *needle = (NeedleElement *)element(2).record;
    // The hidden bit and the source value may change between checks, so these two writes must pass
    // before the reserved word is touched.
    needle->header.image_flags ^= IMAGE_HIDDEN;
    needle->source.value.d = 12.5;
    EXPECT_TRUE(sweep->check(false)) << reported;
    needle->reserved_b[3] = 7;
    EXPECT_FALSE(sweep->check(false));
    expect_reported("record word changed: needle element 2, word 30");
    needle->reserved_b[3] = 0;
}

TEST_F(CaughtSweep, ImageFlagsBitOtherThanHidden)
{
    element(5).record->image_flags |= 0x100;
    EXPECT_FALSE(sweep->check(false));
    expect_reported("record word changed: icon element 5, word 12");
    element(5).record->image_flags &= ~0x100u;
}

TEST_F(CaughtSweep, KeyEventsOutsideAnUpdateOrUnknown)
{
    // 65600 with value 0 is an acceptable event, so only its timing can be reported here.
    host_service_table()->send_key_event(65600, 0);
    EXPECT_FALSE(sweep->check(false));
    expect_reported("key event 65600 sent outside an update");

    // The old sweep goes first, because the assignment in SetUp would otherwise build the new one
    // while the old still exists. The text is cleared because SetUp asserts that it is empty.
    sweep.reset();
    reported.clear();
    SetUp();
    host_service_table()->send_key_event(1234, 0);
    EXPECT_FALSE(sweep->check(true));
    expect_reported("key event 1234 with value 0 (only 65598, 65600 and 65602, with value 0)");
}

} // namespace
