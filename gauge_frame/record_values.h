/* record_values.h: the values a gauge writes into its records' fields,
** named once, each with what it means.
**
** GAUGE_RECORD_VALUES(VALUE, NAMED) expands to one row per value, grouped
** by the field it goes in:
**
**   VALUE(type, name, number, field, meaning)
**     a value this file defines, as `inline constexpr type name`
**   NAMED(name, field, meaning)
**     a value gauge_records.h defines already (an enum or a #define),
**     listed here for its meaning
**
** Gauge records use the names, never the bare numbers; the tables of
** docs/writing-a-gauge.md are printed from this list (`make reference`
** rewrites them), so each value is explained in one place.  Where the
** simulator's own use of a value is not known, the meaning says what our
** gauges use it for and what the bench does with it.
*/
#ifndef RECORD_VALUES_H
#define RECORD_VALUES_H

#include "gauge_records.h"

// clang-format off
#define GAUGE_RECORD_VALUES(VALUE, NAMED) \
    /* Linkage, ImportTable, GaugeHeader */ \
    NAMED(GAUGE_MODULE_ID, "Linkage.module_id", "every gauge module carries it; the bench refuses a module without it") \
    NAMED(GAUGE_IMPORT_ID, "ImportTable.entries[0].import_id", "the entry whose services word the host sets to its service table") \
    NAMED(GAUGE_VERSION, "GaugeHeader.version", "the header form this frame writes; the bench refuses a header of another version") \
    /* ElementHeader.element_kind */ \
    NAMED(ELEMENT_STATIC_IMAGE, "element_kind", "StaticImageElement: a bitmap at its position") \
    NAMED(ELEMENT_NEEDLE, "element_kind", "NeedleElement: a bitmap turned clockwise about a pivot") \
    NAMED(ELEMENT_STRING, "element_kind", "StringElement: text in a box") \
    NAMED(ELEMENT_SLIDER, "element_kind", "SliderElement: a bitmap moved along y") \
    NAMED(ELEMENT_ICON, "element_kind", "IconElement: one of image_count bitmaps") \
    NAMED(ELEMENT_SPRITE, "element_kind", "SpriteElement: a texture shifted and turned behind a window") \
    /* ElementHeader.image_flags */ \
    NAMED(IMAGE_HIDDEN, "image_flags", "the element is not drawn; its children still are. The one bit a gauge changes at run time") \
    VALUE(uint32_t, IMAGE_FLAGS_BACKGROUND, 0x1u, "image_flags", "a root background (the torque strip's)") \
    VALUE(uint32_t, IMAGE_FLAGS_DISPLAY_BACKGROUND, 0x11u, "image_flags", "a root background of a display (the HSI's)") \
    VALUE(uint32_t, IMAGE_FLAGS_TEXT, 0x6u, "image_flags", "string elements, and a static image drawn over a display's face (the HSI's glideslope scale)") \
    VALUE(uint32_t, IMAGE_FLAGS_STILL, 0x7u, "image_flags", "icons, sliders and static images over the background: bitmaps drawn unturned at their own size") \
    VALUE(uint32_t, IMAGE_FLAGS_TURNED, 0x87u, "image_flags", "needles and sprites: bitmaps the host turns") \
    /* FailureRecord */ \
    VALUE(uint32_t, FAILURE_KEY_GAUGE, 1u, "FailureRecord.failure_key", "the failure our gauges attach to every element but the root, paired with FAILURE_ACTION_GAUGE; its effect is the simulator's, the bench checks only the list's form") \
    VALUE(uint32_t, FAILURE_ACTION_GAUGE, 3u, "FailureRecord.failure_action", "what the simulator does to the element on FAILURE_KEY_GAUGE") \
    /* NeedleElement, SpriteElement */ \
    VALUE(uint32_t, SPRITE_WORD_A, 19u, "SpriteElement.sprite_word_a", "in every sprite of ours; its effect is the simulator's, the bench ignores it") \
    VALUE(uint32_t, SPRITE_WORD_B, 28u, "SpriteElement.sprite_word_b", "in every sprite of ours; as SPRITE_WORD_A") \
    /* StringElement */ \
    VALUE(int32_t, FONT_CHARSET_DEFAULT, 1, "StringElement.font_charset", "Windows' DEFAULT_CHARSET: the character set of the machine's language") \
    VALUE(int32_t, FONT_WEIGHT_EXTRA_LIGHT, 200, "StringElement.font_weight", "Windows' FW_EXTRALIGHT") \
    VALUE(int32_t, FONT_WEIGHT_LIGHT, 300, "StringElement.font_weight", "Windows' FW_LIGHT") \
    VALUE(int32_t, FONT_WEIGHT_NORMAL, 400, "StringElement.font_weight", "Windows' FW_NORMAL") \
    VALUE(int32_t, FONT_WEIGHT_BOLD, 700, "StringElement.font_weight", "Windows' FW_BOLD") \
    VALUE(uint32_t, TEXT_LEFT, 0x00u, "StringElement.format_flags", "DT_LEFT: the text starts at the box's left edge") \
    VALUE(uint32_t, TEXT_CENTER, 0x01u, "StringElement.format_flags", "DT_CENTER: centred across the box") \
    VALUE(uint32_t, TEXT_RIGHT, 0x02u, "StringElement.format_flags", "DT_RIGHT: ends at the box's right edge") \
    VALUE(uint32_t, TEXT_TOP, 0x00u, "StringElement.format_flags", "DT_TOP: the line at the box's top") \
    VALUE(uint32_t, TEXT_VCENTER, 0x04u, "StringElement.format_flags", "DT_VCENTER: centred down the box; with TEXT_SINGLE_LINE only") \
    VALUE(uint32_t, TEXT_BOTTOM, 0x08u, "StringElement.format_flags", "DT_BOTTOM: the line at the box's bottom; with TEXT_SINGLE_LINE only") \
    VALUE(uint32_t, TEXT_SINGLE_LINE, 0x20u, "StringElement.format_flags", "DT_SINGLELINE: one line, line breaks drawn as they are") \
    /* MouseRect */ \
    NAMED(RECT_PARENT, "MouseRect.rect_kind", "first row: stands for the whole gauge") \
    NAMED(RECT_CLICK_AREA, "MouseRect.rect_kind", "a click area: box, cursor, click mask and handler") \
    NAMED(RECT_END_OF_AREAS, "MouseRect.rect_kind", "after the last click area") \
    NAMED(RECT_END_OF_LIST, "MouseRect.rect_kind", "last row of the list") \
    VALUE(uint32_t, MOUSE_CLICK, 0x20000000u, "MouseRect.click_mask", "a click of the left button: the host calls the area's handler on it, and hands it to the handler as its second argument") \
    VALUE(int32_t, CURSOR_NONE, -1, "MouseRect.cursor", "the rows that are no click area (parent and end rows)") \
    VALUE(int32_t, CURSOR_POINTER, 0, "MouseRect.cursor", "plain pointer (the bench shows the arrow)") \
    VALUE(int32_t, CURSOR_UP, 1, "MouseRect.cursor", "raise, turn up (up arrow)") \
    VALUE(int32_t, CURSOR_DOWN, 2, "MouseRect.cursor", "lower, turn down (north-south arrows)") \
    VALUE(int32_t, CURSOR_LEFT, 3, "MouseRect.cursor", "left, turn anticlockwise (west-east arrows)") \
    VALUE(int32_t, CURSOR_RIGHT, 4, "MouseRect.cursor", "right, turn clockwise (west-east arrows)") \
    VALUE(int32_t, CURSOR_BUTTON, 5, "MouseRect.cursor", "push button, switch (hand)") \
    VALUE(int32_t, CURSOR_GRAB, 6, "MouseRect.cursor", "grab, drag (four arrows)") \
    VALUE(int32_t, CURSOR_PRECISE, 7, "MouseRect.cursor", "precise point (cross)")
// clang-format on

#define GAUGE_RECORD_VALUE_DEFINE(type, name, number, field, meaning) inline constexpr type name = number;
#define GAUGE_RECORD_VALUE_SKIP(...)
GAUGE_RECORD_VALUES(GAUGE_RECORD_VALUE_DEFINE, GAUGE_RECORD_VALUE_SKIP)
#undef GAUGE_RECORD_VALUE_DEFINE
#undef GAUGE_RECORD_VALUE_SKIP

/* A needle's needle_param: the host's own parameter of the needle, whose
** effect is the simulator's (the bench ignores it).  Our needles give it
** their bitmap pivot's x, offset_x. */
#define NEEDLE_PARAM_OF_PIVOT(pivot_x) (pivot_x)

#endif
