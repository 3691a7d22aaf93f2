/* element_kinds.h: what each kind of element record holds, as one table.
**
** element_kind_table has one row per element kind, indexed by the kind
** number of gauge_records.h; everything is in 32-bit words from the start
** of the record: its size, the module variables it embeds (its sources),
** its callbacks (where the pointer sits, which source it reads, what its
** result moves, where the axis's scale sits), the one pointer word the
** host writes at install, and how many bitmaps it draws.  A second table
** names each axis a callback moves.  The host reads records through these
** tables instead of switching on the kind: what a kind shows is its text
** (element_shows_text) and the axes its callbacks move.  Per-kind code of
** the host (its drawers, hit tests, placing on the background) sits in
** tables parallel to element_kind_table, tied to it by an ORDER note and a
** count check, so a new row fails to compile until each has its entry.
** The checks at the end hold every offset against the structs.
**
** Only the host includes this file (the gauges fill records, they never
** look one up by kind).
*/
#ifndef ELEMENT_KINDS_H
#define ELEMENT_KINDS_H

#include "gauge_records.h"

/* What a callback's result (or, without a callback, its source's value)
** moves: the needle's angle, an icon's image, a string's value; a slider's
** or sprite's shift along x or y; a sprite's turn. */
enum ElementAxis { AXIS_VALUE, AXIS_SHIFT_X, AXIS_SHIFT_Y, AXIS_TURN };

/* What the host calls each axis.  ORDER: one row per ElementAxis.
**   field     its name in a script and the trace (and of the host's field
**             that keeps it)
**   label     its short name in the checker's outputs and the listing
**   callback  the name of a value callback that moves it, in fault
**             reports and findings
**   motion    what it does to the element, in the guide's tables */
struct ElementAxisInfo {
    const char *field;
    const char *label;
    const char *callback;
    const char *motion;
};
// clang-format off
inline constexpr ElementAxisInfo element_axis_table[] = {
    /* field      label    callback              motion */
    {"value",     "value", "value callback",     "value"        },
    {"shift_x",   "x",     "x axis callback",    "shift along x"},
    {"shift_y",   "y",     "y axis callback",    "shift along y"},
    {"turn",      "turn",  "turn axis callback", "turn"         },
};
// clang-format on
#define ELEMENT_AXIS_COUNT (sizeof element_axis_table / sizeof element_axis_table[0])
static_assert(ELEMENT_AXIS_COUNT == AXIS_TURN + 1, "one row per axis");

/* A ValueCallback takes its source; a StringCallback takes the value of
** its source and fills the string's text. */
enum ElementCallbackKind { CALLBACK_VALUE, CALLBACK_STRING };

/* The pointer word the host writes at install, if any. */
enum ElementHostWord {
    HOST_WORD_NONE,
    HOST_WORD_IMAGE, /* a static image's `image`: the host's image record */
    HOST_WORD_TEXT   /* a string's `text`: the host's text buffer */
};

#define ELEMENT_MAX_SOURCES   3
#define ELEMENT_MAX_CALLBACKS 3
/* Bitmap n of an element is resource resource_id + BITMAP_ID_STEP n. */
#define BITMAP_ID_STEP        3

struct ElementCallbackInfo {
    uint8_t callback_at; /* word of the callback pointer */
    uint8_t source;      /* index in source_at of the variable it reads */
    uint8_t kind;        /* ElementCallbackKind */
    uint8_t axis;        /* ElementAxis */
    uint8_t scale_at;    /* word of the axis's double scale; 0: none */
};

struct ElementKindInfo {
    const char *name; /* null: no element kind has this number */
    uint8_t words;    /* size of the record */
    uint8_t source_count;
    uint8_t source_at[ELEMENT_MAX_SOURCES];
    uint8_t callback_count;
    ElementCallbackInfo callbacks[ELEMENT_MAX_CALLBACKS]; /* called in this order */
    uint8_t host_word;                                    /* ElementHostWord */
    uint8_t host_word_at;                                 /* its word; 0: none */
    uint8_t bitmaps;                                      /* bitmaps drawn, when the count is fixed */
    uint8_t bitmap_count_at; /* word of an int32 bitmap count (an icon's image_count); 0: fixed */
};

/* ---------------------------------------------------------------------
** The table.  ORDER: one row per kind number, kind 0 first; a number no
** kind has keeps an empty row (kind 5).  Keep it in step with the
** ELEMENT_* kinds of gauge_records.h and with the parallel tables:
** element_drawers (render/element_plot.cpp), cover_tests
** (live/live_probe.cpp), kind_places (check/check_shape_bitmaps.cpp).
*/
// clang-format off
#define KIND_NONE {nullptr, 0, 0, {0, 0, 0}, 0, {}, HOST_WORD_NONE, 0, 0, 0}
#define VALUE_CB(at, source, axis, scale_at) {at, source, CALLBACK_VALUE, axis, scale_at}
#define STRING_CB(at) {at, 0, CALLBACK_STRING, AXIS_VALUE, 0}

inline constexpr ElementKindInfo element_kind_table[] = {
    /* name           words  sources          callbacks: word, source, axis, scale word              host word              bitmaps */
    {"static image",  20,    0, {0, 0, 0},    0, {},                                                 HOST_WORD_IMAGE, 15,   1, 0},
    {"needle",        56,    1, {15, 0, 0},   1, {VALUE_CB(22, 0, AXIS_VALUE, 0)},                   HOST_WORD_NONE,  0,    1, 0},
    {"string",        77,    3, {15, 22, 29}, 1, {STRING_CB(45)},                                    HOST_WORD_TEXT,  46,   0, 0},
    {"slider",        42,    1, {26, 0, 0},   1, {VALUE_CB(33, 0, AXIS_SHIFT_Y, 34)},                HOST_WORD_NONE,  0,    1, 0},
    {"icon",          34,    1, {15, 0, 0},   1, {VALUE_CB(22, 0, AXIS_VALUE, 0)},                   HOST_WORD_NONE,  0,    0, 28},
    KIND_NONE,
    {"sprite",        79,    3, {15, 25, 35}, 3, {VALUE_CB(22, 0, AXIS_SHIFT_X, 23),
                                                  VALUE_CB(32, 1, AXIS_SHIFT_Y, 33),
                                                  VALUE_CB(42, 2, AXIS_TURN, 43)},               HOST_WORD_NONE,  0,    2, 0},
};
// clang-format on

#undef KIND_NONE
#undef VALUE_CB
#undef STRING_CB

#define ELEMENT_KIND_COUNT (sizeof element_kind_table / sizeof element_kind_table[0])

/* The row of kind, or null for a number no kind has. */
inline const ElementKindInfo *element_kind_info(uint32_t kind)
{
    return kind < ELEMENT_KIND_COUNT && element_kind_table[kind].name ? &element_kind_table[kind] : nullptr;
}

/* The name of a callback, in fault reports and findings: "string
** callback", or the callback name of the axis it moves. */
inline const char *element_callback_name(const ElementCallbackInfo &cb)
{
    return cb.kind == CALLBACK_STRING ? "string callback" : element_axis_table[cb.axis].callback;
}

/* Whether the kind shows a text: the host's text buffer, which its string
** callback fills.  What else a kind shows is what its callbacks move. */
inline bool element_shows_text(const ElementKindInfo &kind)
{
    return kind.host_word == HOST_WORD_TEXT;
}

/* Word `at` of an element record, as a T (a ModuleVar, a callback, a
** double scale).  at comes from the table. */
template <typename T> inline T *element_word(ElementHeader *record, unsigned at)
{
    return (T *)((uint32_t *)record + at);
}
template <typename T> inline const T *element_word(const ElementHeader *record, unsigned at)
{
    return (const T *)((const uint32_t *)record + at);
}

/* ---------------------------------------------------------------------
** The table against the records.
*/
static_assert(ELEMENT_KIND_COUNT == ELEMENT_SPRITE + 1, "one row per kind number");

/* Column `column` of kind's row is the word of field in record type. */
#define KIND_WORD(kind, column, type, field)                                                                           \
    static_assert(element_kind_table[kind].column == GAUGE_WORD_AT(type, field), #type "." #field)
#define KIND_SIZE(kind, type) static_assert(element_kind_table[kind].words == GAUGE_WORDS(type), #type)

// clang-format off
KIND_SIZE(ELEMENT_STATIC_IMAGE, StaticImageElement);
KIND_WORD(ELEMENT_STATIC_IMAGE, host_word_at,              StaticImageElement, image);
KIND_SIZE(ELEMENT_NEEDLE,       NeedleElement);
KIND_WORD(ELEMENT_NEEDLE,       source_at[0],              NeedleElement,      source);
KIND_WORD(ELEMENT_NEEDLE,       callbacks[0].callback_at,  NeedleElement,      callback);
KIND_SIZE(ELEMENT_STRING,       StringElement);
KIND_WORD(ELEMENT_STRING,       source_at[0],              StringElement,      sources[0]);
KIND_WORD(ELEMENT_STRING,       source_at[1],              StringElement,      sources[1]);
KIND_WORD(ELEMENT_STRING,       source_at[2],              StringElement,      sources[2]);
KIND_WORD(ELEMENT_STRING,       callbacks[0].callback_at,  StringElement,      callback);
KIND_WORD(ELEMENT_STRING,       host_word_at,              StringElement,      text);
KIND_SIZE(ELEMENT_SLIDER,       SliderElement);
KIND_WORD(ELEMENT_SLIDER,       source_at[0],              SliderElement,      source_y);
KIND_WORD(ELEMENT_SLIDER,       callbacks[0].callback_at,  SliderElement,      callback_y);
KIND_WORD(ELEMENT_SLIDER,       callbacks[0].scale_at,     SliderElement,      scale_y);
KIND_SIZE(ELEMENT_ICON,         IconElement);
KIND_WORD(ELEMENT_ICON,         source_at[0],              IconElement,        source);
KIND_WORD(ELEMENT_ICON,         callbacks[0].callback_at,  IconElement,        callback);
KIND_WORD(ELEMENT_ICON,         bitmap_count_at,           IconElement,        image_count);
KIND_SIZE(ELEMENT_SPRITE,       SpriteElement);
KIND_WORD(ELEMENT_SPRITE,       source_at[0],              SpriteElement,      x.source);
KIND_WORD(ELEMENT_SPRITE,       source_at[1],              SpriteElement,      y.source);
KIND_WORD(ELEMENT_SPRITE,       source_at[2],              SpriteElement,      rot.source);
KIND_WORD(ELEMENT_SPRITE,       callbacks[0].callback_at,  SpriteElement,      x.callback);
KIND_WORD(ELEMENT_SPRITE,       callbacks[1].callback_at,  SpriteElement,      y.callback);
KIND_WORD(ELEMENT_SPRITE,       callbacks[2].callback_at,  SpriteElement,      rot.callback);
KIND_WORD(ELEMENT_SPRITE,       callbacks[0].scale_at,     SpriteElement,      x.scale);
KIND_WORD(ELEMENT_SPRITE,       callbacks[1].scale_at,     SpriteElement,      y.scale);
KIND_WORD(ELEMENT_SPRITE,       callbacks[2].scale_at,     SpriteElement,      rot.scale);
// clang-format on

#undef KIND_WORD
#undef KIND_SIZE

#endif
