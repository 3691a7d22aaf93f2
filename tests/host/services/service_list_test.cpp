/* service_list_test.cpp: what is made from the one list of services and
** the bounded logs: a table of another implementation reaches it slot by
** slot, the call log and key-event log keep their last entries and count
** every one, and refresh follows the records a gauge bound in any order. */
#include "hsi_gauge.h"
#include "services/panel_host.h"
#include "torque_gauge.h"

#include <gtest/gtest.h>

#include <set>

namespace {

/* Records which service was called, with its arguments as words. */
struct Recorded {
    // No slot has the number -1, so a call that reaches no recording function cannot pass for the
    // row's slot.
    int slot = -1;
    ServiceWords words{};
};
// Shared by all the recording functions. They are static and have no object to write to, so the
// test has to reset this before each call.
Recorded last;

// Makes one static function per service in the list. The parameters and arguments arrive with
// their parentheses, so service_words followed by arguments becomes an ordinary call. The logs
// flag is not needed here.
#define RECORDING_SERVICE(slot_, name, parameters, arguments, logs)                                                    \
    static void name parameters                                                                                        \
    {                                                                                                                  \
        last = Recorded{slot_, service_words arguments};                                                               \
    }
// Takes its functions from the same list as the host's table, so a service added to the list gets
// a recording function without a change here.
struct RecordingServices {
    PANEL_SERVICE_LIST(RECORDING_SERVICE, PANEL_SERVICE_SKIP)
};
#undef RECORDING_SERVICE

TEST(ServiceList, TableOfAnotherImplementation)
{
    // Fills the slots from the static functions of the given type; slots without a service get the
    // host's stubs.
    PanelServices table = service_table_of<RecordingServices>();
    const PanelServices *host = host_service_table();
    // These addresses are made up and must not be followed: the recording functions just turn them
    // into words. Each is different, so a swapped argument shows in the comparison.
    ElementHeader *root = (ElementHeader *)(uintptr_t)0x1000;
    MouseRect *rects = (MouseRect *)(uintptr_t)0x2000;
    GaugeHeader *gauge = (GaugeHeader *)(uintptr_t)0x3000;
    ModuleVar *var = (ModuleVar *)(uintptr_t)0x4000;

    struct Row {
        int slot;
        // All rows share one signature with all four pointers, although a row uses one or two of
        // them, so that lambdas without captures fit the same pointer type.
        void (*call)(const PanelServices &t, ElementHeader *, MouseRect *, GaugeHeader *, ModuleVar *);
        std::vector<uint32_t> words;
    };
    const Row rows[] = {
        {24,
         [](const PanelServices &t, ElementHeader *r, MouseRect *,  GaugeHeader *,  ModuleVar *) { t.query_elements(r); },
         {0x1000}                                                                                                                                  },
        {25,
         [](const PanelServices &t, ElementHeader *r, MouseRect *,  GaugeHeader *,  ModuleVar *) {
             t.install_elements(r, 7);
         },                              {0x1000, 7}             },
        {27,
         [](const PanelServices &t, ElementHeader *r, MouseRect *,  GaugeHeader *,  ModuleVar *) {
             t.update_elements(r);
         },                              {0x1000}                },
        {28,
         [](const PanelServices &t, ElementHeader *r, MouseRect *,  GaugeHeader *,  ModuleVar *) {
             t.generate_elements(r, 9);
         },                              {0x1000, 9}             },
        {32,
         [](const PanelServices &t, ElementHeader *,  MouseRect *m, GaugeHeader *g, ModuleVar *) {
             t.install_mouse_rects(m, g, (uint32_t *)(uintptr_t)0x5000);
         },                             {0x2000, 0x3000, 0x5000}},
        {34,
         [](const PanelServices &t, ElementHeader *,  MouseRect *m, GaugeHeader *g, ModuleVar *) {
             t.unregister_mouse_rects(m, g);
         },                             {0x2000, 0x3000}        },
        {36,
         [](const PanelServices &t, ElementHeader *,  MouseRect *,  GaugeHeader *,  ModuleVar *) {
             t.send_key_event(65600, 1);
         },                              {65600, 1}              },
        {40,
         [](const PanelServices &t, ElementHeader *,  MouseRect *,  GaugeHeader *,  ModuleVar *v) { t.refresh_var(v); },
         {0x4000}                                                                                                                                  },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.slot);
        // Without the reset a call that did nothing would leave the previous row's record in
        // place.
        last = Recorded{};
        row.call(table, root, rects, gauge, var);
        EXPECT_EQ(last.slot, row.slot);
        // Only the first count words belong to the call. Comparing them as a vector checks the
        // number of arguments as well as their values.
        EXPECT_EQ(std::vector<uint32_t>(last.words.word, last.words.word + last.words.count), row.words);
    }
    const AnyService *slots = (const AnyService *)&table;
    const AnyService *host_slots = (const AnyService *)host;
    std::set<AnyService> distinct;
    for (int slot = 0; slot < PANEL_SERVICE_SLOTS; slot++) {
        distinct.insert(slots[slot]);
        // service_info gives null for a slot without a service. Such a slot must hold the very
        // stub of the host's table, and any other slot must hold a different function.
        if (!service_info(slot))
            EXPECT_EQ(slots[slot], host_slots[slot]) << "slot " << slot << " keeps the unimplemented-slot stub";
        else
            EXPECT_NE(slots[slot], host_slots[slot]) << "slot " << slot;
    }
    EXPECT_EQ(distinct.size(), (size_t)PANEL_SERVICE_SLOTS);
    // Whether the log shows a variable's token depends on the service: slot 38 does, while slot
    // 36, send_key_event, does not.
    EXPECT_TRUE(service_info(38)->logs_token);
    EXPECT_FALSE(service_info(36)->logs_token);
}

TEST(CallLog, KeepsTheLastCallsAndCountsAll)
{
    CallLog log;
    // Ten more calls than the log keeps. Even numbers are update_elements and odd ones
    // refresh_var, and the argument is the call's own number, so an entry shows which call it was.
    for (size_t n = 0; n < CALL_LOG_KEPT + 10; n++)
        log.record(n % 2 ? ServiceId::refresh_var : ServiceId::update_elements, service_words((uint32_t)n),
                   (uint32_t)n);
    EXPECT_EQ(log.size(), (size_t)CALL_LOG_KEPT + 10);
    // The count per service includes calls whose entries have been dropped: half of 4106, which is
    // 2053.
    EXPECT_EQ(log.count(ServiceId::refresh_var), (uint64_t)(CALL_LOG_KEPT + 10) / 2);
    std::vector<CallRecord> kept = log.entries();
    ASSERT_EQ(kept.size(), (size_t)CALL_LOG_KEPT);
    EXPECT_EQ(kept[0].args, (std::vector<uint32_t>{10u})) << "the oldest kept is call 10";
    // since() takes a call number counted from the start of the log, not a position among the kept
    // entries: 4106 - 2 asks for calls 4104 and 4105.
    std::vector<CallRecord> last_two = log.since(log.size() - 2);
    ASSERT_EQ(last_two.size(), 2u);
    EXPECT_EQ(format_call(last_two[1]), "refresh_var(0x1009) token 0x1009") << "call 4105, the last";
    // Both calls were recorded with a token, but it is printed only for a service that logs one.
    // Compare the refresh_var line above.
    EXPECT_EQ(format_call(last_two[0]), "update_elements(0x1008)");
    // Clearing also sets the total back to 0, so a number saved for since() before it no longer
    // fits.
    log.clear();
    EXPECT_EQ(log.size(), 0u);
    EXPECT_TRUE(log.entries().empty());
}

TEST(KeyEventLog, KeepsTheLastEventsByTheirNumbers)
{
    KeyEventLog keys;
    // The value is the event's number from 0 and the update number is one more, so a mix-up of the
    // two would show.
    for (int n = 0; n < KEY_EVENTS_KEPT + 5; n++)
        keys.record(65600, (uint32_t)n, n + 1);
    KeyEventView events = keys.events();
    EXPECT_EQ(events.size(), (size_t)KEY_EVENTS_KEPT + 5);
    // Indexing goes by the event's number from the start, even though the first five events are
    // gone. Valid numbers here run from 5 to KEY_EVENTS_KEPT + 4.
    EXPECT_EQ(events[KEY_EVENTS_KEPT + 4].value, (uint32_t)KEY_EVENTS_KEPT + 4) << "indexed by number";
    size_t visited = 0;
    uint32_t first = 0;
    for (const KeyEvent &k : events)
        first = visited++ ? first : k.value;
    // Walking the view visits the kept events, while size() counts all that were recorded, so the
    // two differ by 5 here.
    EXPECT_EQ(visited, (size_t)KEY_EVENTS_KEPT);
    EXPECT_EQ(first, 5u);
    // The last event has n = KEY_EVENTS_KEPT + 4, and its update number is one higher.
    EXPECT_EQ(keys.since(keys.size() - 1).at(0).update_number, KEY_EVENTS_KEPT + 5);
}

TEST(VariableStore, RefreshInAnyOrderAndAfterATokenChange)
{
    VariableStore vars;
    ModuleVar a = {}, b = {}, c = {};
    a.token = TORQUE_1, b.token = TORQUE_2, c.token = tok::heading;
    for (ModuleVar *v : {&a, &b, &c})
        vars.bind(*v);
    vars.set_double(TORQUE_1, 1.0);
    vars.set_double(TORQUE_2, 2.0);
    vars.set_double(tok::heading, 3.0);
    // Bound as a, b, c but refreshed as c, a, b, b, a: out of order and with repeats. A store that
    // expects the binding order must still find the right record each time.
    for (ModuleVar *v : {&c, &a, &b, &b, &a})
        vars.refresh(*v);
    EXPECT_EQ(a.value.d, 1.0);
    EXPECT_EQ(b.value.d, 2.0);
    EXPECT_EQ(c.value.d, 3.0);
    b.token = tok::heading; /* the record now names another variable */
    // The token is taken from the record at refresh time, so whatever the store remembered for b
    // at binding must not be used once the token differs.
    vars.refresh(b);
    EXPECT_EQ(b.value.d, 3.0);
    vars.bind(a); /* bound again: still one record */
    vars.set_double(TORQUE_1, 4.0);
    vars.refresh(a);
    EXPECT_EQ(a.value.d, 4.0);
}

} // namespace
