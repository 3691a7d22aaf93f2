/* Unit tests of the records as linked: the gauge header, the element
** chain in order with every field the host reads, the readouts' text
** settings, the failure list, the module variables' order and the frame
** configuration.  The record tables are checked against tables written
** out again here, one row per element. */
#include "hsi_fixture.h"
#include "hsi_gauge.h"

#include <cstring>

namespace {

/* Every reserved word of a record is zero. */
template <size_t N> bool all_zero(const uint32_t (&words)[N])
{
    // The parameter is a reference to an array, so N comes from the field's declared size and a
    // longer reserved field is checked in full without a change here. A plain pointer would not
    // compile.
    for (uint32_t w : words)
        if (w != 0)
            return false;
    return true;
}

bool var_is(const ModuleVar &v, uint32_t token)
{
    // Checks a variable record as linked: the token is set and the words around it are still zero.
    // Token 0 stands for a slot with no source, so the same check covers unused slots. The value
    // itself is not compared here.
    return v.token == token && v.var_ptr == 0 && v.var_type == 0 && v.host_value[0] == 0 && v.host_value[1] == 0;
}

/* The linked elements in the order of hsi_element_rows. */
const ElementHeader *const chain[] = {
    &hsi_background.header,
    &compass_rose.header,
    &rose_overlay.header,
    &heading_readout.header,
    &wind_readout.header,
    &waypoint_readout.header,
    &distance_readout.header,
    &source_readout.header,
    &speed_readout.header,
    &course_readout.header,
    &heading_bug.header,
    &bearing_pointer.header,
    &course_pointer.header,
    &to_pointer.header,
    &from_pointer.header,
    &course_deviation_bar.header,
    &localizer_deviation_bar.header,
    &glideslope_scale.header,
    &glideslope_pointer.header,
    &wind_arrow.header,
};
// The walk below uses one index for both arrays, so a row added to only one of them has to stop
// the build.
static_assert(std::size(chain) == std::size(hsi_element_rows));

TEST(HsiRecords, GaugeHeader)
{
    EXPECT_EQ(gauge_header.version, 610u);
    EXPECT_STREQ(gauge_header.name, "velkaro");
    EXPECT_EQ(gauge_header.size_mm, 100u);
    // An ASSERT, because the next lines index the list and a null pointer would crash the whole
    // test program.
    ASSERT_NE(gauge_header.element_list, nullptr);
    EXPECT_EQ(gauge_header.element_list[0], &hsi_background.header);
    // The list ends with a null pointer, so this shows that there is exactly one root element.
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
    for (size_t k = 0; k < std::size(chain); k++) {
        const HsiElementRow &row = hsi_element_rows[k];
        // Stops the test at the first mismatch, since everything after it reads through e. The
        // entries of chain are addresses of objects, so equality also proves that e is not null.
        ASSERT_EQ(e, chain[k]) << "chain out of order at " << row.name;
        EXPECT_EQ(e->element_kind, row.kind) << row.name;
        EXPECT_EQ(e->resource_id, row.resource_id) << row.name;
        EXPECT_EQ(e->position_x, row.x) << row.name;
        EXPECT_EQ(e->position_y, row.y) << row.name;
        EXPECT_EQ(e->offset_x, row.offset_x) << row.name;
        EXPECT_EQ(e->offset_y, row.offset_y) << row.name;
        // Compares the whole flag word, hidden bit included. This test has no fixture to reset the
        // records, so a test in the same process that ran the visibility step and left a bit
        // changed would make it fail.
        EXPECT_EQ(e->image_flags, row.image_flags) << row.name;
        EXPECT_EQ(e->gauge, &gauge_header) << row.name;
        EXPECT_TRUE(all_zero(e->reserved_a) && e->reserved_b == 0 && all_zero(e->reserved_c)) << row.name;
        // The background is the one element without a failure list; the others all share
        // hsi_failures.
        if (e == &hsi_background.header) {
            EXPECT_EQ(e->failures, nullptr);
        } else {
            EXPECT_EQ(e->failures, hsi_failures) << row.name;
        }
        // The last element has a null children pointer, not an empty list, so code walking the
        // chain must test the pointer before indexing it. Setting e to null here lets the check
        // after the loop confirm that the walk ended at the wind arrow.
        if (e == &wind_arrow.header) {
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
    // A pair of zeros ends the list, so a new pair has to go before it.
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
    // The course, to and from pointers share one source and differ only in their callback. The
    // bearing pointer has token 0, so its angle cannot come from a bound source and is left to its
    // callback.
    struct Row {
        const NeedleElement *needle;
        uint32_t token;
        ValueCallback callback;
    } rows[] = {
        /* needle             source token           callback */
        {&heading_bug,     tok::selected_heading, heading_bug_angle},
        {&bearing_pointer, 0,                     bearing_angle    },
        {&course_pointer,  tok::selected_course,  course_angle     },
        {&to_pointer,      tok::selected_course,  to_angle         },
        {&from_pointer,    tok::selected_course,  from_angle       },
        {&wind_arrow,      tok::wind_direction,   wind_angle       },
    };
    for (const Row &r : rows) {
        EXPECT_TRUE(var_is(r.needle->source, r.token)) << r.needle->header.resource_id;
        // Combining the words checks all 64 bits. Comparing the value as a double would let -0.0
        // pass, whose high word is 0x80000000.
        EXPECT_EQ(r.needle->source.value.words[0] | r.needle->source.value.words[1], 0u);
        EXPECT_EQ(r.needle->callback, r.callback) << r.needle->header.resource_id;
        // The parameter repeats the header's offset_x, so the two have to be changed together.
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
    // An axis with token 0, scale 0.0 and no callback is unused. The two deviation bars have the
    // same sources and scales; only the course bar has a callback on x.
    struct Row {
        const SpriteElement *sprite;
        Axis x, y, rot;
        float texture_scale;
    } rows[] = {
        /* sprite                   x axis                              y axis       rotation                       texture */
        {&compass_rose,            {0, 0.0, nullptr},   {0, 0.0, nullptr}, {tok::heading, 1.0, nullptr}, 2.0f},
        {&course_deviation_bar,
         {tok::nav_deviation, -0.25, course_deviation},
         {0, 0.0, nullptr},
         {tok::selected_course, -1.0, course_angle},
         1.0f                                                                                                },
        {&localizer_deviation_bar,
         {tok::nav_deviation, -0.25, nullptr},
         {0, 0.0, nullptr},
         {tok::selected_course, -1.0, course_angle},
         1.0f                                                                                                },
    };
    for (const Row &r : rows) {
        const SpriteAxis *axes[] = {&r.sprite->x, &r.sprite->y, &r.sprite->rot};
        const Axis *want[] = {&r.x, &r.y, &r.rot};
        for (int i = 0; i < 3; i++) {
            EXPECT_TRUE(var_is(axes[i]->source, want[i]->token)) << r.sprite->header.resource_id << " axis " << i;
            // Exact comparison is sound because 0, 1, -1 and -0.25 have exact binary forms.
            EXPECT_EQ(axes[i]->scale, want[i]->scale) << r.sprite->header.resource_id << " axis " << i;
            EXPECT_EQ(axes[i]->callback, want[i]->callback) << r.sprite->header.resource_id << " axis " << i;
        }
        EXPECT_EQ(r.sprite->texture_scale_x, r.texture_scale);
        EXPECT_EQ(r.sprite->texture_scale_y, r.texture_scale);
        // The comparisons above would also pass if the field were an integer holding 2, because 2
        // == 2.0f. The raw bits tell them apart: the float 2.0 is 0x40000000 and the integer is
        // 0x00000002. The copy through memcpy reads them without breaking the aliasing rules.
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
    EXPECT_TRUE(var_is(glideslope_pointer.source_y, tok::glideslope_deviation));
    EXPECT_EQ(glideslope_pointer.callback_y, nullptr);
    // The record must hold the double nearest to 0.4. A float widened to double would be about
    // 0.400000006 and fail.
    EXPECT_EQ(glideslope_pointer.scale_y, 0.4);
    EXPECT_TRUE(all_zero(glideslope_pointer.reserved_a));
}

TEST(HsiRecords, Readouts)
{
    // The order of the sources is a contract with the callbacks, which find their inputs by slot
    // number. The length is the cut applied to the text: 3 fits "000", 6 fits "000/00" and 4 fits
    // "VOR1".
    struct Row {
        const StringElement *readout;
        int32_t width, height, max_length, weight;
        uint32_t source[3];
        StringCallback callback;
    } rows[] = {
  // clang-format off
        /* readout          w   h  len weight  sources[0..2]                                                    callback */
        {&heading_readout,  34, 13, 3, 200, {tok::heading, 0, 0},                                               heading_text_callback},
        {&wind_readout,     54, 12, 6, 300, {tok::readout_trigger, tok::wind_direction, tok::wind_speed},       wind_text_callback},
        {&waypoint_readout, 55, 12, 5, 300, {tok::readout_trigger, tok::nav_ident, tok::gps_waypoint_ident},    waypoint_text_callback},
        {&distance_readout, 65, 12, 7, 300, {tok::readout_trigger, tok::dme_distance, tok::gps_distance},       distance_text_callback},
        {&source_readout,   42, 12, 4, 300, {0, 0, 0},                                                          source_text_callback},
        {&speed_readout,    59, 12, 7, 300, {tok::readout_trigger, tok::gps_ground_speed, tok::dme_ground_speed}, speed_text_callback},
        {&course_readout,   65, 12, 7, 300, {tok::readout_trigger, tok::gps_ground_speed, tok::selected_course}, course_text_callback},
  // clang-format on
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
        // Compares all 32 bytes, so stray characters after the terminating zero would be found
        // too. A string comparison would stop at the terminator.
        EXPECT_EQ(std::memcmp(s.font_face, face, sizeof face), 0);
        EXPECT_EQ(s.font_charset, 1);
        EXPECT_EQ(s.format_flags, 0x25u);
        EXPECT_TRUE(all_zero(s.reserved_a) && s.reserved_b == 0 && all_zero(s.reserved_c) && all_zero(s.reserved_d) &&
                    all_zero(s.reserved_e));
    }
}

TEST(HsiRecords, ModuleVariablesInBindingOrder)
{
    /* The records bound to module_var_tokens, position by position. */
    const ModuleVar *const vars[] = {
        &relative_bearing_var,  &gps_drives_nav_var, &bearing_source_valid_var,
        &gps_desired_track_var, &gps_bearing_var,    &heading_var,
        &to_from_var,           &nav_signal_var,     &gps_cross_track_var,
        &nav_is_localizer_var,  &display_power_var,  &glideslope_valid_var,
    };
    // The loop below indexes both arrays with i, so their lengths must agree.
    static_assert(std::size(vars) == std::size(module_var_tokens));
    ModuleVar *const *list = gauge_frame_config.module_vars;
    ASSERT_NE(list, nullptr);
    // The two checks pin both sides of the pairing: the list holds the expected record at each
    // position, and that record carries the token of the same position. Swapping two entries in
    // only one of the tables therefore fails.
    for (size_t i = 0; i < std::size(vars); i++) {
        EXPECT_EQ(list[i], vars[i]) << "position " << i;
        EXPECT_TRUE(var_is(*vars[i], module_var_tokens[i])) << "position " << i;
    }
    // The list carries no count and is ended by this null pointer, so a new variable has to go
    // before it.
    EXPECT_EQ(list[std::size(vars)], nullptr);
}

TEST(HsiRecords, FrameRefreshesAfterTheElementsAndEndsWithVisibility)
{
    EXPECT_EQ(gauge_frame_config.mouse_rects, nullptr);
    EXPECT_EQ(gauge_frame_config.refresh_order, REFRESH_AFTER_ELEMENTS);
    EXPECT_EQ(gauge_frame_config.after_install, nullptr);
    // The visibility step is the only one of the two hooks in use, and it is set to run after an
    // update because it works from the module variables.
    EXPECT_EQ(gauge_frame_config.after_update, update_visibility);
}

} // namespace
