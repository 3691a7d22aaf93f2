/* panel_render.h: composes a gauge's element tree into an image, and writes
** images as PNG files.
**
** The renderer walks the element records from the root and asks a
** RenderScene (render_scene.h) for each element's loaded bitmaps and
** values; it never calls the gauge.  Typical use in the host:
**
**     PanelRenderer renderer;                 // one per loaded gauge
**     const RenderImage &frame = renderer.plot(root, scene);   // each plot_elements
**     write_png("frame.png", frame, &error);
**
** PanelRenderer keeps per-bitmap sampling data, the last picture with what
** each element was drawn from (a plot redraws only the regions where that
** changed), the root's bitmap with its largest still keyed copy laid on
** it (one image of its size; a region starts from it, the copy drawn
** again only where the elements below it drew), the samples of each
** sampled drawing that stood still (blended again over a changed ground
** instead of sampled; at most 4 MiB) and the drawn texts of
** each string element between plots, keyed by address: call
** forget_cached() when the scene's bitmaps are freed or reloaded
** (kill_elements, unload) or rewritten in place.
** plot_elements_image() is the one-shot form with nothing kept.
**
** Drawing rules (README.md gives the geometry in full):
**   - each element is drawn before its children, children in array order;
**     an element with IMAGE_HIDDEN in image_flags, or without a state in
**     the scene, is left out while its children are still drawn;
**   - pure black is transparent in every bitmap but the root's;
**   - turned and scaled bitmaps are sampled bilinearly with black as
**     alpha 0 before filtering, so no dark fringe appears at their edges.
*/
#ifndef PANEL_RENDER_H
#define PANEL_RENDER_H

#include "render/render_scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PanelRenderer {
public:
    PanelRenderer();
    ~PanelRenderer();
    PanelRenderer(const PanelRenderer &) = delete;
    PanelRenderer &operator=(const PanelRenderer &) = delete;

    /* Draws the tree under root into an image of the root bitmap's size
    ** and returns it; the image stays valid until the next plot.  A root
    ** without a state or bitmap gives a 0 x 0 image. */
    const RenderImage &plot(const ElementHeader *root, const RenderScene &scene);

    /* Drops everything kept between plots; the next plot draws it all. */
    void forget_cached();

    /* Smoothing of turned and scaled bitmaps (bilinear, from reduced
    ** copies below half size); off takes each pixel from the bitmap's
    ** nearest texel.  A renderer starts with render_smoothing(). */
    void set_smoothing(bool smooth);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

/* The smoothing every renderer made from now on starts with (on unless
** set): panelhost's --smooth off sets it for the whole run. */
void set_render_smoothing(bool smooth);
bool render_smoothing(void);

/* One-shot plot: the same picture as PanelRenderer::plot. */
RenderImage plot_elements_image(const ElementHeader *root, const RenderScene &scene);

/* Writes img as an 8-bit RGB PNG, beside its name and then renamed into
** place (base/output_file.h), at a Windows path (under Wine a path that
** starts with / lies on drive Z:, the Unix root).  On failure returns
** false and, when error is not null, says why. */
bool write_png(const std::string &path, const RenderImage &img, std::string *error);
/* img as the bytes of an 8-bit RGB PNG file (for files and for pictures
** inlined in HTML); false with *error set when img is empty or the
** encoder fails.  The program's one PNG encoder. */
bool png_bytes(const RenderImage &img, std::vector<unsigned char> *png, std::string *error);
/* The same bytes, or HostError (base/host_error.h) saying why not. */
std::vector<unsigned char> png_file_bytes(const RenderImage &img);

/* The frames side by side, left to right, gap pixels of gap_color
** (0x00RRGGBB) between them; the strip is as tall as the tallest frame,
** and shorter frames are padded below with gap_color. */
RenderImage image_strip(const std::vector<RenderImage> &frames, int gap = 4, uint32_t gap_color = 0x00404040u);

/* img enlarged factor times with every pixel a factor x factor block
** (factor below 1 counts as 1); for looking at small pictures. */
RenderImage image_scaled(const RenderImage &img, int factor);

/* Draws src into dst with its top-left pixel at (x, y), scaled to width x
** height, as a panel window shows a gauge: pure black is transparent; at
** src's own size it is copied pixel for pixel, else sampled bilinearly
** like a scaled bitmap (a copy reduced by 2 x 2 averages below half
** size; the nearest pixel with render_smoothing() off).  Only dst's
** pixels inside the box are touched. */
void draw_image_in_box(RenderImage &dst, const RenderImage &src, int x, int y, int width, int height);

/* The face that string elements asking for `requested` at `weight` are
** drawn with: the requested face where the system has it, else its
** substitute for that weight from a Debian font package (README.md),
** else `requested` itself, which GDI then maps to its default face. */
std::string render_font_face(const char *requested, int weight = 400);

#endif
