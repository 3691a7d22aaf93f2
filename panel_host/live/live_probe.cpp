/* live_probe.cpp: the element under a gauge point (live_probe.h). */
#include "live/live_probe.h"

#include "base/host_text.h"

#include <cmath>

#define DEGREES_PER_RADIAN 57.29577951308232

/* The bitmap's pixel at (bx, by), rounded to the nearest pixel; true when
** it lies inside and is not black (or opaque is set, for the root). */
static bool covers(const HostBitmap *bitmap, double bx, double by, bool opaque)
{
    if (!bitmap || bitmap->width <= 0)
        return false;
    long px = std::lround(bx), py = std::lround(by);
    if (px < 0 || py < 0 || px >= bitmap->width || py >= bitmap->height)
        return false;
    return opaque || (bitmap->at((int)px, (int)py) & 0x00FFFFFFu) != 0;
}

/* Whether an element's drawing covers (dx, dy), a point relative to its
** position. */
typedef bool (*CoverTest)(const ElementHeader &h, const ElementState &s, bool is_root, double dx, double dy);

static const HostBitmap *first_image(const ElementState &s)
{
    return s.images.empty() ? nullptr : s.images[0];
}

static bool static_image_covers(const ElementHeader &, const ElementState &s, bool is_root, double dx, double dy)
{
    return covers(first_image(s), dx, dy, is_root);
}

static bool needle_covers(const ElementHeader &h, const ElementState &s, bool, double dx, double dy)
{
    /* Turned back by the needle's clockwise angle about its pivot. */
    double a = s.value / DEGREES_PER_RADIAN;
    double bx = dx * std::cos(a) + dy * std::sin(a) + h.offset_x;
    double by = -dx * std::sin(a) + dy * std::cos(a) + h.offset_y;
    return std::isfinite(a) && covers(first_image(s), bx, by, false);
}

static bool string_covers(const ElementHeader &h, const ElementState &, bool, double dx, double dy)
{
    const StringElement &str = reinterpret_cast<const StringElement &>(h);
    return dx >= 0 && dy >= 0 && dx < str.box_width && dy < str.box_height;
}

static bool slider_covers(const ElementHeader &h, const ElementState &s, bool, double dx, double dy)
{
    const SliderElement &slider = reinterpret_cast<const SliderElement &>(h);
    return covers(first_image(s), dx, dy - std::floor(s.shift_y * slider.scale_y + 0.5), false);
}

static bool icon_covers(const ElementHeader &, const ElementState &s, bool, double dx, double dy)
{
    if (s.images.empty())
        return false;
    double n = std::isnan(s.value) ? 0.0 : std::round(s.value);
    size_t k = n < 0 ? 0 : n >= (double)s.images.size() ? s.images.size() - 1 : (size_t)n;
    return covers(s.images[k], dx, dy, false);
}

static bool sprite_covers(const ElementHeader &, const ElementState &s, bool, double dx, double dy)
{
    return s.images.size() > 1 && covers(s.images[1], dx, dy, false);
}

/* Each kind's test.  ORDER: one row per row of element_kind_table
** (element_kinds.h); null where no kind has the number. */
// clang-format off
static const CoverTest cover_tests[] = {
    /* static image */ static_image_covers,
    /* needle */       needle_covers,
    /* string */       string_covers,
    /* slider */       slider_covers,
    /* icon */         icon_covers,
    /* (none) */       nullptr,
    /* sprite */       sprite_covers,
};
// clang-format on
static_assert(sizeof cover_tests / sizeof cover_tests[0] == ELEMENT_KIND_COUNT, "a cover test per kind");

static bool element_covers(const HostElement &e, bool is_root, int x, int y)
{
    const ElementHeader *h = e.record;
    if (!element_kind_info(h->element_kind) || !cover_tests[h->element_kind])
        return false;
    return cover_tests[h->element_kind](*h, e.state, is_root, x - h->position_x, y - h->position_y);
}

ElementProbe probe_elements(const ElementServices &elements, int x, int y)
{
    ElementProbe probe;
    for (const auto &e : elements.elements()) {
        if (!elements.state_of(e->record) || !element_covers(*e, e->record == elements.root(), x, y))
            continue;
        if (e->hidden())
            probe.hidden.push_back(e.get());
        else
            probe.shown = e.get();
    }
    return probe;
}

std::string describe_element(const HostElement &e, const std::string &name)
{
    std::string text = "element " + std::to_string(e.index) + " " + element_kind_name(e.record->element_kind);
    if (!name.empty())
        text += " " + name;
    text += ":";
    for (const std::string &fact : element_shown_facts(e))
        text += " " + fact + ",";
    return text + " " + (e.hidden() ? "hidden" : "shown") + " (image_flags " + host_hex(e.record->image_flags) + ")";
}
