/* module_records_bitmaps.cpp: every bitmap an element needs (an icon's
** image n at resource_id + 3n, a sprite's window at resource_id + 3) is a
** bitmap resource of the module, found as the host's FindResource finds
** it, and decodes as the host decodes it (8 bits per pixel, a colour
** table, uncompressed).  Also gives each element its box on the
** background, for the report's outline. */
#include "loader/module_records.h"

#include "base/host_error.h"
#include "base/host_text.h"
#include "element_kinds.h"
#include "gauge_records.h"
#include "loader/bitmap_resource.h"

#include <optional>

#define RECORD_RT_BITMAP 2

/* The copy FindResource takes when several languages hold the id: the
** neutral one, else the user's language, else US English, else the
** first listed. */
static const ImageResource &host_choice(const std::vector<ImageResource> &copies)
{
    const uint16_t order[] = {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), GetUserDefaultLangID(),
                              MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
    for (uint16_t language : order)
        for (const ImageResource &c : copies)
            if (c.language == language)
                return c;
    return copies.front();
}

/* The bitmap ids an element needs, in image order, as the element-kind
** table gives them (a count read from the record is held to RECORD_MAX_BITMAPS). */
static std::vector<int32_t> needed_ids(const ModuleImage &image, const RecordElement &e, int32_t resource_id)
{
    const ElementKindInfo *kind = element_kind_info(e.kind);
    if (!kind)
        return {};
    int32_t count = kind->bitmaps;
    if (kind->bitmap_count_at)
        image.read(e.address + 4 * kind->bitmap_count_at, count);
    std::vector<int32_t> ids;
    for (int32_t n = 0; n < count && n < RECORD_MAX_BITMAPS; n++)
        ids.push_back(resource_id + BITMAP_ID_STEP * n);
    return ids;
}

std::optional<HostBitmap> image_bitmap_resource(const ModuleImage &image, int id)
{
    std::vector<ImageResource> copies =
        id > 0 && id <= 0xFFFF ? image.resources(RECORD_RT_BITMAP, (uint16_t)id) : std::vector<ImageResource>{};
    if (copies.empty())
        return std::nullopt;
    const ImageResource &copy = host_choice(copies);
    const uint8_t *bytes = image.bytes_at_rva(copy.rva, copy.size);
    if (!bytes)
        throw HostError("its data lies outside the module");
    return decode_dib8(bytes, copy.size);
}

/* Bitmap id of element e, decoded; nothing (and a note) when the host
** could not load it. */
static std::optional<HostBitmap> load_bitmap(const ModuleImage &image, const RecordElement &e, int32_t id, size_t n,
                                             RecordNotes *out)
{
    std::string label = element_label(e);
    std::string which = "bitmap " + host_hex((uint32_t)id) + (n ? " (image " + std::to_string(n) + ")" : "");
    uint32_t at = image.offset_of(e.address) + RECORD_BYTE(ElementHeader, resource_id);
    std::vector<ImageResource> copies =
        id > 0 && id <= 0xFFFF ? image.resources(RECORD_RT_BITMAP, (uint16_t)id) : std::vector<ImageResource>{};
    if (copies.empty()) {
        if (out)
            out->add(NoteSeverity::Error, "missing-bitmap", label, at,
                     which + " is not a bitmap resource of the module",
                     "the host loads every bitmap at install and cannot install the gauge without it", e.index);
        if (out) /* install refuses the gauge in words of its own */
            out->tolerate_last();
        return std::nullopt;
    }
    const ImageResource &copy = host_choice(copies);
    if (copies.size() > 1 && copy.language != 0 && out)
        out->add(NoteSeverity::Warning, "bitmap-language", label, copy.rva,
                 which + " exists in " + std::to_string(copies.size()) + " languages and none is neutral",
                 "which copy the simulator draws depends on the language of the machine it runs on", e.index);
    try {
        return image_bitmap_resource(image, id);
    } catch (const HostError &bad) {
        if (out)
            out->add(NoteSeverity::Error, "bitmap-format", label, copy.rva, which + ": " + bad.what(),
                     "the host draws 8-bit bitmaps with a colour table only and cannot install the gauge with this one",
                     e.index);
        if (out)
            out->tolerate_last();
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
static void place(const ModuleImage &image, RecordElement &e, const std::vector<std::optional<HostBitmap>> &bitmaps)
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

std::vector<std::optional<HostBitmap>> load_element_bitmaps(const ModuleImage &image, const RecordElement &e,
                                                            RecordNotes *out)
{
    std::vector<std::optional<HostBitmap>> bitmaps;
    if (!e.known_kind || !image.in_data(e.address, sizeof(ElementHeader)))
        return bitmaps;
    int32_t resource_id = 0;
    image.read(e.address + RECORD_BYTE(ElementHeader, resource_id), resource_id);
    std::vector<int32_t> ids = needed_ids(image, e, resource_id);
    /* Images are numbered in findings where the record counts them. */
    bool numbered = element_kind_info(e.kind)->bitmap_count_at != 0;
    for (size_t n = 0; n < ids.size(); n++)
        bitmaps.push_back(load_bitmap(image, e, ids[n], numbered ? n : 0, out));
    return bitmaps;
}

/* Elements that do not move (static images, icons, strings) drawn wholly
** off the background never show. */
static void warn_off_background(const ModuleImage &image, const RecordGauge &gauge, RecordNotes &out)
{
    for (const RecordElement &e : gauge.elements) {
        if (e.index == 1 || !e.known_kind || !kind_places[e.kind].still || e.w <= 0 || e.h <= 0 ||
            gauge.background_w == 0)
            continue;
        if (e.x + e.w > 0 && e.y + e.h > 0 && e.x < gauge.background_w && e.y < gauge.background_h)
            continue;
        out.add(NoteSeverity::Warning, "outside-background", element_label(e),
                image.offset_of(e.address) + 4 * GAUGE_WORD_AT(ElementHeader, position_x),
                "its box (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ") " + std::to_string(e.w) + " x " +
                    std::to_string(e.h) + " lies wholly off the " + std::to_string(gauge.background_w) + " x " +
                    std::to_string(gauge.background_h) + " background",
                "the simulator draws a gauge within its background; this element never shows", e.index);
    }
}

void read_element_bitmaps(const ModuleImage &image, RecordGauge &gauge, RecordNotes &out)
{
    for (RecordElement &e : gauge.elements) {
        std::vector<std::optional<HostBitmap>> bitmaps = load_element_bitmaps(image, e, &out);
        place(image, e, bitmaps);
        if (e.index == 1 && !bitmaps.empty() && bitmaps[0]) {
            gauge.background_w = bitmaps[0]->width;
            gauge.background_h = bitmaps[0]->height;
        }
    }
    warn_off_background(image, gauge, out);
}
