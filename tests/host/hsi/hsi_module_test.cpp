/* hsi_module_test.cpp: the HSI gauge's records and bitmaps as the host
** reads them from the loaded velkaro.gau (its exports and imports are
** the module form test's, tests/host/module_form). */
#include "hsi_gauge_fixture.h"
#include "module_records.h"

#include <cstring>
#include <vector>

#include <windows.h>

namespace {

// Uses a bare session rather than the fixture, so the header is read as loaded, before install or
// initialize has run.
TEST(HsiModule, LinkageImportTableAndHeader)
{
    GaugeSession session(built_file("velkaro.gau"));
    expect_linkage_and_imports(session);

    // Views the header as 32-bit words, which works only where pointers are 32 bits wide too, as
    // in the loaded module.
    const uint32_t *h = (const uint32_t *)session.gauge();
    EXPECT_EQ(h[0], 610u);
    EXPECT_STREQ(session.gauge()->name, "velkaro");
    // The list ends after its first entry: the gauge hands the host a single root, and the other
    // elements hang below it.
    EXPECT_EQ(session.gauge()->element_list[1], nullptr);
    // Seven slots, matching the seven routines a session can call: query, install, initialize,
    // update, generate, draw and kill.
    for (int slot = 3; slot <= 9; slot++)
        EXPECT_NE(h[slot], 0u) << "routine slot " << slot;
    EXPECT_EQ(h[10], 0u);
    EXPECT_EQ(h[11], 100u) << "size_mm";
    for (int w = 12; w < 22; w++)
        EXPECT_EQ(h[w], 0u) << "reserved word " << w;
}

/* The host walks the tree from the root: twenty elements, each the only
** child of the one before, in the order of the table. */
TEST_F(HsiGauge, ElementChainAsInstalled)
{
    const auto &elements = session->elements().elements();
    // Fatal, because the loop below indexes the host's list by the table's row number.
    ASSERT_EQ(elements.size(), std::size(hsi_element_rows));
    for (size_t k = 0; k < std::size(hsi_element_rows); k++) {
        const HsiElementRow &row = hsi_element_rows[k];
        SCOPED_TRACE(row.name);
        const HostElement &e = *elements[k];
        const ElementHeader *r = e.record;
        EXPECT_EQ(e.name, row.name);
        // The root has no parent; each later element must name the record just before it.
        EXPECT_EQ(e.parent, k ? elements[k - 1]->record : nullptr);
        EXPECT_EQ(r->element_kind, row.kind);
        EXPECT_EQ(r->resource_id, row.resource_id);
        EXPECT_EQ(r->position_x, row.x);
        EXPECT_EQ(r->position_y, row.y);
        EXPECT_EQ(r->offset_x, row.offset_x);
        EXPECT_EQ(r->offset_y, row.offset_y);
        EXPECT_EQ(r->gauge, session->gauge());
        EXPECT_EQ(r->image_flags, row.image_flags) << "before the first update";
        // A child list holds one record and a null terminator. The last element has no list at
        // all, rather than an empty one.
        if (k + 1 < elements.size()) {
            ASSERT_NE(r->children, nullptr);
            EXPECT_EQ(r->children[0], elements[k + 1]->record);
            EXPECT_EQ(r->children[1], nullptr);
        } else {
            EXPECT_EQ(r->children, nullptr);
        }
        if (k == 0) {
            // Only the root goes without a failure list. The others carry one entry, key 1 with
            // action 3, closed by an entry of zeros; the OR further down is zero only if both of
            // its fields are.
            EXPECT_EQ(r->failures, nullptr);
        } else {
            ASSERT_NE(r->failures, nullptr);
            EXPECT_EQ(r->failures[0].failure_key, 1u);
            EXPECT_EQ(r->failures[0].failure_action, 3u);
            EXPECT_EQ(r->failures[1].failure_key | r->failures[1].failure_action, 0u);
        }
        // The element kind decides which larger record the header belongs to, so each cast below
        // is made only after its kind has been checked.
        if (row.kind == ELEMENT_NEEDLE) {
            EXPECT_EQ(((const NeedleElement *)r)->needle_param, row.offset_x);
        }
        if (row.kind == ELEMENT_SPRITE) {
            const SpriteElement *s = (const SpriteElement *)r;
            EXPECT_EQ(s->sprite_word_a, 19u);
            EXPECT_EQ(s->sprite_word_b, 28u);
        }
        if (row.kind == ELEMENT_STRING) {
            EXPECT_EQ(((const StringElement *)r)->text, e.text_buffer.data()) << "host buffer written at install";
        }
    }
}

TEST_F(HsiGauge, SourcesScalesAndTextSettings)
{
    const SpriteElement *rose = (const SpriteElement *)el("compass_rose").record;
    // With no callback and scale 1, the rose turns by the heading itself, which is why the display
    // test reads back 350 unchanged.
    EXPECT_EQ(rose->rot.source.token, tok::heading);
    EXPECT_EQ(rose->rot.scale, 1.0);
    EXPECT_EQ(rose->rot.callback, nullptr);
    // The OR is zero only if both tokens are, so the rose has a source for its rotation but none
    // for sideways or vertical movement.
    EXPECT_EQ(rose->x.source.token | rose->y.source.token, 0u);
    // The 299-pixel rose is seen through a 150-pixel window, hence a factor of about two; the
    // deviation bars are as large as their window and use 1.
    EXPECT_EQ(rose->texture_scale_x, 2.0f);
    EXPECT_EQ(rose->texture_scale_y, 2.0f);
    for (const char *bar : {"course_deviation_bar", "localizer_deviation_bar"}) {
        const SpriteElement *s = (const SpriteElement *)el(bar).record;
        EXPECT_EQ(s->x.source.token, tok::nav_deviation) << bar;
        // A deviation of 40 gives 40 * -0.25 = -10 along x, so the bar moves against the sign of
        // the variable.
        EXPECT_EQ(s->x.scale, -0.25) << bar;
        EXPECT_EQ(s->rot.source.token, tok::selected_course) << bar;
        EXPECT_EQ(s->rot.scale, -1.0) << bar;
        EXPECT_EQ(s->texture_scale_x, 1.0f) << bar;
    }
    // Both bars share source and scale, but only this one has an x callback. That lets it switch
    // to GPS cross-track, while the localizer bar keeps following nav_deviation.
    EXPECT_NE(((const SpriteElement *)el("course_deviation_bar").record)->x.callback, nullptr);
    EXPECT_EQ(((const SpriteElement *)el("localizer_deviation_bar").record)->x.callback, nullptr);
    const SliderElement *gs = (const SliderElement *)el("glideslope_pointer").record;
    EXPECT_EQ(gs->source_y.token, tok::glideslope_deviation);
    // A deviation of -91.25 gives -91.25 * 0.4 = -36.5 along y.
    EXPECT_EQ(gs->scale_y, 0.4);
    EXPECT_EQ(gs->callback_y, nullptr);

    // The initializer fills the rest of the array with zeros, and the memcmp below covers all 32
    // bytes, so the record's padding after the name must be zero as well.
    char face[32] = "Glass Gauge";
    for (const char *name : {"heading_readout", "wind_readout", "waypoint_readout", "distance_readout",
                             "source_readout", "speed_readout", "course_readout"}) {
        const StringElement *s = (const StringElement *)el(name).record;
        EXPECT_EQ(std::memcmp(s->font_face, face, sizeof face), 0) << name;
        EXPECT_EQ(s->text_color, 0xF7F7F7u) << name;
        // The same colour as the display face in the rose_overlay bitmap, so the text boxes do not
        // stand out from it.
        EXPECT_EQ(s->back_color, 0x101010u) << name;
        EXPECT_EQ(s->alt_color, 0xF7F7F7u) << name;
        EXPECT_EQ(s->font_charset, 1) << name;
        EXPECT_EQ(s->format_flags, 0x25u) << name;
    }
    EXPECT_EQ(((const StringElement *)el("speed_readout").record)->sources[2].token, 0x20u) << "dme_ground_speed";
}

/* The bitmaps as the host loaded them for each element, sprite windows
** included, with the pixels the records' pivots and offsets rely on. */
TEST_F(HsiGauge, BitmapsAsLoaded)
{
    // Window sizes of 0 mark elements that load one image and no window. The seven text readouts
    // are absent because they have no bitmap, leaving thirteen of the twenty elements.
    struct Row {
        const char *name;
        int width, height, window_width, window_height;
    } rows[] = {
        /* element                   width height  window */
        {"hsi_background",          238, 239, 0,   0  },
        {"compass_rose",            299, 299, 150, 150},
        {"rose_overlay",            212, 224, 0,   0  },
        {"heading_bug",             15,  8,   0,   0  },
        {"bearing_pointer",         13,  146, 0,   0  },
        {"course_pointer",          75,  132, 0,   0  },
        {"to_pointer",              17,  9,   0,   0  },
        {"from_pointer",            17,  9,   0,   0  },
        {"course_deviation_bar",    150, 150, 150, 150},
        {"localizer_deviation_bar", 150, 150, 150, 150},
        {"glideslope_scale",        17,  82,  0,   0  },
        {"glideslope_pointer",      16,  13,  0,   0  },
        {"wind_arrow",              5,   28,  0,   0  },
    };
    for (const Row &r : rows) {
        const ElementState &s = el(r.name).state;
        // Sprites load the picture first and the window second. The check is fatal because
        // images[1] is read below.
        ASSERT_EQ(s.images.size(), r.window_width ? 2u : 1u) << r.name;
        EXPECT_EQ(s.images[0]->width, r.width) << r.name;
        EXPECT_EQ(s.images[0]->height, r.height) << r.name;
        if (r.window_width) {
            // The disc is 0x010101, almost black but not 0, so that it can be told from the
            // corners. It is centred at (75, 75) and reaches column 0.
            const HostBitmap &window = *s.images[1];
            EXPECT_EQ(window.width, r.window_width) << r.name;
            EXPECT_EQ(window.height, r.window_height) << r.name;
            EXPECT_EQ(window.at(75, 75), 0x010101u) << r.name << ": window disc";
            EXPECT_EQ(window.at(0, 0), 0u) << r.name << ": black corner";
            EXPECT_EQ(window.at(0, 75), 0x010101u) << r.name << ": disc touches the side";
        }
    }
    // In this 75 by 132 bitmap the pivot is at (37, 66). The dots lie 18 and 34 pixels to either
    // side: 37 - 34 = 3, 37 - 18 = 19, 37 + 18 = 55 and 37 + 34 = 71.
    const HostBitmap &course = *el("course_pointer").state.images[0];
    for (int x : {3, 19, 55, 71})
        EXPECT_NE(course.at(x, 66), 0u) << "deviation dot at " << x;
    EXPECT_EQ(course.at(37, 66), 0u) << "empty middle at the pivot";
    // Opposite corners of the bar, then the empty columns beside it: columns 71 to 79 are nine
    // pixels centred on 75, the middle of the window. Redrawing it off centre would make the bar
    // swing as it turns.
    const HostBitmap &bar = *el("course_deviation_bar").state.images[0];
    EXPECT_NE(bar.at(71, 41), 0u);
    EXPECT_NE(bar.at(79, 107), 0u);
    EXPECT_EQ(bar.at(70, 74), 0u);
    EXPECT_EQ(bar.at(80, 74), 0u);
    const HostBitmap &loc = *el("localizer_deviation_bar").state.images[0];
    // Corners again: columns 70 to 78 centre on 74 and rows 42 to 108 on 75.
    EXPECT_EQ(loc.at(70, 42), 0xFF00FFu);
    EXPECT_EQ(loc.at(78, 108), 0xFF00FFu);
    const HostBitmap &overlay = *el("rose_overlay").state.images[0];
    // Neighbouring pixels fix the edge exactly: column 30 still belongs to the face and column 31
    // is already open.
    EXPECT_EQ(overlay.at(31, 109), 0u) << "window's left edge";
    EXPECT_EQ(overlay.at(30, 109), 0x101010u);
    EXPECT_EQ(overlay.at(200, 200), 0x101010u) << "display face";
    // Column 6 is the middle of the 13-pixel width, as column 7 is for the 15-pixel heading bug
    // below.
    EXPECT_EQ(el("bearing_pointer").state.images[0]->at(6, 0), 0x00FFFFu) << "cyan tip above the pivot";
    EXPECT_EQ(el("heading_bug").state.images[0]->at(7, 0), 0xFF00FFu);
    EXPECT_EQ(el("glideslope_pointer").state.images[0]->at(15, 6), 0xFF00FFu) << "tip on the centre row";
    EXPECT_EQ(el("glideslope_scale").state.images[0]->at(0, 0), 0x101010u);
    // Row 27 is the last of 28, so the unturned arrow points down.
    EXPECT_NE(el("wind_arrow").state.images[0]->at(2, 27), 0u) << "head at the bottom";
    EXPECT_EQ(el("hsi_background").state.images[0]->at(0, 0), 0u);
    // The exact centre of the 299-pixel rose, (299 - 1) / 2 = 149.
    EXPECT_EQ(el("compass_rose").state.images[0]->at(149, 149), 0x101010u);
}

} // namespace
