/* check_report_scene.cpp: a gauge drawn for the report without running
** it: its element records are copied out of the module image into host
** memory, each copy's children rebuilt from the tree walk (so that a
** loop or a shared child of the module cannot reach the renderer), its
** host words and pointers into the module cleared; the renderer draws
** the copies with the bitmaps the checks decoded, every value at 0. */
#include "check/check_report.h"

#include "element_kinds.h"
#include "gauge_records.h"
#include "render/panel_render.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

struct CopiedElement {
    std::vector<uint32_t> words;           /* the record, word by word */
    std::vector<ElementHeader *> children; /* null-terminated */
    std::vector<HostBitmap> bitmaps;
    ElementState state;
    ElementHeader *header() { return (ElementHeader *)(void *)words.data(); }
};

class CopiedScene : public RenderScene {
public:
    std::map<const ElementHeader *, const ElementState *> states;
    const ElementState *state_of(const ElementHeader *element) const override
    {
        auto found = states.find(element);
        return found == states.end() ? nullptr : found->second;
    }
};

} // namespace

static std::unique_ptr<CopiedElement> copy_element(const ModuleImage &image, const CheckElement &e)
{
    const ElementKindInfo *kind = element_kind_info(e.kind);
    if (!kind || !image.in_data(e.address, kind->words * 4u))
        return nullptr;
    uint32_t bytes = kind->words * 4u;
    auto copy = std::make_unique<CopiedElement>();
    copy->words.resize(bytes / 4);
    std::memcpy(copy->words.data(), image.bytes_at_rva(image.offset_of(e.address), bytes), bytes);
    ElementHeader *h = copy->header();
    h->gauge = nullptr;
    h->failures = nullptr;
    h->image_flags &= ~IMAGE_HIDDEN; /* the report shows every element */
    if (kind->host_word != HOST_WORD_NONE)
        copy->words[kind->host_word_at] = 0;
    if (element_shows_text(*kind)) {
        StringElement *s = (StringElement *)h;
        s->font_face[sizeof s->font_face - 1] = '\0'; /* the renderer reads it as a text */
    }
    for (std::optional<HostBitmap> &b : load_element_bitmaps(image, e, nullptr)) {
        if (!b)
            return copy; /* drawn without a state: left out, its children drawn */
        copy->bitmaps.push_back(std::move(*b));
    }
    for (const HostBitmap &b : copy->bitmaps)
        copy->state.images.push_back(&b);
    copy->state.text = "";
    return copy;
}

/* A red ring two pixels wide around a box, kept inside the image (so
** that the root's shows along its edges). */
static void outline(RenderImage &img, int x, int y, int w, int h)
{
    int x0 = std::max(x - 2, 0), y0 = std::max(y - 2, 0);
    int x1 = std::min(x + w + 2, img.width), y1 = std::min(y + h + 2, img.height);
    for (int yy = y0; yy < y1; yy++)
        for (int xx = x0; xx < x1; xx++)
            if (xx < x0 + 2 || yy < y0 + 2 || xx >= x1 - 2 || yy >= y1 - 2)
                img.pixels[(size_t)yy * (size_t)img.width + (size_t)xx] = 0x00FF2020u;
}

RenderImage check_draw_gauge(const ModuleImage &image, const CheckGauge &gauge, const std::vector<int> &outlined)
{
    std::vector<std::unique_ptr<CopiedElement>> copies;
    CopiedScene scene;
    for (const CheckElement &e : gauge.elements) {
        std::unique_ptr<CopiedElement> copy = copy_element(image, e);
        CopiedElement *parent = e.parent ? copies[(size_t)e.parent - 1].get() : nullptr;
        if (copy && (e.parent == 0 || parent)) {
            if (!copy->state.images.empty() || element_shows_text(*element_kind_info(e.kind)))
                scene.states[copy->header()] = &copy->state;
            if (parent)
                parent->children.push_back(copy->header());
        } else {
            copy.reset();
        }
        copies.push_back(std::move(copy));
    }
    for (auto &c : copies)
        if (c) {
            c->children.push_back(nullptr);
            c->header()->children = c->children.data();
        }
    if (copies.empty() || !copies[0] || !scene.state_of(copies[0]->header()))
        return RenderImage{};
    RenderImage img = plot_elements_image(copies[0]->header(), scene);
    for (int index : outlined)
        if (index >= 1 && (size_t)index <= gauge.elements.size()) {
            const CheckElement &e = gauge.elements[(size_t)index - 1];
            /* An element without a known box (no bitmap, an unknown kind) is
            ** marked at its position. */
            bool boxed = e.w > 0 && e.h > 0;
            outline(img, boxed ? e.x : e.x - 4, boxed ? e.y : e.y - 4, boxed ? e.w : 8, boxed ? e.h : 8);
        }
    return img;
}
