/* Unit tests of the records as linked: the gauge header, the element
** chain in order with every field the host reads, the readouts' text
** settings, the failure list, the module variables' order and the frame
** configuration.  The record tables are checked against tables written
** out again here, one row per element. */
#include "hsi_fixture.h"

#include <cstring>

namespace {

/* Every reserved word of a record is zero. */
template <size_t N>
bool all_zero(const uint32_t (&words)[N])
{
    for (uint32_t w : words)
        if (w != 0)
            return false;
    return true;
}

bool var_is(const ModuleVar &v, uint32_t token)
{
    return v.token == token && v.var_ptr == 0 && v.var_type == 0 && v.host_value[0] == 0 && v.host_value[1] == 0;
}

struct ChainRow {
    const char *name;
    const ElementHeader *element;
    uint32_t kind;
    int32_t resource, x, y, offset_x, offset_y;
    uint32_t flags;
};

const ChainRow chain[] = {
    /* element                                                kind                  resource   x    y  off_x off_y flags */
    {"hsi_background", &hsi_background.header, ELEMENT_STATIC_IMAGE, 0x1000, 0, 0, 0, 0, 0x11},
    {"compass_rose", &compass_rose.header, ELEMENT_SPRITE, 0x1100, 44, 53, 118, 127, 0x87},
    {"rose_overlay", &rose_overlay.header, ELEMENT_STATIC_IMAGE, 0x1200, 13, 15, 0, 0, 0x07},
    {"heading_readout", &heading_readout.header, ELEMENT_STRING, -1, 103, 22, 0, 0, 0x06},
    {"wind_readout", &wind_readout.header, ELEMENT_STRING, -1, 15, 201, 0, 0, 0x06},
    {"waypoint_readout", &waypoint_readout.header, ELEMENT_STRING, -1, 20, 46, 0, 0, 0x06},
    {"distance_readout", &distance_readout.header, ELEMENT_STRING, -1, 20, 33, 0, 0, 0x06},
    {"source_readout", &source_readout.header, ELEMENT_STRING, -1, 20, 20, 0, 0, 0x06},
    {"speed_readout", &speed_readout.header, ELEMENT_STRING, -1, 155, 33, 0, 0, 0x06},
    {"course_readout", &course_readout.header, ELEMENT_STRING, -1, 154, 201, 0, 0, 0x06},
    {"heading_bug", &heading_bug.header, ELEMENT_NEEDLE, 0x1400, 118, 126, 7, -74, 0x87},
    {"bearing_pointer", &bearing_pointer.header, ELEMENT_NEEDLE, 0x1300, 118, 126, 6, 73, 0x87},
    {"course_pointer", &course_pointer.header, ELEMENT_NEEDLE, 0x1500, 118, 126, 37, 66, 0x87},
    {"to_pointer", &to_pointer.header, ELEMENT_NEEDLE, 0x1600, 118, 126, 8, -15, 0x87},
    {"from_pointer", &from_pointer.header, ELEMENT_NEEDLE, 0x1600, 118, 126, 8, -15, 0x87},
    {"course_deviation_bar", &course_deviation_bar.header, ELEMENT_SPRITE, 0x1800, 44, 52, 118, 126, 0x87},
    {"localizer_deviation_bar", &localizer_deviation_bar.header, ELEMENT_SPRITE, 0x1900, 44, 52, 118, 126, 0x87},
    {"glideslope_scale", &glideslope_scale.header, ELEMENT_STATIC_IMAGE, 0x2100, 205, 83, 0, 0, 0x06},
    {"glideslope_pointer", &glideslope_pointer.header, ELEMENT_SLIDER, 0x2000, 196, 118, 0, 0, 0x07},
    {"wind_arrow", &wind_arrow.header, ELEMENT_NEEDLE, 0x2200, 33, 178, 2, 15, 0x87},
};

TEST(HsiRecords, GaugeHeader)
{
    EXPECT_EQ(gauge_header.version, 610u);
    EXPECT_STREQ(gauge_header.name, "velkaro");
    EXPECT_EQ(gauge_header.size_mm, 100u);
    ASSERT_NE(gauge_header.element_list, nullptr);
    EXPECT_EQ(gauge_header.element_list[0], &hsi_background.header);
    EXPECT_EQ(gauge_header.element_list[1], nullptr);
    EXPECT_EQ(gauge_header.reserved_a, 0u);
    EXPECT_TRUE(all_zero(gauge_header.reserved_b));
    EXPECT_EQ(Linkage.gauge_headers[0], &gauge_header);
}

/* Walking the children from the root meets the rows in order, each the
** only child of the one before, and the last has no children list. */
TEST(HsiRecords, ChainOrderAndHeaders)
{
    const ElementHeader *e = gauge_header.element_list[0];
    for (const ChainRow &row : chain) {
        ASSERT_EQ(e, row.element) << "chain out of order at " << row.name;
        EXPECT_EQ(e->element_kind, row.kind) << row.name;
        EXPECT_EQ(e->resource_id, row.resource) << row.name;
        EXPECT_EQ(e->position_x, row.x) << row.name;
        EXPECT_EQ(e->position_y, row.y) << row.name;
        EXPECT_EQ(e->offset_x, row.offset_x) << row.name;
        EXPECT_EQ(e->offset_y, row.offset_y) << row.name;
        EXPECT_EQ(e->image_flags, row.flags) << row.name;
        EXPECT_EQ(e->gauge, &gauge_header) << row.name;
        EXPECT_TRUE(all_zero(e->reserved_a) && e->reserved_b == 0 && all_zero(e->reserved_c)) << row.name;
        if (e == &hsi_background.header) {
            EXPECT_EQ(e->failures, nullptr);
        } else {
            EXPECT_EQ(e->failures, hsi_failures) << row.name;
        }
        if (row.element == &wind_arrow.header) {
            EXPECT_EQ(e->children, nullptr);
            e = nullptr;
        } else {
            ASSERT_NE(e->children, nullptr) << row.name;
            EXPECT_EQ(e->children[1], nullptr) << row.name << " has more than one child";
            e = e->children[0];
        }
    }
    EXPECT_EQ(e, nullptr);
}

TEST(HsiRecords, FailureListIsOnePairThenTheEnd)
{
    EXPECT_EQ(hsi_failures[0].failure_key, 1u);
    EXPECT_EQ(hsi_failures[0].failure_action, 3u);
    EXPECT_EQ(hsi_failures[1].failure_key, 0u);
    EXPECT_EQ(hsi_failures[1].failure_action, 0u);
}

TEST(HsiRecords, StaticImagesLeaveTheImageToTheHost)
{
    for (const StaticImageElement *s : {&hsi_background, &rose_overlay, &glideslope_scale}) {
        EXPECT_EQ(s->image, nullptr);
        EXPECT_TRUE(all_zero(s->reserved_a));
    }
}

TEST(HsiRecords, Needles)
{
    struct Row {
        const NeedleElement *needle;
        uint32_t token;
        ValueCallback callback;
    } rows[] = {
        /* needle             source token           callback */
        {&heading_bug, 0x6B, heading_bug_angle},
        {&bearing_pointer, 0, bearing_angle},
        {&course_pointer, 0x2D, course_angle},
        {&to_pointer, 0x2D, to_angle},
        {&from_pointer, 0x2D, from_angle},
        {&wind_arrow, 0x158, wind_angle},
    };
    for (const Row &r : rows) {
        EXPECT_TRUE(var_is(r.needle->source, r.token)) << r.needle->header.resource_id;
        EXPECT_EQ(r.needle->source.value.words[0] | r.needle->source.value.words[1], 0u);
        EXPECT_EQ(r.needle->callback, r.callback) << r.needle->header.resource_id;
        EXPECT_EQ(r.needle->needle_param, r.needle->header.offset_x);
        EXPECT_TRUE(all_zero(r.needle->reserved_a) && all_zero(r.needle->reserved_b));
    }
}

TEST(HsiRecords, Sprites)
{
    struct Axis {
        uint32_t token;
        double scale;
        ValueCallback callback;
    };
    struct Row {
        const SpriteElement *sprite;
        Axis x, y, rot;
        float texture_scale;
    } rows[] = {
        /* sprite                   x axis                              y axis       rotation                       texture */
        {&compass_rose, {0, 0.0, nullptr}, {0, 0.0, nullptr}, {0x51, 1.0, nullptr}, 2.0f},
        {&course_deviation_bar, {0x28, -0.25, course_deviation}, {0, 0.0, nullptr}, {0x2D, -1.0, course_angle}, 1.0f},
        {&localizer_deviation_bar, {0x28, -0.25, nullptr}, {0, 0.0, nullptr}, {0x2D, -1.0, course_angle}, 1.0f},
    };
    for (const Row &r : rows) {
        const SpriteAxis *axes[] = {&r.sprite->x, &r.sprite->y, &r.sprite->rot};
        const Axis *want[] = {&r.x, &r.y, &r.rot};
        for (int i = 0; i < 3; i++) {
            EXPECT_TRUE(var_is(axes[i]->source, want[i]->token)) << r.sprite->header.resource_id << " axis " << i;
            EXPECT_EQ(axes[i]->scale, want[i]->scale) << r.sprite->header.resource_id << " axis " << i;
            EXPECT_EQ(axes[i]->callback, want[i]->callback) << r.sprite->header.resource_id << " axis " << i;
        }
        EXPECT_EQ(r.sprite->texture_scale_x, r.texture_scale);
        EXPECT_EQ(r.sprite->texture_scale_y, r.texture_scale);
        uint32_t float_bits;
        std::memcpy(&float_bits, &r.sprite->texture_scale_x, 4);
        EXPECT_EQ(float_bits, r.texture_scale == 2.0f ? 0x40000000u : 0x3F800000u) << "a float, not an integer";
        EXPECT_EQ(r.sprite->sprite_word_a, 19u);
        EXPECT_EQ(r.sprite->sprite_word_b, 28u);
        EXPECT_TRUE(all_zero(r.sprite->reserved_a));
    }
}

TEST(HsiRecords, GlideslopeSliderMovesAlongYOnly)
{
    EXPECT_TRUE(all_zero(glideslope_pointer.x_axis));
    EXPECT_TRUE(var_is(glideslope_pointer.source_y, 0x29));
    EXPECT_EQ(glideslope_pointer.callback_y, nullptr);
    EXPECT_EQ(glideslope_pointer.scale_y, 0.4);
    EXPECT_TRUE(all_zero(glideslope_pointer.reserved_a));
}

TEST(HsiRecords, Readouts)
{
    struct Row {
        const StringElement *readout;
        int32_t width, height, max_length, weight;
        uint32_t source[3];
        StringCallback callback;
    } rows[] = {
        /* readout            w   h  len weight  sources[0..2]          callback */
        {&heading_readout, 34, 13, 3, 200, {0x51, 0, 0}, heading_text_callback},
        {&wind_readout, 54, 12, 6, 300, {0x01, 0x158, 0x157}, wind_text_callback},
        {&waypoint_readout, 55, 12, 5, 300, {0x01, 0x2F, 0x347}, waypoint_text_callback},
        {&distance_readout, 65, 12, 7, 300, {0x01, 0x1F, 0x343}, distance_text_callback},
        {&source_readout, 42, 12, 4, 300, {0, 0, 0}, source_text_callback},
        {&speed_readout, 59, 12, 7, 300, {0x01, 0x340, 0x20}, speed_text_callback},
        {&course_readout, 65, 12, 7, 300, {0x01, 0x340, 0x2D}, course_text_callback},
    };
    char face[32] = "Glass Gauge"; /* filled up with zero bytes */
    for (const Row &r : rows) {
        const StringElement &s = *r.readout;
        for (int i = 0; i < 3; i++)
            EXPECT_TRUE(var_is(s.sources[i], r.source[i])) << s.header.position_x << " source " << i;
        EXPECT_EQ(s.callback, r.callback);
        EXPECT_EQ(s.text, nullptr);
        EXPECT_EQ(s.box_width, r.width);
        EXPECT_EQ(s.box_height, r.height);
        EXPECT_EQ(s.max_length, r.max_length);
        EXPECT_EQ(s.font_weight, r.weight);
        EXPECT_EQ(s.text_color, 0xF7F7F7u);
        EXPECT_EQ(s.back_color, 0x101010u);
        EXPECT_EQ(s.alt_color, 0xF7F7F7u);
        EXPECT_EQ(std::memcmp(s.font_face, face, sizeof face), 0);
        EXPECT_EQ(s.font_charset, 1);
        EXPECT_EQ(s.format_flags, 0x25u);
        EXPECT_TRUE(all_zero(s.reserved_a) && s.reserved_b == 0 && all_zero(s.reserved_c) && all_zero(s.reserved_d) &&
                    all_zero(s.reserved_e));
    }
}

TEST(HsiRecords, ModuleVariablesInBindingOrder)
{
    struct Row {
        const ModuleVar *var;
        uint32_t token;
    } rows[] = {
        /* record                  token */
        {&relative_bearing_var, 0x27},
        {&gps_drives_nav_var, 0x350},
        {&bearing_source_valid_var, 0x14},
        {&gps_desired_track_var, 0x346},
        {&gps_bearing_var, 0x344},
        {&heading_var, 0x51},
        {&to_from_var, 0x2B},
        {&nav_signal_var, 0x31},
        {&gps_cross_track_var, 0x345},
        {&nav_is_localizer_var, 0x35A},
        {&display_power_var, 0x2F3},
        {&glideslope_valid_var, 0x2C},
    };
    ModuleVar *const *list = gauge_frame_config.module_vars;
    ASSERT_NE(list, nullptr);
    for (size_t i = 0; i < std::size(rows); i++) {
        EXPECT_EQ(list[i], rows[i].var) << "position " << i;
        EXPECT_TRUE(var_is(*rows[i].var, rows[i].token)) << "position " << i;
    }
    EXPECT_EQ(list[std::size(rows)], nullptr);
}

TEST(HsiRecords, FrameRefreshesAfterTheElementsAndEndsWithVisibility)
{
    EXPECT_EQ(gauge_frame_config.mouse_rects, nullptr);
    EXPECT_EQ(gauge_frame_config.refresh_order, REFRESH_AFTER_ELEMENTS);
    EXPECT_EQ(gauge_frame_config.after_install, nullptr);
    EXPECT_EQ(gauge_frame_config.after_update, update_visibility);
}

} // namespace
