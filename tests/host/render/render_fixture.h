/* render_fixture.h: hand-built element trees, bitmaps and a scene for the
** renderer tests, and measurements of the pictures they give.
**
** A Tree owns its element records and the children arrays that link them;
** the FixtureScene holds each element's state as update_elements would
** leave it.  Set RENDER_LOOK_DIR to a directory to get each test's
** picture there as a PNG.
*/
#ifndef RENDER_FIXTURE_H
#define RENDER_FIXTURE_H

#include "render/panel_render.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/* Colours as 0x00RRGGBB. */
inline constexpr uint32_t rgb(unsigned r, unsigned g, unsigned b)
{
    return (r << 16) | (g << 8) | b;
}

/* w x h of one colour; paint(x, y) may draw a shape over it. */
inline HostBitmap make_bitmap(int w, int h, uint32_t fill,
                              const std::function<uint32_t(int, int, uint32_t)> &paint = nullptr)
{
    HostBitmap b;
    b.width = w;
    b.height = h;
    b.pixels.resize((size_t)w * (size_t)h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b.pixels[(size_t)y * (size_t)w + (size_t)x] = paint ? paint(x, y, fill) : fill;
    return b;
}

class FixtureScene : public RenderScene {
public:
    const ElementState *state_of(const ElementHeader *e) const override
    {
        auto it = states.find(e);
        return it == states.end() ? nullptr : &it->second;
    }
    ElementState &at(const void *e) { return states[static_cast<const ElementHeader *>(e)]; }
    std::map<const ElementHeader *, ElementState> states;
};

/* Element records, zeroed like a gauge's static records, with the chain
** of children arrays built by add(). */
class Tree {
public:
    template <class T> T &make(uint32_t kind, int x, int y, int ox = 0, int oy = 0)
    {
        auto *e = new T{};
        e->header.element_kind = kind;
        e->header.position_x = x;
        e->header.position_y = y;
        e->header.offset_x = ox;
        e->header.offset_y = oy;
        owned_.emplace_back(e, [](void *p) { delete static_cast<T *>(p); });
        return *e;
    }
    /* Appends child to parent's children array. */
    void add(void *parent, void *child)
    {
        auto *p = static_cast<ElementHeader *>(parent);
        auto &list = children_[p];
        if (list.empty())
            list.push_back(nullptr);
        list.back() = static_cast<ElementHeader *>(child);
        list.push_back(nullptr);
        p->children = list.data();
    }

private:
    std::vector<std::unique_ptr<void, void (*)(void *)>> owned_;
    std::map<ElementHeader *, std::vector<ElementHeader *>> children_;
};

/* Where the pixels chosen by `is_ink` lie. */
struct Ink {
    int count = 0;
    double cx = 0, cy = 0;                            /* centroid */
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; /* bounding box, inclusive */
};

inline Ink measure(const RenderImage &img, const std::function<bool(uint32_t)> &is_ink)
{
    Ink k;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++)
            if (is_ink(img.pixels[(size_t)y * (size_t)img.width + (size_t)x])) {
                k.count++;
                k.cx += x;
                k.cy += y;
                k.x0 = std::min(k.x0, x);
                k.y0 = std::min(k.y0, y);
                k.x1 = std::max(k.x1, x);
                k.y1 = std::max(k.y1, y);
            }
    if (k.count) {
        k.cx /= k.count;
        k.cy /= k.count;
    }
    return k;
}

/* Pixels of one colour. */
inline std::function<bool(uint32_t)> colour_is(uint32_t c)
{
    return [c](uint32_t p) { return p == c; };
}

/* Pixels within tolerance of c in each channel. */
inline std::function<bool(uint32_t)> colour_near(uint32_t c, int tolerance)
{
    return [c, tolerance](uint32_t p) {
        for (int shift = 0; shift < 24; shift += 8) {
            int d = (int)((p >> shift) & 0xFF) - (int)((c >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance)
                return false;
        }
        return true;
    };
}

/* Pixels that differ from c. */
inline std::function<bool(uint32_t)> colour_not(uint32_t c)
{
    return [c](uint32_t p) { return p != c; };
}

inline uint32_t pixel(const RenderImage &img, int x, int y)
{
    return img.pixels[(size_t)y * (size_t)img.width + (size_t)x];
}

/* Largest difference of one channel between two colours. */
inline int channel_gap(uint32_t a, uint32_t b)
{
    int gap = 0;
    for (int s = 0; s < 24; s += 8)
        gap = std::max(gap, std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)));
    return gap;
}

/* The w x h part of img from (x, y), which must lie inside it. */
inline RenderImage crop(const RenderImage &img, int x, int y, int w, int h)
{
    RenderImage part;
    part.width = w;
    part.height = h;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            part.pixels.push_back(pixel(img, x + i, y + j));
    return part;
}

/* Writes img to $RENDER_LOOK_DIR/name.png, enlarged, when that is set. */
inline void look(const std::string &name, const RenderImage &img, int factor = 3)
{
    const char *dir = std::getenv("RENDER_LOOK_DIR");
    if (dir && *dir)
        write_png(std::string(dir) + "/" + name + ".png", image_scaled(img, factor), nullptr);
}

/* The common ground of the tests: a 238 x 239 root of one grey, the
** size of the HSI's background. */
inline constexpr uint32_t ground = rgb(40, 40, 40);

struct Panel {
    Tree tree;
    FixtureScene scene;
    HostBitmap background = make_bitmap(238, 239, ground);
    StaticImageElement &root = tree.make<StaticImageElement>(ELEMENT_STATIC_IMAGE, 0, 0);

    Panel() { scene.at(&root).images = {&background}; }

    /* A new element under parent (the root when null) with its images. */
    template <class T>
    T &child(uint32_t kind, const std::vector<const HostBitmap *> &images, int x, int y, int ox = 0, int oy = 0,
             void *parent = nullptr)
    {
        T &e = tree.make<T>(kind, x, y, ox, oy);
        tree.add(parent ? parent : &root, &e);
        scene.at(&e).images = images;
        return e;
    }
    ElementState &state(const void *e) { return scene.at(e); }
    RenderImage plot() { return plot_elements_image(&root.header, scene); }
};

#endif
