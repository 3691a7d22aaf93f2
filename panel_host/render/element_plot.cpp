/* element_plot.cpp: walks the element tree and draws each kind of element.
**
** Geometry, with integer points at pixel centres (bitmap_draw.h):
**   needle  bitmap point (offset_x, offset_y) lies on (position_x,
**           position_y); the bitmap turns clockwise by the value about it.
**   sprite  the texture's centre lies on the window's centre, scaled down
**           by texture_scale; shifted by (shift_x scale_x, shift_y
**           scale_y) gauge pixels along the texture's own axes; the whole
**           turned counter-clockwise by turn scale_rot degrees about
**           (offset_x, offset_y); seen only through the non-black pixels
**           of the window bitmap, whose top-left pixel is the position.
**   slider  the bitmap's top-left pixel at the position moved down by
**           shift_y scale_y, rounded to the nearest pixel.
**   icon    image n at the position, n the value rounded to the nearest
**           whole number and held within the images present.
*/
#include "render/panel_render.h"

#include "render/bitmap_draw.h"
#include "render/sample_replay.h"
#include "render/text_draw.h"
#include "render/texture_cache.h"

#include "element_kinds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

static bool smoothing_default = true;

void set_render_smoothing(bool smooth)
{
    smoothing_default = smooth;
}

bool render_smoothing(void)
{
    return smoothing_default;
}

/* What one element is drawn from, as its kind's geometry resolves it: a
** copy of a bitmap, a sampled bitmap, or a text picture; and the image
** pixels it may touch.  Two equal plans draw the same pixels (bitmaps are
** told apart by address, storage and size, as the texture cache does). */
struct BitmapId {
    const HostBitmap *bitmap = nullptr;
    const uint32_t *pixels = nullptr;
    int width = 0, height = 0;
    bool operator==(const BitmapId &) const = default;
};

static BitmapId id_of(const HostBitmap *bmp)
{
    return bmp ? BitmapId{bmp, bmp->pixels.data(), bmp->width, bmp->height} : BitmapId{};
}

/* Coefficients equal as numbers (a map with NaN counts as changed, and
** draws nothing either way). */
static bool same_map(const SampleMap &a, const SampleMap &b)
{
    return a.ax == b.ax && a.bx == b.bx && a.cx == b.cx && a.ay == b.ay && a.by == b.by && a.cy == b.cy;
}

struct DrawPlan {
    enum Op { NONE, KEYED_COPY, SAMPLED, TEXT } op = NONE;
    BitmapId bitmap;      /* copied or sampled */
    BitmapId mask;        /* a sprite's window */
    int x = 0, y = 0;     /* copy: top-left pixel; sampled: the window's */
    SampleMap map{};      /* sampled */
    TextKey text;         /* text, drawn at (x, y) */
    SampledSetup sampled; /* sampled: worked out when first drawn, for each region drawn */
    PixelRect rect{};     /* image pixels it may touch */
    /* Sampled: the textures from the cache, for this plot's drawing. */
    const Texture *tex = nullptr, *mask_tex = nullptr;
    /* Sampled and still: its samples, laid again over a changed ground;
    ** refused once keeping them failed, until the plan changes. */
    SampleReplay replay;
    bool replay_refused = false;

    /* Draws nothing; the text's storage is kept for the next plan. */
    void reset()
    {
        op = NONE;
        bitmap = mask = BitmapId{};
        x = y = 0;
        map = SampleMap{};
        tex = mask_tex = nullptr;
        text.clear();
        sampled = SampledSetup{};
        rect = PixelRect{0, 0, 0, 0};
        replay.clear();
        replay_refused = false;
    }
    bool same_drawing(const DrawPlan &o) const
    {
        return op == o.op && bitmap == o.bitmap && mask == o.mask && x == o.x && y == o.y && same_map(map, o.map) &&
               text == o.text;
    }
};

struct PlannedElement {
    const ElementHeader *element;
    DrawPlan plan;
    unsigned still = 0; /* plots in a row before this one with this plan (at most still_most) */
};

/* The ground with one keyed copy (the cover) already on it, so that a
** region starts from both at the cost of one copy; kept while neither
** changes.  One image of the ground's size. */
struct Backdrop {
    BitmapId ground, cover;
    int cover_x = 0, cover_y = 0;
    HostBitmap image;
};

/* Where a sprite's window lets it draw over the cover's opaque pixels,
** as runs of the cover: what the cover must be copied again over once
** the sprite is drawn.  usable is false where the runs are too many. */
struct UnderCover {
    BitmapId cover, mask;
    int cover_x, cover_y, mask_x, mask_y;
    bool usable;
    KeyedRuns runs;
};

struct PanelRenderer::Impl {
    TextureCache textures;
    Backdrop backdrop;
    /* This plot's cover (an index into planned), or none: a keyed copy
    ** whose plan has stood for cover_after plots, so that one that comes
    ** and goes does not rebuild the backdrop at every change. */
    static constexpr size_t no_cover = (size_t)-1;
    static constexpr unsigned cover_after = 4, still_most = 1000;
    size_t cover = no_cover;
    /* At most most_under of them (a sprite past that counts by its
    ** rectangle), each at most a quarter of its cover's size. */
    static constexpr size_t most_under = 16;
    std::vector<UnderCover> under;
    TextDrawer text;
    RenderImage image;
    bool smooth = smoothing_default;
    /* The last plot: its root bitmap (null while nothing is drawn) and
    ** each element it walked, in drawing order; and this plot's. */
    BitmapId ground;
    bool ground_hidden = false;
    bool drawn_smooth = false;
    std::vector<PlannedElement> drawn, planned;
    /* While an element is planned: its plan in the last plot, or null. */
    DrawPlan *last = nullptr;
    /* A sampled drawing still for replay_after plots keeps its samples
    ** when next composed, each at most replay_bytes_one, all together
    ** at most replay_bytes_all (a 238 x 239 gauge's whole picture is 0.2
    ** MiB); one that moves never pays for them. */
    static constexpr unsigned replay_after = 4;
    static constexpr size_t replay_bytes_one = (size_t)1 << 20, replay_bytes_all = (size_t)4 << 20;
};

/* ---------------------------------------------------------------------
** Angles
*/

/* cos and sin of deg degrees, with a and a + 360 giving the very same
** numbers and the quarter turns exact, so that those draw pixel for pixel. */
static void turn_of(double deg, double *c, double *s)
{
    double a = std::fmod(deg, 360.0);
    if (a < 0)
        a += 360.0;
    if (a == 0.0 || a == 360.0) {
        *c = 1;
        *s = 0;
        return;
    }
    if (a == 90.0) {
        *c = 0;
        *s = 1;
        return;
    }
    if (a == 180.0) {
        *c = -1;
        *s = 0;
        return;
    }
    if (a == 270.0) {
        *c = 0;
        *s = -1;
        return;
    }
    const double r = a * (std::numbers::pi / 180.0);
    *c = std::cos(r);
    *s = std::sin(r);
}

/* ---------------------------------------------------------------------
** Element kinds: each resolves its record and state into a plan
*/
static const HostBitmap *image_at(const ElementState &st, size_t n)
{
    return n < st.images.size() ? st.images[n] : nullptr;
}

static const Texture *mask_texture(PanelRenderer::Impl &r, const DrawPlan &p)
{
    return p.mask.bitmap ? &r.textures.get(*p.mask.bitmap, 1) : nullptr;
}

static const Texture &sampled_texture(PanelRenderer::Impl &r, const DrawPlan &p)
{
    return r.textures.get(*p.bitmap.bitmap, levels_for_map(p.map));
}

static void plan_sampled(PanelRenderer::Impl &r, const HostBitmap &bmp, const SampleMap &map, const HostBitmap *mask,
                         int mask_x, int mask_y, DrawPlan *p)
{
    p->op = DrawPlan::SAMPLED;
    p->bitmap = id_of(&bmp);
    p->mask = id_of(mask);
    p->x = mask_x;
    p->y = mask_y;
    p->map = map;
    /* The same drawing as the last plot's: its textures, pixels and
    ** kept samples too. */
    if (r.last && r.last->same_drawing(*p)) {
        p->tex = r.last->tex;
        p->mask_tex = r.last->mask_tex;
        p->rect = r.last->rect;
        p->replay = std::move(r.last->replay);
        p->replay_refused = r.last->replay_refused;
        return;
    }
    p->tex = &sampled_texture(r, *p);
    p->mask_tex = mask_texture(r, *p);
    p->rect = sampled_rect(r.image, *p->tex, map, image_rect(r.image), p->mask_tex, mask_x, mask_y);
}

static void plan_keyed_copy(PanelRenderer::Impl &r, const HostBitmap &bmp, int x, int y, DrawPlan *p)
{
    p->op = DrawPlan::KEYED_COPY;
    p->bitmap = id_of(&bmp);
    p->x = x;
    p->y = y;
    p->rect = bitmap_rect(r.image, bmp.width, bmp.height, x, y);
}

static void plan_needle(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st, DrawPlan *p)
{
    const HostBitmap *bmp = image_at(st, 0);
    if (!bmp)
        return;
    double c, s;
    turn_of(st.value, &c, &s);
    /* Image point p shows the bitmap point offset + R(-value)(p - position). */
    const double px = h.position_x, py = h.position_y;
    SampleMap m;
    m.ax = c;
    m.bx = s;
    m.cx = h.offset_x - c * px - s * py;
    m.ay = -s;
    m.by = c;
    m.cy = h.offset_y + s * px - c * py;
    plan_sampled(r, *bmp, m, nullptr, 0, 0, p);
}

static void plan_sprite(PanelRenderer::Impl &r, const SpriteElement &e, const ElementState &st, DrawPlan *p)
{
    const HostBitmap *tex = image_at(st, 0);
    const HostBitmap *window = image_at(st, 1);
    if (!tex || !window)
        return;
    const ElementHeader &h = e.header;
    double c, s;
    turn_of(st.turn * e.rot.scale, &c, &s);
    const double kx = e.texture_scale_x, ky = e.texture_scale_y;
    const double sx = st.shift_x * e.x.scale, sy = st.shift_y * e.y.scale;
    /* Window and texture centres, in pixel-centre coordinates. */
    const double wcx = h.position_x + (window->width - 1) / 2.0, wcy = h.position_y + (window->height - 1) / 2.0;
    const double tcx = (tex->width - 1) / 2.0, tcy = (tex->height - 1) / 2.0;
    const double ox = h.offset_x, oy = h.offset_y;
    /* Image point p: undo the counter-clockwise turn about the centre,
    ** q = o + R_cw(turn)(p - o); then the shift and the placement,
    ** t = tc + k (q - shift - wc). */
    SampleMap m;
    m.ax = kx * c;
    m.bx = -kx * s;
    m.cx = tcx + kx * (ox - c * ox + s * oy - sx - wcx);
    m.ay = ky * s;
    m.by = ky * c;
    m.cy = tcy + ky * (oy - s * ox - c * oy - sy - wcy);
    plan_sampled(r, *tex, m, window, h.position_x, h.position_y, p);
}

static void plan_slider(PanelRenderer::Impl &r, const SliderElement &e, const ElementState &st, DrawPlan *p)
{
    const HostBitmap *bmp = image_at(st, 0);
    const double dy = std::floor(st.shift_y * e.scale_y + 0.5);
    if (!bmp || !std::isfinite(dy) || std::fabs(dy) > 1e9)
        return;
    plan_keyed_copy(r, *bmp, e.header.position_x, e.header.position_y + (int)dy, p);
}

static void plan_icon(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st, DrawPlan *p)
{
    if (st.images.empty())
        return;
    /* Nearest image so that a value a rounding error off n still shows n;
    ** NaN shows image 0. */
    const double last = (double)(st.images.size() - 1);
    double n = std::floor(st.value + 0.5);
    n = n >= 0 ? (n <= last ? n : last) : 0.0;
    if (const HostBitmap *bmp = st.images[(size_t)n])
        plan_keyed_copy(r, *bmp, h.position_x, h.position_y, p);
}

static void plan_static_image(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st, DrawPlan *p)
{
    if (const HostBitmap *bmp = image_at(st, 0))
        plan_keyed_copy(r, *bmp, h.position_x, h.position_y, p);
}

static void plan_string(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st, DrawPlan *p)
{
    const StringElement &e = reinterpret_cast<const StringElement &>(h);
    if (e.box_width <= 0 || e.box_height <= 0)
        return;
    p->op = DrawPlan::TEXT;
    p->x = h.position_x;
    p->y = h.position_y;
    text_key(e, st.text, &p->text);
    p->rect = bitmap_rect(r.image, e.box_width, e.box_height, h.position_x, h.position_y);
}

static void plan_slider_element(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st, DrawPlan *p)
{
    plan_slider(r, reinterpret_cast<const SliderElement &>(h), st, p);
}

static void plan_sprite_element(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st, DrawPlan *p)
{
    plan_sprite(r, reinterpret_cast<const SpriteElement &>(h), st, p);
}

using PlanElement = void (*)(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st, DrawPlan *p);

/* How each kind is drawn.  ORDER: one row per row of element_kind_table
** (element_kinds.h); null where no kind has the number. */
// clang-format off
static const PlanElement element_planners[] = {
    /* static image */ plan_static_image,
    /* needle */       plan_needle,
    /* string */       plan_string,
    /* slider */       plan_slider_element,
    /* icon */         plan_icon,
    /* (none) */       nullptr,
    /* sprite */       plan_sprite_element,
};
// clang-format on
static_assert(sizeof element_planners / sizeof element_planners[0] == ELEMENT_KIND_COUNT, "a planner per kind");

/* Keeps the samples of e's sampled drawing once it has stood for
** replay_after plots, within the bounds; false where it does not. */
static bool keep_samples(PanelRenderer::Impl &r, PlannedElement &e)
{
    DrawPlan &p = e.plan;
    if (p.replay_refused || e.still < PanelRenderer::Impl::replay_after)
        return false;
    size_t in_use = 0;
    for (const PlannedElement &o : r.planned)
        in_use += o.plan.replay.bytes();
    const size_t room = PanelRenderer::Impl::replay_bytes_all - std::min(in_use, PanelRenderer::Impl::replay_bytes_all);
    p.replay_refused = !p.replay.keep(r.image, p.sampled, std::min(room, PanelRenderer::Impl::replay_bytes_one));
    return !p.replay_refused;
}

/* Draws the pixels of element e's plan that lie inside `only`. */
static void draw_plan(PanelRenderer::Impl &r, PlannedElement &e, PixelRect only)
{
    DrawPlan &p = e.plan;
    switch (p.op) {
    case DrawPlan::NONE:
        break;
    case DrawPlan::KEYED_COPY:
        blit_keyed(r.image, *p.bitmap.bitmap, p.x, p.y, only);
        break;
    case DrawPlan::SAMPLED:
        if (p.replay.kept()) {
            p.replay.replay(r.image, only);
            break;
        }
        /* Worked out once for all the regions of this plot, and only
        ** for a drawing that meets one. */
        if (!p.sampled.tex)
            prepare_sampled(r.image, *p.tex, p.map, image_rect(r.image), p.mask_tex, p.x, p.y, r.smooth, &p.sampled);
        if (keep_samples(r, e))
            p.replay.replay(r.image, only);
        else
            draw_prepared(r.image, p.sampled, only);
        break;
    case DrawPlan::TEXT:
        r.text.draw(r.image, e.element, p.text, p.x, p.y, only);
        break;
    }
}

/* ---------------------------------------------------------------------
** The tree and the changed regions
*/

/* Each element in drawing order, with its plan; an element with
** IMAGE_HIDDEN, without a state or of a kind this host does not know
** draws nothing, while its children are still drawn. */
static void plan_tree(PanelRenderer::Impl &r, const ElementHeader *el, const RenderScene &scene, size_t *n)
{
    if (*n == r.planned.size())
        r.planned.emplace_back();
    PlannedElement &slot = r.planned[(*n)++];
    slot.element = el;
    slot.still = 0;
    slot.plan.reset();
    const ElementState *st = scene.state_of(el);
    const size_t k = *n - 1;
    r.last = k < r.drawn.size() && r.drawn[k].element == el ? &r.drawn[k].plan : nullptr;
    if (st && !(el->image_flags & IMAGE_HIDDEN) && element_kind_info(el->element_kind) &&
        element_planners[el->element_kind])
        element_planners[el->element_kind](r, *el, *st, &slot.plan);
    r.last = nullptr;
    if (el->children)
        for (ElementHeader *const *child = el->children; *child; child++)
            plan_tree(r, *child, scene, n);
}

/* The rectangles to redraw, kept apart: a new one is cut into the pieces
** that no kept one covers, so that no pixel is composed twice; past
** `most` pieces the region becomes their bounding box. */
struct DirtyRegion {
    static constexpr size_t most = 32;
    PixelRect rects[most + 4];
    size_t count = 0;

    static PixelRect bounds(PixelRect a, PixelRect b)
    {
        return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    }

    /* Adds the part of r that rects[from..] leaves uncovered. */
    void add_from(PixelRect r, size_t from)
    {
        for (size_t k = from; k < count; k++) {
            const PixelRect c = rect_intersection(r, rects[k]);
            if (rect_empty(c))
                continue;
            /* Above, below, left and right of the covered part. */
            const PixelRect pieces[4] = {
                {r.x0, r.y0, r.x1, c.y0},
                {r.x0, c.y1, r.x1, r.y1},
                {r.x0, c.y0, c.x0, c.y1},
                {c.x1, c.y0, r.x1, c.y1}
            };
            for (const PixelRect &p : pieces)
                if (!rect_empty(p))
                    add_from(p, k + 1);
            return;
        }
        if (count < most) {
            rects[count++] = r;
            return;
        }
        for (size_t k = 0; k < count; k++)
            r = bounds(r, rects[k]);
        rects[0] = r;
        count = 1;
    }
    void add(PixelRect r)
    {
        if (!rect_empty(r))
            add_from(r, 0);
    }
};

/* The rectangles where something changed, two that overlap or nearly
** touch taken as their bounding box when it is no larger than the two
** together: a region composes the same pixels whichever way it is cut,
** and each piece costs every element that meets it the set-up of its
** rows again (a needle turning past the card's square would otherwise
** cut strips beside it).  Past `most` they all become one. */
struct ChangedRects {
    static constexpr size_t most = 64;
    PixelRect rects[most];
    size_t count = 0;

    static long long area(PixelRect a) { return (long long)(a.x1 - a.x0) * (a.y1 - a.y0); }

    void add(PixelRect r)
    {
        if (rect_empty(r))
            return;
        for (size_t k = 0; k < count;) {
            const PixelRect b = DirtyRegion::bounds(r, rects[k]);
            if (area(b) <= area(r) + area(rects[k])) {
                /* Taken out and the box added again, so that it meets the others. */
                r = b;
                rects[k] = rects[--count];
                k = 0;
            } else {
                k++;
            }
        }
        if (count < most) {
            rects[count++] = r;
            return;
        }
        for (size_t k = 0; k < count; k++)
            r = DirtyRegion::bounds(r, rects[k]);
        rects[0] = r;
        count = 1;
    }
};

/* ---------------------------------------------------------------------
** The cover: a keyed copy that did not change, laid on the ground once
*/

/* The largest keyed copy whose plan has stood, or no_cover: its
** opaque pixels hide whatever lies below it, so that beneath them only
** the pixels that the elements below it touch need it again. */
static size_t choose_cover(const PanelRenderer::Impl &r)
{
    size_t best = PanelRenderer::Impl::no_cover;
    long long best_area = 0;
    if (r.ground_hidden)
        return best;
    for (size_t k = 0; k < r.planned.size(); k++) {
        const DrawPlan &p = r.planned[k].plan;
        if (p.op != DrawPlan::KEYED_COPY || r.planned[k].still < PanelRenderer::Impl::cover_after)
            continue;
        const long long area = rect_empty(p.rect) ? 0 : (long long)(p.rect.x1 - p.rect.x0) * (p.rect.y1 - p.rect.y0);
        if (area > best_area) {
            best = k;
            best_area = area;
        }
    }
    return best;
}

/* The backdrop of ground and the cover c, built again when either changed. */
static void build_backdrop(PanelRenderer::Impl &r, const HostBitmap &ground, const DrawPlan &c)
{
    Backdrop &b = r.backdrop;
    if (b.ground == id_of(&ground) && b.cover == c.bitmap && b.cover_x == c.x && b.cover_y == c.y)
        return;
    b.ground = id_of(&ground);
    b.cover = c.bitmap;
    b.cover_x = c.x;
    b.cover_y = c.y;
    /* Drawn as an image, kept as a bitmap to copy from. */
    RenderImage layered{ground.width, ground.height, std::move(b.image.pixels)};
    layered.pixels.resize(ground.pixels.size());
    blit_opaque(layered, ground, 0, 0);
    blit_keyed(layered, *c.bitmap.bitmap, c.x, c.y);
    b.image = HostBitmap{layered.width, layered.height, std::move(layered.pixels)};
}

/* The runs of the cover c under sprite plan p's window, or null. */
static const KeyedRuns *under_cover(PanelRenderer::Impl &r, const DrawPlan &c, const DrawPlan &p)
{
    for (const UnderCover &u : r.under)
        if (u.cover == c.bitmap && u.cover_x == c.x && u.cover_y == c.y && u.mask == p.mask && u.mask_x == p.x &&
            u.mask_y == p.y)
            return u.usable ? &u.runs : nullptr;
    if (r.under.size() >= PanelRenderer::Impl::most_under)
        return nullptr;
    /* The cover's pixels with those outside the window made black. */
    const HostBitmap &cover = *c.bitmap.bitmap, &window = *p.mask.bitmap;
    HostBitmap both = cover;
    for (int y = 0; y < both.height; y++)
        for (int x = 0; x < both.width; x++) {
            const long long wx = (long long)x + c.x - p.x, wy = (long long)y + c.y - p.y;
            if (wx < 0 || wy < 0 || wx >= window.width || wy >= window.height ||
                !(window.at((int)wx, (int)wy) & 0x00FFFFFFu))
                both.pixels[(size_t)y * (size_t)both.width + (size_t)x] = 0;
        }
    UnderCover &u = r.under.emplace_back(UnderCover{c.bitmap, p.mask, c.x, c.y, p.x, p.y, false, {}});
    u.usable = keyed_runs(both, &u.runs);
    return u.usable ? &u.runs : nullptr;
}

/* The cover c copied again over what the elements below it (planned[0 ..
** c)) may have drawn in `only`: a sprite's window through its runs, the
** others' rectangles as one box. */
static void cover_again(PanelRenderer::Impl &r, const DrawPlan &c, PixelRect only)
{
    const PixelRect within = rect_intersection(c.rect, only);
    PixelRect box{within.x1, within.y1, within.x0, within.y0};
    for (size_t k = 0; k < r.cover; k++) {
        const DrawPlan &p = r.planned[k].plan;
        const PixelRect part = rect_intersection(p.rect, within);
        if (p.op == DrawPlan::NONE || rect_empty(part))
            continue;
        if (p.op == DrawPlan::SAMPLED && p.mask.bitmap)
            if (const KeyedRuns *runs = under_cover(r, c, p)) {
                blit_keyed_runs(r.image, *c.bitmap.bitmap, *runs, c.x, c.y, part);
                continue;
            }
        box = PixelRect{std::min(box.x0, part.x0), std::min(box.y0, part.y0), std::max(box.x1, part.x1),
                        std::max(box.y1, part.y1)};
    }
    if (!rect_empty(box))
        blit_keyed(r.image, *c.bitmap.bitmap, c.x, c.y, box);
}

/* Composes the region `only` from the ground up: the root, then every
** element whose pixels meet it, in order; with a cover, from the backdrop
** up, the cover copied again only where the elements below it drew. */
static void compose(PanelRenderer::Impl &r, const HostBitmap *ground, PixelRect only)
{
    RenderImage &img = r.image;
    if (r.cover != PanelRenderer::Impl::no_cover) {
        blit_opaque(img, r.backdrop.image, 0, 0, only);
    } else if (ground && !r.ground_hidden) {
        blit_opaque(img, *ground, 0, 0, only);
    } else {
        for (int y = only.y0; y < only.y1; y++)
            std::fill(img.pixels.begin() + (ptrdiff_t)y * img.width + only.x0,
                      img.pixels.begin() + (ptrdiff_t)y * img.width + only.x1, 0u);
    }
    for (size_t k = 0; k < r.planned.size(); k++) {
        PlannedElement &e = r.planned[k];
        const PixelRect part = rect_intersection(e.plan.rect, only);
        if (k == r.cover)
            cover_again(r, e.plan, only); /* already on the backdrop: only where those below drew */
        else if (!rect_empty(part))
            draw_plan(r, e, part);
    }
}

PanelRenderer::PanelRenderer() : impl_(std::make_unique<Impl>()) {}
PanelRenderer::~PanelRenderer() = default;

void PanelRenderer::set_smoothing(bool smooth)
{
    impl_->smooth = smooth;
}

void PanelRenderer::forget_cached()
{
    impl_->textures.clear();
    impl_->text.clear();
    impl_->backdrop = Backdrop{};
    impl_->under.clear();
    impl_->ground = BitmapId{};
    impl_->drawn.clear();
}

/* The root is the opaque ground, drawn whole at the origin of the
** coordinates it defines (black where it is hidden); its children go
** through the common path.  Only what differs from the last plot is
** composed again: the old and new pixels of every element whose plan
** changed; everything, when the root, the element list or the smoothing
** changed. */
const RenderImage &PanelRenderer::plot(const ElementHeader *root, const RenderScene &scene)
{
    Impl &r = *impl_;
    RenderImage &img = r.image;
    const ElementState *st = root ? scene.state_of(root) : nullptr;
    const HostBitmap *background = st ? image_at(*st, 0) : nullptr;
    if (!background) {
        img.width = img.height = 0;
        img.pixels.clear();
        r.ground = BitmapId{};
        r.drawn.clear();
        return img;
    }
    const bool hidden = (root->image_flags & IMAGE_HIDDEN) != 0;
    const bool same_ground = r.ground == id_of(background) && r.ground_hidden == hidden && r.drawn_smooth == r.smooth &&
                             img.width == background->width && img.height == background->height;
    img.width = background->width;
    img.height = background->height;
    img.pixels.resize((size_t)img.width * (size_t)img.height);
    r.ground = id_of(background);
    r.ground_hidden = hidden;
    r.drawn_smooth = r.smooth;
    /* Nothing of the last plot is kept for another ground: planning
    ** takes over the sampled drawings that stay the same. */
    if (!same_ground)
        r.drawn.clear();

    size_t n = 0;
    if (root->children)
        for (ElementHeader *const *child = root->children; *child; child++)
            plan_tree(r, *child, scene, &n);
    r.planned.resize(n);
    /* Samples not taken over belong to drawings gone. */
    for (PlannedElement &e : r.drawn)
        e.plan.replay.clear();

    ChangedRects changed;
    bool everything = !same_ground || r.drawn.size() != n;
    for (size_t k = 0; k < n && !everything; k++) {
        const DrawPlan &was = r.drawn[k].plan, &now = r.planned[k].plan;
        if (r.drawn[k].element != r.planned[k].element)
            everything = true;
        else if (now.same_drawing(was)) {
            r.planned[k].still = std::min(r.drawn[k].still + 1, PanelRenderer::Impl::still_most);
        } else {
            changed.add(was.rect);
            changed.add(now.rect);
        }
    }
    DirtyRegion dirty;
    r.cover = PanelRenderer::Impl::no_cover;
    if (everything) {
        dirty.add(image_rect(img));
    } else {
        r.cover = changed.count ? choose_cover(r) : PanelRenderer::Impl::no_cover;
        if (r.cover != PanelRenderer::Impl::no_cover)
            build_backdrop(r, *background, r.planned[r.cover].plan);
        /* Largest first: a kept rectangle stays whole and the later ones
        ** are cut around it, so the card's square is not cut up. */
        std::sort(changed.rects, changed.rects + changed.count,
                  [](PixelRect a, PixelRect b) { return ChangedRects::area(a) > ChangedRects::area(b); });
        for (size_t k = 0; k < changed.count; k++)
            dirty.add(changed.rects[k]);
    }
    for (size_t k = 0; k < dirty.count; k++)
        compose(r, background, dirty.rects[k]);
    std::swap(r.drawn, r.planned);
    return img;
}

RenderImage plot_elements_image(const ElementHeader *root, const RenderScene &scene)
{
    PanelRenderer renderer;
    return renderer.plot(root, scene);
}
