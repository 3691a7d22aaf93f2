/* torque_calls_test.cpp: the host services each routine of the torque
** gauge calls, in order, with their arguments. */
#include "torque_fixture.h"

static std::vector<std::string> names_of(const std::vector<CallRecord> &calls)
{
    // Keeps order and repeats, so comparing the names also catches an extra, missing or swapped
    // call.
    std::vector<std::string> names;
    for (const CallRecord &c : calls)
        names.push_back(c.name);
    return names;
}

static uint32_t word(const void *p)
{
    // The log holds arguments as 32-bit words, so pointers are cut to the same width before they
    // are compared.
    return (uint32_t)(uintptr_t)p;
}

/* The calls one routine makes, from a fresh mark in the call log. */
template <typename Routine> static std::vector<CallRecord> calls_of(GaugeSession &s, Routine routine)
{
    // The log keeps growing over the session's life; its size before the call marks where this
    // routine's own entries begin.
    size_t mark = s.call_log().size();
    routine();
    return s.call_log().since(mark);
}

TEST(TorqueCalls, EveryRoutineInOrder)
{
    GaugeSession s(built_file("qorvand.gau"));
    // Both addresses are taken once, before any routine runs, and the later calls must all carry
    // these same values.
    uint32_t root = word(s.root());
    uint32_t header = word(s.gauge());

    std::vector<CallRecord> query = calls_of(s, [&] { s.query(); });
    ASSERT_EQ(names_of(query), (std::vector<std::string>{"query_elements"}));
    EXPECT_EQ(query[0].args, (std::vector<uint32_t>{root}));

    std::vector<CallRecord> install = calls_of(s, [&] { s.install(); });
    ASSERT_EQ(names_of(install), (std::vector<std::string>{"install_elements", "install_mouse_rects",
                                                           "register_mouse_rects", "bind_var", "bind_var"}));
    EXPECT_EQ(install[0].args, (std::vector<uint32_t>{root, s.install_arg()}));
    EXPECT_EQ(s.install_arg(), word(s.module().handle())) << "the host passes its module handle";
    // Read after install, which registers the list; kill must later hand back this same address.
    uint32_t rects = word(s.mouse().list());
    const HostImageRecord *image = s.elements().element(PANEL_BACKGROUND)->image_record.get();
    // Stops here when install attached no image record, since the following lines use its address
    // and its second word.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(((StaticImageElement *)s.root())->image, image);
    EXPECT_EQ(install[1].args, (std::vector<uint32_t>{rects, header, word(&image->mouse_word)}))
        << "third argument: the second word of the root's image record";
    EXPECT_EQ(word(&image->mouse_word), word(image) + 4);
    EXPECT_EQ(s.mouse().image_word(), &image->mouse_word);
    EXPECT_EQ(install[2].args, (std::vector<uint32_t>{rects, header}));
    EXPECT_EQ(install[3].token, TORQUE_1);
    EXPECT_EQ(install[4].token, TORQUE_2);

    std::vector<CallRecord> initialize = calls_of(s, [&] { s.initialize(); });
    ASSERT_EQ(names_of(initialize), (std::vector<std::string>{"initialize_elements"}));
    EXPECT_EQ(initialize[0].args, (std::vector<uint32_t>{root}));

    // Both refreshes must come before update_elements, or the elements would work with the torques
    // of the update before.
    std::vector<CallRecord> update = calls_of(s, [&] { s.update_routine(); });
    ASSERT_EQ(names_of(update), (std::vector<std::string>{"refresh_var", "refresh_var", "update_elements"}));
    EXPECT_EQ(update[0].token, TORQUE_1);
    EXPECT_EQ(update[0].args, install[3].args) << "refreshes the record it bound";
    EXPECT_EQ(update[1].token, TORQUE_2);
    EXPECT_EQ(update[1].args, install[4].args);
    EXPECT_EQ(update[2].args, (std::vector<uint32_t>{root}));

    std::vector<CallRecord> generate = calls_of(s, [&] { s.generate(0x1234ABCDu); });
    ASSERT_EQ(names_of(generate), (std::vector<std::string>{"generate_elements"}));
    EXPECT_EQ(generate[0].args, (std::vector<uint32_t>{root, 0x1234ABCDu})) << "generate_arg passed unchanged";

    std::vector<CallRecord> draw = calls_of(s, [&] { s.draw(); });
    ASSERT_EQ(names_of(draw), (std::vector<std::string>{"plot_elements"}));
    EXPECT_EQ(draw[0].args, (std::vector<uint32_t>{root}));

    // The click areas are unregistered before the elements are killed, with the same list and
    // header that install registered.
    std::vector<CallRecord> kill = calls_of(s, [&] { s.kill(); });
    ASSERT_EQ(names_of(kill), (std::vector<std::string>{"unregister_mouse_rects", "kill_elements"}));
    EXPECT_EQ(kill[0].args, (std::vector<uint32_t>{rects, header}));
    EXPECT_EQ(kill[1].args, (std::vector<uint32_t>{root}));
    EXPECT_FALSE(s.mouse().registered());

    // Only the names are compared, which leaves the second life free to get other addresses.
    std::vector<CallRecord> again = calls_of(s, [&] { s.install(); });
    EXPECT_EQ(names_of(again), names_of(install)) << "a new life installs and registers again";
}

TEST(TorqueCalls, InstallArgumentIsPassedOnUnchanged)
{
    /* The element services load bitmaps through install_arg, so a foreign
    ** value shows as a failed install that names the bitmap. */
    GaugeSession s(built_file("qorvand.gau"));
    try {
        // FAIL returns from the test, so the check after the handler runs only when install has
        // thrown.
        s.install(0x10);
        FAIL() << "install with a foreign module handle succeeded";
    } catch (const HostError &e) {
        EXPECT_NE(std::string(e.what()).find("bitmap resource 0x1000"), std::string::npos) << e.what();
    }
    // install_elements is the first call in the log, as no query ran before it, and it is logged
    // with its arguments even though it failed. Its second argument is the install argument.
    EXPECT_EQ(s.call_log().entries()[0].args[1], 0x10u);
}

TEST(TorqueCalls, UpdateSeesThisUpdatesTorques)
{
    /* Armed at 49 percent the hold waits; the update that brings 50
    ** percent already sends, so the refresh came before the elements. */
    GaugeSession s(built_file("qorvand.gau"));
    s.install();
    s.initialize();
    s.vars().set_double(TORQUE_1, torque_raw_for_percent(49.0));
    // The click has to land: with the mode still off, silence at 49 percent would prove nothing
    // about the arming edge.
    ASSERT_TRUE(s.click(ARM_BUTTON.x, ARM_BUTTON.y).handled());
    s.update();
    EXPECT_EQ(s.keys().size(), 0u);
    // Half of 16384, exactly 50 percent. The countdown is still 0, because the armed hold did not
    // count at 49, so nothing delays the event.
    s.vars().set_double(TORQUE_1, 8192.0);
    s.update();
    // Must stop the test when no event was sent, since the next line reads the first entry.
    ASSERT_EQ(s.keys().size(), 1u);
    // Had the elements run before the refresh, update 2 would still have seen 49 percent and the
    // event could not have come before update 3.
    EXPECT_EQ(s.keys().events()[0].update_number, 2);
}
