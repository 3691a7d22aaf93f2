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
#include "render/text_draw.h"
#include "render/texture_cache.h"

#include "element_kinds.h"

#include <cmath>
#include <numbers>

static bool smoothing_default = true;

void set_render_smoothing(bool smooth)
{
    smoothing_default = smooth;
}

bool render_smoothing(void)
{
    return smoothing_default;
}

struct PanelRenderer::Impl {
    TextureCache textures;
    TextDrawer text;
    RenderImage image;
    bool smooth = smoothing_default;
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
** Element kinds
*/
static const HostBitmap *image_at(const ElementState &st, size_t n)
{
    return n < st.images.size() ? st.images[n] : nullptr;
}

static void draw_textured(PanelRenderer::Impl &r, const HostBitmap &bmp, const SampleMap &map, PixelRect clip,
                          const HostBitmap *mask, int mask_x, int mask_y)
{
    const Texture &tex = r.textures.get(bmp, levels_for_map(map));
    draw_sampled(r.image, tex, map, clip, mask ? &r.textures.get(*mask, 1) : nullptr, mask_x, mask_y, r.smooth);
}

static void draw_needle(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st)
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
    draw_textured(r, *bmp, m, PixelRect{0, 0, r.image.width, r.image.height}, nullptr, 0, 0);
}

static void draw_sprite(PanelRenderer::Impl &r, const SpriteElement &e, const ElementState &st)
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
    draw_textured(r, *tex, m, PixelRect{0, 0, r.image.width, r.image.height}, window, h.position_x, h.position_y);
}

static void draw_slider(PanelRenderer::Impl &r, const SliderElement &e, const ElementState &st)
{
    const HostBitmap *bmp = image_at(st, 0);
    const double dy = std::floor(st.shift_y * e.scale_y + 0.5);
    if (!bmp || !std::isfinite(dy) || std::fabs(dy) > 1e9)
        return;
    blit_keyed(r.image, *bmp, e.header.position_x, e.header.position_y + (int)dy);
}

static void draw_icon(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st)
{
    if (st.images.empty())
        return;
    /* Nearest image so that a value a rounding error off n still shows n;
    ** NaN shows image 0. */
    const double last = (double)(st.images.size() - 1);
    double n = std::floor(st.value + 0.5);
    n = n >= 0 ? (n <= last ? n : last) : 0.0;
    const HostBitmap *bmp = st.images[(size_t)n];
    if (bmp)
        blit_keyed(r.image, *bmp, h.position_x, h.position_y);
}

static void draw_static_image(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st)
{
    if (const HostBitmap *bmp = image_at(st, 0))
        blit_keyed(r.image, *bmp, h.position_x, h.position_y);
}

static void draw_string(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st)
{
    r.text.draw(r.image, reinterpret_cast<const StringElement &>(h), st.text);
}

static void draw_slider_element(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st)
{
    draw_slider(r, reinterpret_cast<const SliderElement &>(h), st);
}

static void draw_sprite_element(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st)
{
    draw_sprite(r, reinterpret_cast<const SpriteElement &>(h), st);
}

using DrawElement = void (*)(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st);

/* How each kind is drawn.  ORDER: one row per row of element_kind_table
** (element_kinds.h); null where no kind has the number. */
// clang-format off
static const DrawElement element_drawers[] = {
    /* static image */ draw_static_image,
    /* needle */       draw_needle,
    /* string */       draw_string,
    /* slider */       draw_slider_element,
    /* icon */         draw_icon,
    /* (none) */       nullptr,
    /* sprite */       draw_sprite_element,
};
// clang-format on
static_assert(sizeof element_drawers / sizeof element_drawers[0] == ELEMENT_KIND_COUNT, "a drawer per kind");

/* A kind this host does not know is not drawn. */
static void draw_element(PanelRenderer::Impl &r, const ElementHeader &h, const ElementState &st)
{
    if (element_kind_info(h.element_kind) && element_drawers[h.element_kind])
        element_drawers[h.element_kind](r, h, st);
}

/* ---------------------------------------------------------------------
** The tree
*/
static void plot_tree(PanelRenderer::Impl &r, const ElementHeader *el, const RenderScene &scene)
{
    const ElementState *st = scene.state_of(el);
    if (st && !(el->image_flags & IMAGE_HIDDEN))
        draw_element(r, *el, *st);
    if (el->children)
        for (ElementHeader *const *child = el->children; *child; child++)
            plot_tree(r, *child, scene);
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
}

const RenderImage &PanelRenderer::plot(const ElementHeader *root, const RenderScene &scene)
{
    RenderImage &img = impl_->image;
    const ElementState *st = root ? scene.state_of(root) : nullptr;
    const HostBitmap *background = st ? image_at(*st, 0) : nullptr;
    img.width = background ? background->width : 0;
    img.height = background ? background->height : 0;
    /* The root is the opaque ground, drawn whole at the origin of the
    ** coordinates it defines (black where it is hidden); its children go
    ** through the common path. */
    if (background && !(root->image_flags & IMAGE_HIDDEN)) {
        img.pixels.resize((size_t)img.width * (size_t)img.height);
        blit_opaque(img, *background, 0, 0);
    } else {
        img.pixels.assign((size_t)img.width * (size_t)img.height, 0u);
    }
    if (!background)
        return img;
    if (root->children)
        for (ElementHeader *const *child = root->children; *child; child++)
            plot_tree(*impl_, *child, scene);
    return img;
}

RenderImage plot_elements_image(const ElementHeader *root, const RenderScene &scene)
{
    PanelRenderer renderer;
    return renderer.plot(root, scene);
}
