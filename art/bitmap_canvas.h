/* bitmap_canvas.h: an RGB drawing surface that the art generator paints
** and then writes as an 8-bit Windows bitmap with a colour table.
**
** The colour table lists the canvas's colours in order of first use (top
** row first, left to right), then zero entries up to palette_size, so the
** same drawing always gives the same bytes.
*/
#ifndef BITMAP_CANVAS_H
#define BITMAP_CANVAS_H

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const { return pixels_[(size_t)y * (size_t)width_ + (size_t)x]; }

    /* Drawing clips to the canvas; ranges include both ends. */
    void set(int x, int y, Rgb c);
    void fill_rect(int x0, int y0, int x1, int y1, Rgb c);
    void hline(int x0, int x1, int y, Rgb c) { fill_rect(x0, y, x1, y, c); }
    void vline(int x, int y0, int y1, Rgb c) { fill_rect(x, y0, x, y1, c); }
    void outline_rect(int x0, int y0, int x1, int y1, Rgb c);
    void line(double x0, double y0, double x1, double y1, double width, Rgb c);
    void fill_disc(double cx, double cy, double radius, Rgb c);
    void fill_polygon(const std::vector<std::pair<double, double>> &points, Rgb c);

    /* The 8-bit BMP file; palette_size is 256 or the exact number of
    ** colours wanted (it must hold every colour used). */
    std::vector<uint8_t> bmp_bytes(int palette_size = 256) const;

private:
    int width_, height_;
    std::vector<Rgb> pixels_;
};

/* Writes bytes to path; returns false and says why on failure. */
bool write_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error);

#endif
