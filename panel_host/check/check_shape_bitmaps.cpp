/* check_shape_bitmaps.cpp: every bitmap an element needs (an icon's
** image n at resource_id + 3n, a sprite's window at resource_id + 3) is a
** bitmap resource of the module, found as the host's FindResource finds
** it, and decodes as the host decodes it (8 bits per pixel, a colour
** table, uncompressed).  Also gives each element its box on the
** background, for the report's outline. */
#include "check/check_shape.h"

#include "base/host_error.h"
#include "base/host_text.h"
#include "element_kinds.h"
#include "gauge_records.h"
#include "loader/bitmap_resource.h"

#include <optional>

#define CHECK_RT_BITMAP 2

/* The copy FindResource takes when several languages hold the id: the
** neutral one, else the user's language, else US English, else the
** first listed. */
static const CheckResource &host_choice(const std::vector<CheckResource> &copies)
{
    const uint16_t order[] = {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), GetUserDefaultLangID(),
                              MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
    for (uint16_t language : order)
        for (const CheckResource &c : copies)
            if (c.language == language)
                return c;
    return copies.front();
}

/* The bitmap ids an element needs, in image order, as the element-kind
** table gives them (a count read from the record is held to 64). */
static std::vector<int32_t> needed_ids(const CheckImage &image, const CheckElement &e, int32_t resource_id)
{
    const ElementKindInfo *kind = element_kind_info(e.kind);
    if (!kind)
        return {};
    int32_t count = kind->bitmaps;
    if (kind->bitmap_count_at)
        image.read(e.address + 4 * kind->bitmap_count_at, count);
    std::vector<int32_t> ids;
    for (int32_t n = 0; n < count && n < 64; n++)
        ids.push_back(resource_id + BITMAP_ID_STEP * n);
    return ids;
}

/* Bitmap id of element e, decoded; nothing (and a finding) when the host
** could not load it. */
static std::optional<HostBitmap> load_bitmap(const CheckImage &image, const CheckElement &e, int32_t id, size_t n,
                                             ShapeFindings *out)
{
    std::string label = check_element_label(e);
    std::string which = "bitmap " + host_hex((uint32_t)id) + (n ? " (image " + std::to_string(n) + ")" : "");
    uint32_t at = image.offset_of(e.address) + 4 * GAUGE_WORD_AT(ElementHeader, resource_id);
    std::vector<CheckResource> copies =
        id > 0 && id <= 0xFFFF ? image.resources(CHECK_RT_BITMAP, (uint16_t)id) : std::vector<CheckResource>{};
    if (copies.empty()) {
        if (out)
            out->add(CheckSeverity::Error, "missing-bitmap", label, at,
                     which + " is not a bitmap resource of the module",
                     "the host loads every bitmap at install and cannot install the gauge without it", e.index);
        return std::nullopt;
    }
    const CheckResource &copy = host_choice(copies);
    if (copies.size() > 1 && copy.language != 0 && out)
        out->add(CheckSeverity::Warning, "bitmap-language", label, copy.rva,
                 which + " exists in " + std::to_string(copies.size()) + " languages and none is neutral",
                 "which copy the simulator draws depends on the language of the machine it runs on", e.index);
    const uint8_t *bytes = image.bytes_at_rva(copy.rva, copy.size);
    try {
        if (!bytes)
            throw HostError("its data lies outside the module");
        return decode_dib8(bytes, copy.size);
    } catch (const HostError &bad) {
        if (out)
            out->add(CheckSeverity::Error, "bitmap-format", label, copy.rva, which + ": " + bad.what(),
                     "the host draws 8-bit bitmaps with a colour table only and cannot install the gauge with this one",
                     e.index);
    }
    return std::nullopt;
}

/* Where each kind sits on the background.  ORDER: one row per row of
** element_kind_table (element_kinds.h); a number no kind has keeps an
** empty row.
**   box    the bitmap whose size is the element's box, or BOX_TEXT: the
**          string's text box
**   pivot  its bitmap is placed about offset_x, offset_y (unturned)
**   still  it does not move, so a box off the background never shows */
#define BOX_TEXT -1
struct KindPlace {
    int box;
    bool pivot;
    bool still;
};
// clang-format off
static const KindPlace kind_places[] = {
    /* box        pivot  still */
    {0,           false, true },   /* static image */
    {0,           true,  false},   /* needle */
    {BOX_TEXT,    false, true },   /* string */
    {0,           false, false},   /* slider */
    {0,           false, true },   /* icon: its first image */
    {0,           false, false},   /* no kind 5 */
    {1,           false, false},   /* sprite: its window */
};
// clang-format on
static_assert(sizeof kind_places / sizeof kind_places[0] == ELEMENT_KIND_COUNT, "a place per kind");

/* The element's box on the background from its record and bitmaps. */
static void place(const CheckImage &image, CheckElement &e, const std::vector<std::optional<HostBitmap>> &bitmaps)
{
    ElementHeader h;
    if (!image.read(e.address, h))
        return;
    e.x = h.position_x;
    e.y = h.position_y;
    if (!e.known_kind)
        return;
    const KindPlace &p = kind_places[e.kind];
    if (p.box == BOX_TEXT) {
        StringElement s;
        image.read(e.address, s);
        e.w = s.box_width;
        e.h = s.box_height;
        return;
    }
    size_t shown = (size_t)p.box;
    if (bitmaps.size() <= shown || !bitmaps[shown])
        return;
    e.w = bitmaps[shown]->width;
    e.h = bitmaps[shown]->height;
    if (p.pivot) {
        e.x -= h.offset_x;
        e.y -= h.offset_y;
    }
}

std::vector<std::optional<HostBitmap>> check_load_element_bitmaps(const CheckImage &image, const CheckElement &e,
                                                                  ShapeFindings *out)
{
    std::vector<std::optional<HostBitmap>> bitmaps;
    if (!e.known_kind || !image.in_data(e.address, sizeof(ElementHeader)))
        return bitmaps;
    int32_t resource_id = 0;
    image.read(e.address + 4 * GAUGE_WORD_AT(ElementHeader, resource_id), resource_id);
    std::vector<int32_t> ids = needed_ids(image, e, resource_id);
    /* Images are numbered in findings where the record counts them. */
    bool numbered = element_kind_info(e.kind)->bitmap_count_at != 0;
    for (size_t n = 0; n < ids.size(); n++)
        bitmaps.push_back(load_bitmap(image, e, ids[n], numbered ? n : 0, out));
    return bitmaps;
}

/* Elements that do not move (static images, icons, strings) drawn wholly
** off the background never show. */
static void check_on_background(const CheckImage &image, const CheckGauge &gauge, ShapeFindings &out)
{
    for (const CheckElement &e : gauge.elements) {
        if (e.index == 1 || !e.known_kind || !kind_places[e.kind].still || e.w <= 0 || e.h <= 0 ||
            gauge.background_w == 0)
            continue;
        if (e.x + e.w > 0 && e.y + e.h > 0 && e.x < gauge.background_w && e.y < gauge.background_h)
            continue;
        out.add(CheckSeverity::Warning, "outside-background", check_element_label(e),
                image.offset_of(e.address) + 4 * GAUGE_WORD_AT(ElementHeader, position_x),
                "its box (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ") " + std::to_string(e.w) + " x " +
                    std::to_string(e.h) + " lies wholly off the " + std::to_string(gauge.background_w) + " x " +
                    std::to_string(gauge.background_h) + " background",
                "the simulator draws a gauge within its background; this element never shows", e.index);
    }
}

void check_element_bitmaps(const CheckImage &image, CheckGauge &gauge, ShapeFindings &out)
{
    for (CheckElement &e : gauge.elements) {
        std::vector<std::optional<HostBitmap>> bitmaps = check_load_element_bitmaps(image, e, &out);
        place(image, e, bitmaps);
        if (e.index == 1 && !bitmaps.empty() && bitmaps[0]) {
            gauge.background_w = bitmaps[0]->width;
            gauge.background_h = bitmaps[0]->height;
        }
    }
    check_on_background(image, gauge, out);
}
