/* texture_cache.cpp: premultiplied, padded sampling levels of bitmaps. */
#include "render/texture_cache.h"

#include <algorithm>

/* The opaque colour that holds more than half of the level's texels (a
** majority vote, then a count), else 0. */
static uint32_t majority_fill(const TextureLevel &lv)
{
    uint32_t candidate = 0;
    long long votes = 0, held = 0;
    for (int y = 0; y < lv.height; y++)
        for (int x = 0; x < lv.width; x++) {
            const uint32_t t = lv.row(y)[x];
            if (votes == 0)
                candidate = t;
            votes += t == candidate ? 1 : -1;
        }
    for (int y = 0; y < lv.height; y++)
        for (int x = 0; x < lv.width; x++)
            held += lv.row(y)[x] == candidate;
    const bool opaque = candidate >> 24 == 0xFF;
    return opaque && 2 * held > (long long)lv.width * lv.height ? candidate : 0u;
}

/* Two passes over the padded level, each taking the distance from the
** neighbours already seen plus one: exact for the larger of the x and y
** distances of each texel to the nearest that is not the fill.  Then each
** entry takes the least of its 2 x 2 texels' (past the padding, a texel
** counts as not the fill), plus one. */
static void measure_other(TextureLevel &lv)
{
    lv.fill = majority_fill(lv);
    const int w = lv.stride, h = lv.height + 2;
    lv.near_other.assign((size_t)w * (size_t)h, 255);
    uint8_t *d = lv.near_other.data();
    auto at = [&](int x, int y) -> uint8_t & { return d[(size_t)y * (size_t)w + (size_t)x]; };
    auto take = [](uint8_t &to, uint8_t from) {
        if (from + 1 < to)
            to = (uint8_t)(from + 1);
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t &v = at(x, y);
            if (lv.texels[(size_t)y * (size_t)w + (size_t)x] != lv.fill) {
                v = 0;
                continue;
            }
            if (x > 0)
                take(v, at(x - 1, y));
            if (y > 0) {
                take(v, at(x, y - 1));
                if (x > 0)
                    take(v, at(x - 1, y - 1));
                if (x + 1 < w)
                    take(v, at(x + 1, y - 1));
            }
        }
    for (int y = h - 1; y >= 0; y--)
        for (int x = w - 1; x >= 0; x--) {
            uint8_t &v = at(x, y);
            if (x + 1 < w)
                take(v, at(x + 1, y));
            if (y + 1 < h) {
                take(v, at(x, y + 1));
                if (x + 1 < w)
                    take(v, at(x + 1, y + 1));
                if (x > 0)
                    take(v, at(x - 1, y + 1));
            }
        }
    /* In reading order each entry's right and lower neighbours are still
    ** texel distances when it takes them. */
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t right = x + 1 < w ? at(x + 1, y) : 0, down = y + 1 < h ? at(x, y + 1) : 0;
            const uint8_t across = x + 1 < w && y + 1 < h ? at(x + 1, y + 1) : 0;
            const uint8_t least = std::min({at(x, y), right, down, across});
            at(x, y) = (uint8_t)std::min(least + 1, 255);
        }
}

/* The boxes of a band of rows y0..y1, its content within columns
** x0..x1: the content's columns split where content_box_gap or more
** columns between hold none, each part as tall as its own rows' content. */
static void split_band(const TextureLevel &lv, int x0, int y0, int x1, int y1, std::vector<TextureLevel::Box> *boxes)
{
    std::vector<bool> used((size_t)(x1 - x0 + 1), false);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (lv.row(y)[x])
                used[(size_t)(x - x0)] = true;
    for (int x = x0; x <= x1;) {
        int last = x; /* the part x..last: content in its first and last columns */
        for (int gap = 0, at = x + 1; at <= x1 && gap < TextureLevel::content_box_gap; at++) {
            gap = used[(size_t)(at - x0)] ? 0 : gap + 1;
            if (!gap)
                last = at;
        }
        TextureLevel::Box b{x, y1, last, y0};
        for (int y = y0; y <= y1; y++)
            for (int at = x; at <= last; at++)
                if (lv.row(y)[at]) {
                    b.y0 = std::min(b.y0, y);
                    b.y1 = std::max(b.y1, y);
                    break;
                }
        boxes->push_back(b);
        for (x = last + 1; x <= x1 && !used[(size_t)(x - x0)]; x++) {
        }
    }
}

/* Runs of rows with content cut every content_box_rows rows, each as wide
** as its rows' content, then split where columns of it hold nothing. */
static void box_content(TextureLevel &lv)
{
    std::vector<TextureLevel::Box> bands, boxes;
    long long area = 0;
    int x0 = lv.width, y0 = lv.height, x1 = -1, y1 = -1;
    for (int y = 0; y < lv.height; y++) {
        const uint32_t *row = lv.row(y);
        int first = lv.width, last = -1;
        for (int x = 0; x < lv.width; x++)
            if (row[x]) {
                first = std::min(first, x);
                last = x;
            }
        if (last < 0)
            continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
        TextureLevel::Box *b = bands.empty() ? nullptr : &bands.back();
        if (b && b->y1 == y - 1 && y - b->y0 < TextureLevel::content_box_rows) {
            b->x0 = std::min(b->x0, first);
            b->x1 = std::max(b->x1, last);
            b->y1 = y;
        } else {
            bands.push_back(TextureLevel::Box{first, y, last, y});
        }
    }
    for (const TextureLevel::Box &b : bands) {
        split_band(lv, b.x0, b.y0, b.x1, b.y1, &boxes);
        if ((int)boxes.size() > TextureLevel::max_content_boxes)
            break;
    }
    for (const TextureLevel::Box &b : boxes)
        area += (long long)(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1);
    lv.boxes.clear();
    if (!boxes.empty() && (int)boxes.size() <= TextureLevel::max_content_boxes &&
        2 * area <= (long long)(x1 - x0 + 1) * (y1 - y0 + 1))
        lv.boxes = std::move(boxes);
}

/* Level 0: every non-black pixel opaque, black fully transparent. */
static TextureLevel premultiplied_level(const HostBitmap &bmp)
{
    TextureLevel lv;
    lv.width = bmp.width;
    lv.height = bmp.height;
    lv.stride = bmp.width + 2;
    lv.texels.assign((size_t)lv.stride * (size_t)(bmp.height + 2), 0u);
    for (int y = 0; y < bmp.height; y++) {
        uint32_t *out = lv.row(y);
        for (int x = 0; x < bmp.width; x++) {
            uint32_t p = bmp.at(x, y) & 0x00FFFFFFu;
            out[x] = p ? (p | 0xFF000000u) : 0u;
        }
    }
    measure_other(lv);
    box_content(lv);
    return lv;
}

/* The next level: texel (x, y) averages texels 2x..2x+1, 2y..2y+1 of
** `from`, with the padding standing in past an odd edge. */
static TextureLevel halved_level(const TextureLevel &from)
{
    TextureLevel lv;
    lv.width = (from.width + 1) / 2;
    lv.height = (from.height + 1) / 2;
    lv.stride = lv.width + 2;
    lv.texels.assign((size_t)lv.stride * (size_t)(lv.height + 2), 0u);
    for (int y = 0; y < lv.height; y++) {
        const uint32_t *r0 = from.row(2 * y);
        const uint32_t *r1 = from.row(2 * y + 1);
        uint32_t *out = lv.row(y);
        for (int x = 0; x < lv.width; x++) {
            const uint32_t q[4] = {r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]};
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 2; /* rounds the average to nearest */
                for (uint32_t t : q)
                    sum += (t >> shift) & 0xFFu;
                result |= (sum / 4) << shift;
            }
            out[x] = result;
        }
    }
    measure_other(lv);
    box_content(lv);
    return lv;
}

// Records the bounds of the non-black pixels, overall and per row. The bounds start reversed, so a
// black bitmap or row keeps last = -1, below first.
static void find_content(const HostBitmap &bmp, Texture *tex)
{
    tex->x0 = bmp.width;
    tex->y0 = bmp.height;
    tex->x1 = tex->y1 = -1;
    tex->row_first.assign((size_t)bmp.height, bmp.width);
    tex->row_last.assign((size_t)bmp.height, -1);
    for (int y = 0; y < bmp.height; y++)
        for (int x = 0; x < bmp.width; x++)
            if (bmp.at(x, y) & 0x00FFFFFFu) {
                tex->row_first[(size_t)y] = std::min(tex->row_first[(size_t)y], x);
                tex->row_last[(size_t)y] = x;
                tex->x0 = std::min(tex->x0, x);
                tex->x1 = std::max(tex->x1, x);
                tex->y0 = std::min(tex->y0, y);
                tex->y1 = std::max(tex->y1, y);
            }
}

// Levels are added on demand to the kept entry. A later call asking for more may move the levels
// vector, so don't hold a pointer to a level across calls.
const Texture &TextureCache::get(const HostBitmap &bmp, int levels)
{
    auto it = entries_.find(&bmp);
    if (it == entries_.end() || it->second.width != bmp.width || it->second.height != bmp.height ||
        it->second.pixels != bmp.pixels.data()) {
        Entry e{bmp.width, bmp.height, bmp.pixels.data(), Texture{}};
        e.texture.levels.push_back(premultiplied_level(bmp));
        find_content(bmp, &e.texture);
        it = entries_.insert_or_assign(&bmp, std::move(e)).first;
    }
    Texture &tex = it->second.texture;
    // Halving stops once either side is 1: an 8 x 2 bitmap yields 4 x 1 and no more, whatever was
    // asked.
    while ((int)tex.levels.size() < levels && tex.levels.back().width > 1 && tex.levels.back().height > 1)
        tex.levels.push_back(halved_level(tex.levels.back()));
    return tex;
}
