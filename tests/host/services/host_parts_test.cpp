/* host_parts_test.cpp: the host's parts on their own: the variable store,
** the torque scale, mouse list checks and the service table's
** unimplemented slots. */
#include "fixture_paths.h"
#include "hsi_gauge.h"
#include "services/panel_host.h"
#include "torque_gauge.h"

#include <gtest/gtest.h>

#include <cstring>

/* ---------------------------------------------------------------------
** Variable store and the name table
*/
TEST(VariableStore, UnsetValuesAndKinds)
{
    // Nothing is set in this store, so the kinds come from what is known of the tokens. A token
    // that nobody named counts as a double of 0.0.
    VariableStore vars;
    EXPECT_EQ(vars.get(0x9999).kind, VarKind::Double) << "unknown token";
    EXPECT_EQ(vars.get(0x9999).d, 0.0);
    EXPECT_EQ(vars.get(tok::to_from).kind, VarKind::Integer);
    EXPECT_EQ(vars.get(tok::nav_ident).kind, VarKind::Text);
    EXPECT_EQ(vars.get(tok::nav_ident).s, nullptr);

    ModuleVar var = {};
    var.token = 0x9999;
    // Filled with a pattern first, so that zeros afterwards prove both words were written and not
    // just left from the initialiser.
    var.value.words[0] = var.value.words[1] = 0xDEADBEEF;
    vars.write_into(var);
    EXPECT_EQ(var.value.words[0] | var.value.words[1], 0u) << "reads as double 0.0";
    // An OR of the words is zero only if each of them is, so one check covers the four words that
    // write_into has to leave alone.
    EXPECT_EQ(var.var_ptr | var.var_type | var.host_value[0] | var.host_value[1], 0u);
}

TEST(VariableStore, RefreshNeedsBind)
{
    VariableStore vars;
    vars.set_double(TORQUE_1, 100.0);
    ModuleVar var = {};
    var.token = TORQUE_1;
    // A record that was not bound is refused instead of being filled quietly. This catches a gauge
    // that refreshes before its install.
    EXPECT_NE(host_error_of([&] { vars.refresh(var); }).find("never bound"), std::string::npos);
    vars.bind(var);
    EXPECT_EQ(var.value.d, 100.0) << "bind writes the current value";
    vars.set_double(TORQUE_1, 200.0);
    vars.refresh(var);
    EXPECT_EQ(var.value.d, 200.0);
}

/* ---------------------------------------------------------------------
** Torque scale
*/
TEST(TorqueUnits, PercentComesBackExactly)
{
    // Several values stand in pairs a hundredth apart, such as 64.99 and 65 or 96 and 96.01, where
    // a rounding error would put a reading on the wrong side of a limit.
    for (double p : {0.0, 40.0, 49.9, 50.0, 64.99, 65.0, 85.0, 90.0, 94.99, 95.0, 96.0, 96.01, 100.0, 100.01, 105.0}) {
        double raw = torque_raw_for_percent(p);
        // Compared exactly, while the raw value has a tolerance of 1e-9 around p / 100 * 16384.
        // The way back to percent matters more than the last bits of the raw value: 50 percent is
        // 8192 and has to return as 50.
        EXPECT_EQ(torque_percent_of_raw(raw), p) << "percent " << host_number(p);
        EXPECT_NEAR(raw, p / 100.0 * 16384.0, 1e-9);
    }
    EXPECT_EQ(torque_raw_for_percent(50.0), 8192.0);
    EXPECT_EQ(torque_raw_for_percent(100.0), 16384.0);
}

/* ---------------------------------------------------------------------
** Mouse rectangle lists
*/
static MouseRect mark(uint32_t kind)
{
    // Everything but the kind and the cursor stays zero, since these tests look at the shape of
    // the list. Kind 1 is the parent record, 2 a click area, 3 the end of the areas and 0 the end
    // of the list.
    MouseRect r = {};
    r.rect_kind = kind;
    r.cursor = -1;
    return r;
}

TEST(MouseRects, ListShapeIsChecked)
{
    struct Row {
        const char *name;
        std::vector<MouseRect> list;
        const char *says;
    };
    // Rows are counted from 1 in the messages. The shortest good list is 1, 3, 0: a parent, no
    // areas, and both end marks.
    const Row rows[] = {
        {"no parent",       {mark(2), mark(3), mark(0)}, "row 1 has rect_kind 2, not the parent record"  },
        {"no end of areas", {mark(1), mark(2), mark(0)}, "row 3 has rect_kind 0 where a click area"      },
        {"no end",          {mark(1), mark(3), mark(2)}, "row 3 has rect_kind 2, not the end of the list"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Copied because the table is const and install takes a pointer to records it may write
        // to.
        std::vector<MouseRect> list = row.list;
        MouseRects rects;
        std::string message = host_error_of([&] { rects.install(list.data(), nullptr, nullptr); });
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
    }
    std::vector<MouseRect> good = {mark(1), mark(3), mark(0)};
    MouseRects rects;
    rects.install(good.data(), nullptr, nullptr);
    // Installing and registering are separate steps. After install alone a click finds no area,
    // and unregistering is an error rather than a no-op.
    EXPECT_FALSE(rects.click(0, 0).handled()) << "installed but not registered";
    EXPECT_NE(host_error_of([&] { rects.unregister_rects(good.data(), nullptr); }).find("is not registered"),
              std::string::npos);
}

/* ---------------------------------------------------------------------
** Service table
*/
TEST(ServiceTable, EverySlotFilled)
{
    const PanelServices *table = host_service_table();
    // Reads the table as an array of function pointers, which holds as long as PanelServices has
    // nothing but such pointers, one per slot.
    const AnyService *slots = (const AnyService *)table;
    std::set<AnyService> distinct;
    for (int slot = 0; slot < PANEL_SERVICE_SLOTS; slot++) {
        EXPECT_NE(slots[slot], nullptr) << "slot " << slot;
        distinct.insert(slots[slot]);
    }
    // Unimplemented slots have to differ as well: a stub gets no slot number from its caller, so a
    // shared one could not say which slot was called.
    EXPECT_EQ(distinct.size(), (size_t)PANEL_SERVICE_SLOTS) << "each slot its own function";
    EXPECT_STREQ(service_name(27), "update_elements");
    // A slot without a service has no name, so callers of service_name have to expect null.
    EXPECT_EQ(service_name(30), nullptr);
}

TEST(ServiceTableDeathTest, UnimplementedSlotStopsTheHost)
{
    // The child process runs the test program again up to this point instead of going on from a
    // copy of the current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int slot : {0, 23, 30, 35, 37, 39}) {
        AnyService stub = ((const AnyService *)host_service_table())[slot];
        // The stub ends the process with its own exit code and names its slot on the error output;
        // both have to match.
        EXPECT_EXIT(stub(), ::testing::ExitedWithCode(UNIMPLEMENTED_SLOT_EXIT_CODE),
                    "panelhost: call through unimplemented service slot " + std::to_string(slot))
            << "slot " << slot;
    }
}
