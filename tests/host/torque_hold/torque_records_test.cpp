/* torque_records_test.cpp: the torque gauge's records as the host reads
** them from the loaded module. */
#include "module_records.h"
#include "torque_fixture.h"

#include <cstring>

// Checks the data records of the built gauge module against expected values. The first test opens
// its own session and reads the header without calling install or initialize on it; the others use
// the TorqueGauge fixture, whose SetUp has already done both. The element and mouse tests walk a
// table in step with the host's view of the module, and two further tests cast element records to
// their fuller types to check the readout's and the lamps' own fields. List lengths are asserted
// before the lists are indexed, so a wrong length ends the test instead of reading past the end.
TEST(TorqueModule, LinkageImportTableAndHeader)
{
    GaugeSession session(built_file("qorvand.gau"));
    expect_linkage_and_imports(session);

    const GaugeHeader *h = session.gauge();
    EXPECT_EQ(h->version, 610u);
    EXPECT_STREQ(h->name, "QOR.vand");
    EXPECT_EQ(h->size_mm, 40u);
    EXPECT_NE(h->element_list[0], nullptr);
    // The list holds one root element and ends with a null pointer; the other three elements are
    // reached as its children.
    EXPECT_EQ(h->element_list[1], nullptr);
}

/* ---------------------------------------------------------------------
** Element tree
*/
struct ElementRow {
    int index;
    uint32_t kind;
    int32_t resource_id;
    int32_t x, y;
    // True expects one entry of key 1 and action 3 followed by a zero pair; false expects a null
    // pointer, not an empty list.
    bool has_failures;
    uint32_t image_flags;
    int children;
};

static const ElementRow torque_elements[] = {
    /* index             kind                  resource  x    y   failures flags children */
    {PANEL_BACKGROUND, ELEMENT_STATIC_IMAGE, 0x1000, 0,   0,  false, 0x1, 3},
    {TARGET_READOUT,   ELEMENT_STRING,       -1,     5,   5,  true,  0x6, 0},
    {ARM_LAMP,         ELEMENT_ICON,         0x2000, 66,  28, true,  0x7, 0},
    {ON_LAMP,          ELEMENT_ICON,         0x2000, 105, 28, true,  0x7, 0},
};

TEST_F(TorqueGauge, ElementTreeAsInstalled)
{
    // Must stop on a mismatch: element() dereferences the host's pointer unchecked, and an extra
    // element would otherwise have no row to check it.
    ASSERT_EQ(session->elements().elements().size(), std::size(torque_elements));
    for (const ElementRow &row : torque_elements) {
        SCOPED_TRACE("element " + std::to_string(row.index));
        const ElementHeader *e = element(row.index).record;
        EXPECT_EQ(e->element_kind, row.kind);
        EXPECT_EQ(e->resource_id, row.resource_id);
        EXPECT_EQ(e->position_x, row.x);
        EXPECT_EQ(e->position_y, row.y);
        EXPECT_EQ(e->offset_x, 0);
        EXPECT_EQ(e->offset_y, 0);
        EXPECT_EQ(e->gauge, session->gauge());
        EXPECT_EQ(e->image_flags, row.image_flags);
        // The OR is 0 only if every reserved field is 0.
        EXPECT_EQ(e->reserved_a[0] | e->reserved_a[1] | e->reserved_b | e->reserved_c[0] | e->reserved_c[1], 0u);
        int children = 0;
        // A leaf may have a null children pointer or an empty list; both count as 0.
        for (ElementHeader *const *c = e->children; c && *c; c++)
            children++;
        EXPECT_EQ(children, row.children);
        if (row.has_failures) {
            ASSERT_NE(e->failures, nullptr);
            EXPECT_EQ(e->failures[0].failure_key, 1u);
            EXPECT_EQ(e->failures[0].failure_action, 3u);
            EXPECT_EQ(e->failures[1].failure_key, 0u);
            EXPECT_EQ(e->failures[1].failure_action, 0u);
        } else {
            EXPECT_EQ(e->failures, nullptr);
        }
    }
    /* Children in the order readout, ARM lamp, ON lamp. */
    ElementHeader *const *children = element(PANEL_BACKGROUND).record->children;
    EXPECT_EQ(children[0], element(TARGET_READOUT).record);
    EXPECT_EQ(children[1], element(ARM_LAMP).record);
    EXPECT_EQ(children[2], element(ON_LAMP).record);
    EXPECT_EQ(children[3], nullptr);
}

TEST_F(TorqueGauge, TargetReadoutStringFields)
{
    // The cast holds only for a string element; ElementTreeAsInstalled checks that kind.
    const StringElement *s = (const StringElement *)element(TARGET_READOUT).record;
    EXPECT_EQ(s->sources[0].token, TORQUE_1);
    EXPECT_EQ(s->sources[1].token, 0u);
    EXPECT_EQ(s->sources[2].token, 0u);
    EXPECT_NE(s->callback, nullptr);
    EXPECT_EQ(s->text, element(TARGET_READOUT).text_buffer.data()) << "host buffer written at install";
    EXPECT_EQ(s->box_width, 45);
    EXPECT_EQ(s->box_height, 30);
    EXPECT_EQ(s->text_color, 0x00F0F0F0u);
    EXPECT_EQ(s->back_color, 0x00000000u);
    EXPECT_EQ(s->alt_color, 0x005C5C5Cu);
    char face[32] = "Courier New";
    // Compares all 32 bytes, the 11 characters and the 21 zeros after them; a string comparison
    // would stop at the first zero and miss stray bytes.
    EXPECT_EQ(std::memcmp(s->font_face, face, sizeof face), 0) << "zero-filled face name";
    EXPECT_EQ(s->font_weight, 400);
    EXPECT_EQ(s->font_charset, 1);
    EXPECT_EQ(s->format_flags, 0x25u);
    // Room for three characters, as in " 95" or "105", without the terminating zero.
    EXPECT_EQ(s->max_length, 3);
}

TEST_F(TorqueGauge, LampIconsAndTheirBitmaps)
{
    for (int index : {ARM_LAMP, ON_LAMP}) {
        SCOPED_TRACE("element " + std::to_string(index));
        const IconElement *icon = (const IconElement *)element(index).record;
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_NE(icon->callback, nullptr);
        EXPECT_EQ(icon->image_count, 2);
        const ElementState &state = element(index).state;
        ASSERT_EQ(state.images.size(), 2u);
        EXPECT_EQ(state.images[0]->width, 19);
        EXPECT_EQ(state.images[0]->height, 3);
        // Together with (18, 2) below, this samples opposite corners of the 19 by 3 bar.
        EXPECT_EQ(state.images[0]->at(0, 0), 0x080808u) << "0x2000: the dark bar";
        EXPECT_EQ(state.images[1]->at(18, 2), 0x40FF40u) << "0x2003: the green bar";
    }
    const ElementState &face = element(PANEL_BACKGROUND).state;
    ASSERT_EQ(face.images.size(), 1u);
    EXPECT_EQ(face.images[0]->width, 141);
    EXPECT_EQ(face.images[0]->height, 43);
}

/* ---------------------------------------------------------------------
** Mouse rectangles
*/
struct RectRow {
    uint32_t kind;
    int32_t x, y, w, h, cursor;
    uint32_t click_mask;
    bool handler;
};

// Order matters: the 1-based position here is the row number a click reports. Boxes run from x to
// x + w - 1, so the second row covers 28 to 49 and the third 5 to 26, leaving column 27 to
// neither.
static const RectRow torque_rects[] = {
    /* kind  x   y  w   h   cursor  mask         handler */
    {1, 0,  0, 0,  0,  -1, 0,           false},
    {2, 28, 5, 22, 30, 1,  0x20000000u, true },
    {2, 5,  5, 22, 30, 2,  0x20000000u, true },
    {2, 59, 8, 33, 27, 5,  0x20000000u, true },
    {2, 97, 8, 33, 27, 5,  0x20000000u, true },
    {3, 0,  0, 0,  0,  -1, 0,           false},
    {0, 0,  0, 0,  0,  -1, 0,           false},
};

TEST_F(TorqueGauge, MouseRectangleList)
{
    MouseRects &mouse = session->mouse();
    ASSERT_TRUE(mouse.registered());
    EXPECT_EQ(mouse.gauge(), session->gauge());
    // The count includes the closing row of kind 0.
    ASSERT_EQ(mouse.rows(), (int)std::size(torque_rects));
    for (size_t k = 0; k < std::size(torque_rects); k++) {
        SCOPED_TRACE("row " + std::to_string(k + 1));
        const RectRow &row = torque_rects[k];
        const MouseRect &r = mouse.list()[k];
        EXPECT_EQ(r.rect_kind, row.kind);
        EXPECT_EQ(r.box_x, row.x);
        EXPECT_EQ(r.box_y, row.y);
        EXPECT_EQ(r.box_w, row.w);
        EXPECT_EQ(r.box_h, row.h);
        EXPECT_EQ(r.cursor, row.cursor);
        EXPECT_EQ(r.click_mask, row.click_mask);
        // Only the handler's presence is compared, not which function it is.
        EXPECT_EQ(r.handler != nullptr, row.handler);
        EXPECT_EQ(r.reserved_a | r.reserved_b | r.reserved_c, 0u);
    }
}
