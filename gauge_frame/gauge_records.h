/* gauge_records.h: the records that a gauge module shares with the panel host.
**
** Every record is a run of little-endian 32-bit words; doubles are packed
** at 4 bytes (nothing is inserted before them), pointers are 32-bit.  The
** host reads the records in place and writes only the words marked
** "host" below; words named reserved_* stay zero in every gauge record.
** Sizes and the offsets the host reads are checked at compile time at the
** end of this file, in 32-bit words.
**
** Both the gauges and the emulated host include this header, so it uses
** nothing but <stdint.h> and <stddef.h>.
*/
#ifndef GAUGE_RECORDS_H
#define GAUGE_RECORDS_H

#include <stddef.h>
#include <stdint.h>

/* Every function pointer that crosses the host boundary uses this
** convention: module routines, gauge routines, callbacks, mouse handlers
** and host services. */
#define GAUGE_CALL __stdcall

#pragma pack(push, 4)

struct ModuleVar;
struct GaugeHeader;
struct ElementHeader;

/* ---------------------------------------------------------------------
** Callback kinds
*/
typedef void(GAUGE_CALL *ModuleRoutine)(void);
typedef void(GAUGE_CALL *GaugeRoutine)(void);            /* query, initialize, update, draw, kill */
typedef void(GAUGE_CALL *GaugeRoutineArg)(uint32_t arg); /* install, generate */
typedef double(GAUGE_CALL *ValueCallback)(ModuleVar *source);
typedef double(GAUGE_CALL *StringCallback)(double first_source_value);
typedef int32_t(GAUGE_CALL *MouseHandler)(uint32_t host_a, uint32_t host_b);

/* ---------------------------------------------------------------------
** ModuleVar: one simulator variable, 7 words.
** value holds a double, or an int32 in its first word, or a text pointer
** in its first word, depending on the variable.
*/
union VarValue {
    double d;
    int32_t i;
    const char *s;
    uint32_t words[2];
};

struct ModuleVar {
    uint32_t token;         /* host's number of the variable; 0 = none */
    uint32_t var_ptr;       /* host */
    uint32_t var_type;      /* host */
    VarValue value;         /* host writes it (bind_var, refresh_var, element services) */
    uint32_t host_value[2]; /* host */
};

/* FailureRecord: a pair of host codes; lists end with {0, 0}. */
struct FailureRecord {
    uint32_t failure_key;
    uint32_t failure_action;
};

/* ---------------------------------------------------------------------
** MouseRect: 11 words.  A list is one kind-1 record, the kind-2 click
** areas, one kind-3 record and one kind-0 record, in that order.
*/
enum { RECT_END_OF_LIST = 0, RECT_PARENT = 1, RECT_CLICK_AREA = 2, RECT_END_OF_AREAS = 3 };

struct MouseRect {
    uint32_t rect_kind;
    int32_t box_x, box_y, box_w, box_h;
    int32_t cursor;
    uint32_t reserved_a;
    uint32_t click_mask;
    uint32_t reserved_b;
    MouseHandler handler;
    uint32_t reserved_c;
};

/* ---------------------------------------------------------------------
** Elements.  Every element record starts with an ElementHeader; the
** children arrays point at those headers.
*/
enum {
    ELEMENT_STATIC_IMAGE = 0,
    ELEMENT_NEEDLE = 1,
    ELEMENT_STRING = 2,
    ELEMENT_SLIDER = 3,
    ELEMENT_ICON = 4,
    ELEMENT_SPRITE = 6
};

/* The one image_flags bit that a gauge may change: set = not drawn. */
#define IMAGE_HIDDEN 0x40000000u

struct ElementHeader {
    uint32_t element_kind;
    int32_t resource_id; /* -1 for a string */
    int32_t position_x, position_y;
    uint32_t reserved_a[2];
    int32_t offset_x, offset_y; /* needle: pivot in its bitmap; sprite: turning centre */
    GaugeHeader *gauge;
    uint32_t reserved_b;
    ElementHeader *const *children; /* null-terminated, or null */
    const FailureRecord *failures;  /* ends with {0, 0}, or null */
    uint32_t image_flags;
    uint32_t reserved_c[2];
};

struct StaticImageElement {
    ElementHeader header;
    void *image; /* host: its record of the loaded bitmap */
    uint32_t reserved_a[4];
};

struct NeedleElement {
    ElementHeader header;
    ModuleVar source;
    ValueCallback callback;
    uint32_t reserved_a[3];
    int32_t needle_param;
    uint32_t reserved_b[29];
};

struct StringElement {
    ElementHeader header;
    ModuleVar sources[3];
    uint32_t reserved_a[9];
    StringCallback callback;
    char *text; /* host: buffer of max_length + 1 bytes */
    uint32_t reserved_b;
    int32_t box_width, box_height;
    uint32_t reserved_c[2];
    uint32_t text_color, back_color, alt_color; /* 0x00BBGGRR */
    uint32_t reserved_d[7];
    char font_face[32];
    int32_t font_weight;
    int32_t font_charset;
    uint32_t format_flags;
    int32_t max_length; /* characters, the terminating zero not counted */
    uint32_t reserved_e[3];
};

struct SliderElement {
    ElementHeader header;
    uint32_t x_axis[11]; /* unused: no slider moves along x */
    ModuleVar source_y;
    ValueCallback callback_y;
    double scale_y;
    uint32_t reserved_a[6];
};

struct IconElement {
    ElementHeader header;
    ModuleVar source;
    ValueCallback callback;
    uint32_t reserved_a[5];
    int32_t image_count; /* image n is bitmap resource_id + 3n */
    uint32_t reserved_b[5];
};

/* One sprite axis: shift along x, shift along y, or turn. */
struct SpriteAxis {
    ModuleVar source;
    ValueCallback callback;
    double scale;
};

struct SpriteElement {
    ElementHeader header;
    SpriteAxis x, y, rot;
    float texture_scale_x, texture_scale_y; /* texture pixels per gauge pixel */
    uint32_t sprite_word_a, sprite_word_b;
    uint32_t reserved_a[30];
};

/* ---------------------------------------------------------------------
** GaugeHeader, Linkage and ImportTable: how the host finds a gauge.
*/
struct GaugeHeader {
    uint32_t version; /* 610 */
    const char *name;
    ElementHeader *const *element_list; /* the root, then null */
    GaugeRoutine query_routine;
    GaugeRoutineArg install_routine;
    GaugeRoutine initialize_routine;
    GaugeRoutine update_routine;
    GaugeRoutineArg generate_routine;
    GaugeRoutine draw_routine;
    GaugeRoutine kill_routine;
    uint32_t reserved_a;
    uint32_t size_mm;
    uint32_t reserved_b[10];
};

#define GAUGE_MODULE_ID 0x13u
#define GAUGE_IMPORT_ID 0x0Fu
#define GAUGE_VERSION   610u

struct Linkage {
    uint32_t module_id;
    ModuleRoutine module_init;
    ModuleRoutine module_deinit;
    uint32_t reserved_a[3];
    GaugeHeader *gauge_headers[2]; /* the gauge, then null */
};

struct PanelServices;

struct ImportEntry {
    uint32_t import_id;
    PanelServices *services; /* host: set before any routine runs */
};

struct ImportTable {
    ImportEntry entries[2]; /* the services entry, then {0, 0} */
};

#pragma pack(pop)

/* ---------------------------------------------------------------------
** Layout checks, in 32-bit words.
*/
static_assert(sizeof(void *) == 4, "records hold 32-bit pointers: build for i686");

#define GAUGE_WORDS(type)          (sizeof(type) / 4)
#define GAUGE_WORD_AT(type, field) (offsetof(type, field) / 4)

static_assert(sizeof(VarValue) == 8, "VarValue is two words");
static_assert(GAUGE_WORDS(ModuleVar) == 7, "ModuleVar");
static_assert(GAUGE_WORD_AT(ModuleVar, value) == 3, "ModuleVar.value");
static_assert(GAUGE_WORDS(FailureRecord) == 2, "FailureRecord");
static_assert(GAUGE_WORDS(MouseRect) == 11, "MouseRect");
static_assert(GAUGE_WORD_AT(MouseRect, cursor) == 5, "MouseRect.cursor");
static_assert(GAUGE_WORD_AT(MouseRect, click_mask) == 7, "MouseRect.click_mask");
static_assert(GAUGE_WORD_AT(MouseRect, handler) == 9, "MouseRect.handler");
static_assert(GAUGE_WORDS(ElementHeader) == 15, "ElementHeader");
static_assert(GAUGE_WORD_AT(ElementHeader, offset_x) == 6, "ElementHeader.offset_x");
static_assert(GAUGE_WORD_AT(ElementHeader, gauge) == 8, "ElementHeader.gauge");
static_assert(GAUGE_WORD_AT(ElementHeader, children) == 10, "ElementHeader.children");
static_assert(GAUGE_WORD_AT(ElementHeader, failures) == 11, "ElementHeader.failures");
static_assert(GAUGE_WORD_AT(ElementHeader, image_flags) == 12, "ElementHeader.image_flags");
static_assert(GAUGE_WORDS(StaticImageElement) == 20, "StaticImageElement");
static_assert(GAUGE_WORD_AT(StaticImageElement, image) == 15, "StaticImageElement.image");
static_assert(GAUGE_WORDS(NeedleElement) == 56, "NeedleElement");
static_assert(GAUGE_WORD_AT(NeedleElement, source) == 15, "NeedleElement.source");
static_assert(GAUGE_WORD_AT(NeedleElement, callback) == 22, "NeedleElement.callback");
static_assert(GAUGE_WORD_AT(NeedleElement, needle_param) == 26, "NeedleElement.needle_param");
static_assert(GAUGE_WORDS(StringElement) == 77, "StringElement");
static_assert(GAUGE_WORD_AT(StringElement, callback) == 45, "StringElement.callback");
static_assert(GAUGE_WORD_AT(StringElement, text) == 46, "StringElement.text");
static_assert(GAUGE_WORD_AT(StringElement, box_width) == 48, "StringElement.box_width");
static_assert(GAUGE_WORD_AT(StringElement, text_color) == 52, "StringElement.text_color");
static_assert(GAUGE_WORD_AT(StringElement, font_face) == 62, "StringElement.font_face");
static_assert(GAUGE_WORD_AT(StringElement, font_weight) == 70, "StringElement.font_weight");
static_assert(GAUGE_WORD_AT(StringElement, format_flags) == 72, "StringElement.format_flags");
static_assert(GAUGE_WORD_AT(StringElement, max_length) == 73, "StringElement.max_length");
static_assert(GAUGE_WORDS(SliderElement) == 42, "SliderElement");
static_assert(GAUGE_WORD_AT(SliderElement, source_y) == 26, "SliderElement.source_y");
static_assert(GAUGE_WORD_AT(SliderElement, callback_y) == 33, "SliderElement.callback_y");
static_assert(GAUGE_WORD_AT(SliderElement, scale_y) == 34, "SliderElement.scale_y");
static_assert(GAUGE_WORDS(IconElement) == 34, "IconElement");
static_assert(GAUGE_WORD_AT(IconElement, callback) == 22, "IconElement.callback");
static_assert(GAUGE_WORD_AT(IconElement, image_count) == 28, "IconElement.image_count");
static_assert(GAUGE_WORDS(SpriteAxis) == 10, "SpriteAxis");
static_assert(GAUGE_WORDS(SpriteElement) == 79, "SpriteElement");
static_assert(GAUGE_WORD_AT(SpriteElement, y) == 25, "SpriteElement.y");
static_assert(GAUGE_WORD_AT(SpriteElement, rot) == 35, "SpriteElement.rot");
static_assert(GAUGE_WORD_AT(SpriteElement, texture_scale_x) == 45, "SpriteElement.texture_scale_x");
static_assert(GAUGE_WORD_AT(SpriteElement, sprite_word_a) == 47, "SpriteElement.sprite_word_a");
static_assert(GAUGE_WORDS(GaugeHeader) == 22, "GaugeHeader");
static_assert(GAUGE_WORD_AT(GaugeHeader, query_routine) == 3, "GaugeHeader.query_routine");
static_assert(GAUGE_WORD_AT(GaugeHeader, kill_routine) == 9, "GaugeHeader.kill_routine");
static_assert(GAUGE_WORD_AT(GaugeHeader, size_mm) == 11, "GaugeHeader.size_mm");
static_assert(GAUGE_WORDS(Linkage) == 8, "Linkage");
static_assert(GAUGE_WORD_AT(Linkage, gauge_headers) == 6, "Linkage.gauge_headers");
static_assert(GAUGE_WORDS(ImportTable) == 4, "ImportTable");

#endif
