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

static bool element_covers(const HostElement &e, bool is_root, int x, int y)
{
    const ElementHeader *h = e.record;
    const ElementState &s = e.state;
    const HostBitmap *first = s.images.empty() ? nullptr : s.images[0];
    double dx = x - h->position_x, dy = y - h->position_y;
    switch (h->element_kind) {
    case ELEMENT_STATIC_IMAGE:
        return covers(first, dx, dy, is_root);
    case ELEMENT_STRING: {
        const StringElement *str = (const StringElement *)h;
        return dx >= 0 && dy >= 0 && dx < str->box_width && dy < str->box_height;
    }
    case ELEMENT_ICON: {
        if (s.images.empty())
            return false;
        double n = std::isnan(s.value) ? 0.0 : std::round(s.value);
        size_t k = n < 0 ? 0 : n >= (double)s.images.size() ? s.images.size() - 1 : (size_t)n;
        return covers(s.images[k], dx, dy, false);
    }
    case ELEMENT_SLIDER: {
        const SliderElement *slider = (const SliderElement *)h;
        return covers(first, dx, dy - std::floor(s.shift_y * slider->scale_y + 0.5), false);
    }
    case ELEMENT_NEEDLE: {
        /* Turned back by the needle's clockwise angle about its pivot. */
        double a = s.value / DEGREES_PER_RADIAN;
        double bx = dx * std::cos(a) + dy * std::sin(a) + h->offset_x;
        double by = -dx * std::sin(a) + dy * std::cos(a) + h->offset_y;
        return std::isfinite(a) && covers(first, bx, by, false);
    }
    case ELEMENT_SPRITE:
        return s.images.size() > 1 && covers(s.images[1], dx, dy, false);
    default:
        return false;
    }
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
    const ElementState &s = e.state;
    std::string text = "element " + std::to_string(e.index) + " " + element_kind_name(e.record->element_kind);
    if (!name.empty())
        text += " " + name;
    switch (e.record->element_kind) {
    case ELEMENT_STRING:
        text += ": text " + host_quoted(s.text) + ", value " + host_number(s.value);
        break;
    case ELEMENT_SLIDER:
        text += ": shift_y " + host_number(s.shift_y);
        break;
    case ELEMENT_SPRITE:
        text += ": shift_x " + host_number(s.shift_x) + ", shift_y " + host_number(s.shift_y) + ", turn " +
                host_number(s.turn);
        break;
    case ELEMENT_STATIC_IMAGE:
        text += ":";
        break;
    default:
        text += ": value " + host_number(s.value);
        break;
    }
    text += std::string(text.back() == ':' ? " " : ", ") + (e.hidden() ? "hidden" : "shown") + " (image_flags " +
            host_hex(e.record->image_flags) + ")";
    return text;
}
