/* bitmap_canvas.cpp: drawing primitives and the 8-bit BMP encoder. */
#include "bitmap_canvas.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_((size_t)width * (size_t)height, fill)
{
}

void Canvas::set(int x, int y, Rgb c)
{
    // Every drawing method paints through this test, so shapes may run partly or wholly off the
    // canvas; without it they would write outside pixels_.
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[(size_t)y * (size_t)width_ + (size_t)x] = c;
}

void Canvas::fill_rect(int x0, int y0, int x1, int y1, Rgb c)
{
    // Reversed ends (x1 < x0 or y1 < y0) paint nothing.
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            set(x, y, c);
}

void Canvas::outline_rect(int x0, int y0, int x1, int y1, Rgb c)
{
    hline(x0, x1, y0, c);
    hline(x0, x1, y1, c);
    vline(x0, y0, y1, c);
    vline(x1, y0, y1, c);
}

/* A pixel is painted when its centre lies within width/2 of the segment. */
void Canvas::line(double x0, double y0, double x1, double y1, double width, Rgb c)
{
    double half = width / 2.0;
    // Only the segment's box, grown by half the width, is searched; the growth leaves room for the
    // round ends.
    int minx = (int)std::floor(std::fmin(x0, x1) - half), maxx = (int)std::ceil(std::fmax(x0, x1) + half);
    int miny = (int)std::floor(std::fmin(y0, y1) - half), maxy = (int)std::ceil(std::fmax(y0, y1) + half);
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = miny; y <= maxy; y++)
        for (int x = minx; x <= maxx; x++) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the nearest point's position along the segment, 0 to 1 after clamping, which
            // rounds the ends. A zero-length segment keeps t at 0, avoiding a division by zero,
            // and paints a disc.
            double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0;
            t = std::fmax(0.0, std::fmin(1.0, t));
            double ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= half * half)
                set(x, y, c);
        }
}

void Canvas::fill_disc(double cx, double cy, double radius, Rgb c)
{
    for (int y = 0; y < height_; y++)
        for (int x = 0; x < width_; x++) {
            // With cx 14.5 and radius 4.5, pixel 10 (4 away) is painted and pixel 9 (5 away) is
            // not.
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius)
                set(x, y, c);
        }
}

/* Even-odd fill, sampled at pixel centres. */
void Canvas::fill_polygon(const std::vector<std::pair<double, double>> &pts, Rgb c)
{
    size_t n = pts.size();
    for (int y = 0; y < height_; y++) {
        double sy = y + 0.5;
        for (int x = 0; x < width_; x++) {
            double sx = x + 0.5;
            bool inside = false;
            // j trails i and starts at the last point, so the outline closes by itself.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                double xi = pts[i].first, yi = pts[i].second, xj = pts[j].first, yj = pts[j].second;
                // The unequal comparisons count a vertex level with sy once, and skip horizontal
                // edges before the division by yj - yi.
                if ((yi > sy) != (yj > sy) && sx < (xj - xi) * (sy - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
            if (inside)
                set(x, y, c);
        }
    }
}

static void put16(std::vector<uint8_t> &out, uint32_t v)
{
    // Low byte first, as BMP fields require.
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

static void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<uint8_t> Canvas::bmp_bytes(int palette_size) const
{
    std::vector<Rgb> palette;
    std::vector<uint8_t> index(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); i++) {
        size_t k = 0;
        while (k < palette.size() && !(palette[k] == pixels_[i]))
            k++;
        if (k == palette.size())
            palette.push_back(pixels_[i]);
        // An index above 255 would wrap here, but for a palette_size up to 256 the check below
        // throws before the indices are used.
        index[i] = (uint8_t)k;
    }
    if ((int)palette.size() > palette_size)
        throw std::runtime_error("bitmap uses more colours than its palette holds");

    // BMP rows are padded to a multiple of 4 bytes: width 150 gives 152.
    uint32_t stride = ((uint32_t)width_ + 3u) & ~3u;
    // File header, info header and 4 bytes per table entry; this is also the offset of the pixels,
    // 1078 for 256 entries.
    uint32_t header_size = 14 + 40 + 4u * (uint32_t)palette_size;
    uint32_t image_size = stride * (uint32_t)height_;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, header_size + image_size);
    put32(out, 0);
    put32(out, header_size);
    put32(out, 40); /* BITMAPINFOHEADER */
    put32(out, (uint32_t)width_);
    put32(out, (uint32_t)height_); /* bottom-up */
    put16(out, 1);
    put16(out, 8);
    put32(out, 0); /* BI_RGB */
    put32(out, image_size);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, (uint32_t)palette_size);
    put32(out, 0);
    // Unused entries are written too, because header_size counts palette_size entries.
    for (int k = 0; k < palette_size; k++) {
        Rgb c = k < (int)palette.size() ? palette[(size_t)k] : Rgb{0, 0, 0};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    // The positive height in the header means the bottom row comes first.
    for (int y = height_ - 1; y >= 0; y--) {
        for (int x = 0; x < width_; x++)
            out.push_back(index[(size_t)y * (size_t)width_ + (size_t)x]);
        for (uint32_t p = (uint32_t)width_; p < stride; p++)
            out.push_back(0);
    }
    return out;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    // Binary mode keeps Windows from expanding newline bytes in the bitmap.
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot open " + path + " for writing";
        return false;
    }
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // fclose comes first so that the file is closed even after a short write; it also reports
    // errors from flushing buffered data.
    if (std::fclose(f) != 0 || written != bytes.size()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
