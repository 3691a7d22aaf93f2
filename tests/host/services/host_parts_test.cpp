/* host_parts_test.cpp: the host's parts on their own: the reader of whole
** numbers, the bitmap decoder, the variable store, the torque scale, mouse list checks and the service
** table's unimplemented slots. */
#include "base/host_text.h"
#include "fixture_paths.h"
#include "torque_fixture.h"

#include <cstring>

/* ---------------------------------------------------------------------
** Whole numbers a user gives (options, tokens, SOURCE_DATE_EPOCH)
*/

TEST(HostWholeNumber, DecimalOrHexWithinItsRangeAndNothingElse)
{
    const unsigned long long all = ~0ull;
    struct Row {
        const char *text;
        unsigned long long low, high;
        bool read;
        unsigned long long value;
    };
    // clang-format off
    const Row rows[] = {
        {"0",                     0, 16,  true,  0  },
        {"16",                    1, 16,  true,  16 },
        {"17",                    1, 16,  false, 0  },
        {"0",                     1, 16,  false, 0  },
        {"010",                   0, 100, true,  10 }, /* decimal, never octal */
        {"0x1F",                  0, 100, true,  31 },
        {"0X1f",                  0, 100, true,  31 },
        {"18446744073709551615",  0, all, true,  all},
        {"0xFFFFFFFFFFFFFFFF",    0, all, true,  all},
        {"18446744073709551616",  0, all, false, 0  }, /* one past: not wrapped round */
        {"0x10000000000000000",   0, all, false, 0  },
        {"",                      0, all, false, 0  },
        {"0x",                    0, all, false, 0  },
        {"-1",                    0, all, false, 0  },
        {"+1",                    0, all, false, 0  },
        {" 1",                    0, all, false, 0  },
        {"1 ",                    0, all, false, 0  },
        {"1e3",                   0, all, false, 0  },
        {"0x1g",                  0, all, false, 0  },
        {"12abc",                 0, all, false, 0  },
    };
    // clang-format on
    for (const Row &row : rows) {
        unsigned long long n = 12345;
        EXPECT_EQ(host_whole_number(row.text, row.low, row.high, &n), row.read) << '"' << row.text << '"';
        EXPECT_EQ(n, row.read ? row.value : 12345) << '"' << row.text << "\" is left alone unless read";
    }
    EXPECT_EQ(host_whole_number_wanted("--scale", "x\"1", 1, 16),
              "--scale takes a whole number from 1 to 16, not \"x\\x221\"");
}

/* ---------------------------------------------------------------------
** Bitmap decoder
*/

/* A packed DIB: header, colour table, rows; 1 x 1 unless said otherwise. */
static std::vector<uint8_t> dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colours,
                                std::vector<uint8_t> rows)
{
    uint32_t table = colours ? colours : 256;
    std::vector<uint8_t> out(40 + 4 * table + rows.size(), 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    put32(0, 40);
    put32(4, (uint32_t)width);
    put32(8, (uint32_t)height);
    out[12] = 1;
    std::memcpy(&out[14], &bits, 2);
    put32(16, compression);
    put32(32, colours);
    for (uint32_t k = 0; k < table; k++)
        put32(40 + 4 * k, (k + 2) << 16 | (k + 1) << 8 | k); /* b = k, g = k + 1, r = k + 2 */
    for (size_t k = 0; k < rows.size(); k++)
        out[40 + 4 * table + k] = rows[k];
    return out;
}

TEST(BitmapDecoder, TopDownAndBottomUpRows)
{
    /* 2 x 2, colours 1 and 2 on the first stored row, 3 and 4 on the second. */
    std::vector<uint8_t> rows = {1, 2, 0, 0, 3, 4, 0, 0};
    HostBitmap up = decode_dib8(dib(2, 2, 8, 0, 8, rows).data(), dib(2, 2, 8, 0, 8, rows).size());
    EXPECT_EQ(up.pixels, (std::vector<uint32_t>{0x050403, 0x060504, 0x030201, 0x040302}));
    std::vector<uint8_t> down_bytes = dib(2, -2, 8, 0, 8, rows);
    HostBitmap down = decode_dib8(down_bytes.data(), down_bytes.size());
    EXPECT_EQ(down.pixels, (std::vector<uint32_t>{0x030201, 0x040302, 0x050403, 0x060504}));
}

struct BadDibRow {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *says;
};

TEST(BitmapDecoder, RefusesWhatItCannotDraw)
{
    const BadDibRow rows[] = {
        {"24 bits",                                 dib(1, 1,24, 0, 1, {0, 0, 0, 0}), "24 bits per pixel, not 8"},
        {"RLE8",                                        dib(1,                                1,8,1, 1, {0, 0, 0, 0}), "compressed (method 1)"},
        {"pixel beyond table",dib(1,1,8,                               0, 2, {5, 0, 0, 0}), "uses colour 5 beyond its 2-entry table"},
        {"short rows",                            dib(4,          4,8,0, 2, {0, 0, 0, 0}), "shorter than its 4 x 4 pixels"},
        {"zero width",                                        dib(0,                                                                           1,                                      8,         0, 2, {}), "is not drawable"},
        {"truncated header", std::vector<uint8_t>(20,      0),"shorter than its header"},
    };
    for (const BadDibRow &row : rows) {
        SCOPED_TRACE(row.name);
        std::string message = host_error_of([&] { decode_dib8(row.bytes.data(), row.bytes.size()); });
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
    }
}

/* ---------------------------------------------------------------------
** Variable store and the name table
*/
TEST(VariableStore, UnsetValuesAndKinds)
{
    VariableStore vars;
    EXPECT_EQ(vars.get(0x9999).kind, VarKind::Double) << "unknown token";
    EXPECT_EQ(vars.get(0x9999).d, 0.0);
    EXPECT_EQ(vars.get(0x2B).kind, VarKind::Integer) << "to_from";
    EXPECT_EQ(vars.get(0x2F).kind, VarKind::Text) << "nav_ident";
    EXPECT_EQ(vars.get(0x2F).s, nullptr);

    ModuleVar var = {};
    var.token = 0x9999;
    var.value.words[0] = var.value.words[1] = 0xDEADBEEF;
    vars.write_into(var);
    EXPECT_EQ(var.value.words[0] | var.value.words[1], 0u) << "reads as double 0.0";
    EXPECT_EQ(var.var_ptr | var.var_type | var.host_value[0] | var.host_value[1], 0u);
}

TEST(VariableStore, RefreshNeedsBind)
{
    VariableStore vars;
    vars.set_double(0x88, 100.0);
    ModuleVar var = {};
    var.token = 0x88;
    EXPECT_NE(host_error_of([&] { vars.refresh(var); }).find("never bound"), std::string::npos);
    vars.bind(var);
    EXPECT_EQ(var.value.d, 100.0) << "bind writes the current value";
    vars.set_double(0x88, 200.0);
    vars.refresh(var);
    EXPECT_EQ(var.value.d, 200.0);
}

/* ---------------------------------------------------------------------
** Torque scale
*/
TEST(TorqueUnits, PercentComesBackExactly)
{
    for (double p : {0.0, 40.0, 49.9, 50.0, 64.99, 65.0, 85.0, 90.0, 94.99, 95.0, 96.0, 96.01, 100.0, 100.01, 105.0}) {
        double raw = torque_raw_for_percent(p);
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
    const Row rows[] = {
        {"no parent",       {mark(2), mark(3), mark(0)}, "row 1 has rect_kind 2, not the parent record"  },
        {"no end of areas", {mark(1), mark(2), mark(0)}, "row 3 has rect_kind 0 where a click area"      },
        {"no end",          {mark(1), mark(3), mark(2)}, "row 3 has rect_kind 2, not the end of the list"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<MouseRect> list = row.list;
        MouseRects rects;
        std::string message = host_error_of([&] { rects.install(list.data(), nullptr, nullptr); });
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
    }
    std::vector<MouseRect> good = {mark(1), mark(3), mark(0)};
    MouseRects rects;
    rects.install(good.data(), nullptr, nullptr);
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
    const AnyService *slots = (const AnyService *)table;
    std::set<AnyService> distinct;
    for (int slot = 0; slot < PANEL_SERVICE_SLOTS; slot++) {
        EXPECT_NE(slots[slot], nullptr) << "slot " << slot;
        distinct.insert(slots[slot]);
    }
    EXPECT_EQ(distinct.size(), (size_t)PANEL_SERVICE_SLOTS) << "each slot its own function";
    EXPECT_STREQ(service_name(27), "update_elements");
    EXPECT_EQ(service_name(30), nullptr);
}

TEST(ServiceTableDeathTest, UnimplementedSlotStopsTheHost)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int slot : {0, 23, 30, 35, 37, 39}) {
        AnyService stub = ((const AnyService *)host_service_table())[slot];
        EXPECT_EXIT(stub(), ::testing::ExitedWithCode(UNIMPLEMENTED_SLOT_EXIT_CODE),
                    "panelhost: call through unimplemented service slot " + std::to_string(slot))
            << "slot " << slot;
    }
}
