/* window_picture.cpp: background files through our bounded reader, and
** placeholders. */
#include "panel/window_picture.h"

#include "base/host_error.h"
#include "base/host_paths.h"
#include "base/user_file.h"
#include "loader/bitmap_file.h"

#include <algorithm>
#include <vector>

#include <windows.h>

// An empty *why is the sign of success that read_bitmap_file tests, so it is cleared before
// anything can fail, and each failing path fills it and returns an empty image.
RenderImage decode_background(const std::string &path, int max_side, std::string *why)
{
    why->clear();
    const uint64_t bound = bitmap_file_size_bound(max_side);
    UserFile f = read_user_file(path, bound);
    if (f.status == UserFileStatus::TooLarge) {
        *why = std::to_string((unsigned long long)f.size) + " bytes, larger than any bitmap within the bound of " +
               std::to_string(PANEL_MAX_SIDE) + " pixels a side";
        return RenderImage();
    }
    if (f.status != UserFileStatus::Read) {
        *why =
            f.status == UserFileStatus::Folder ? "a folder, not a bitmap file" : user_file_problem(f, bound, "bitmap");
        return RenderImage();
    }
    // Only a HostError turns into a reason in *why; any other exception, such as std::bad_alloc,
    // goes on to the caller.
    try {
        HostBitmap b = decode_bitmap_file((const uint8_t *)f.bytes.data(), f.bytes.size(), max_side);
        RenderImage img;
        img.width = b.width;
        img.height = b.height;
        img.pixels = std::move(b.pixels);
        return img;
    } catch (const HostError &e) {
        *why = e.what();
        return RenderImage();
    }
}

RenderImage read_bitmap_file(const std::string &path, int max_side)
{
    std::string why;
    RenderImage img = decode_background(path, max_side, &why);
    if (!why.empty())
        throw HostError(shown_path(path) + ": " + why);
    return img;
}

RenderImage plain_ground(int width, int height, uint32_t color)
{
    RenderImage img;
    // A width or height of zero or less becomes 1, so the ground has at least one pixel. The
    // product below is taken in size_t, as it could overflow an int.
    img.width = std::max(width, 1);
    img.height = std::max(height, 1);
    img.pixels.assign((size_t)img.width * (size_t)img.height, color);
    return img;
}

/* The frame: one pixel wide, on the box's edge, clipped to the image. */
static void draw_frame(RenderImage &img, const PanelBox &b)
{
    // The loops are clipped but the edge test uses the unclipped box, so a side off the image is
    // left out, not moved to the border: with x = -5 and width 20 the right side is drawn at 14
    // and no left side.
    for (int y = std::max(b.y, 0); y < std::min(b.y + b.height, img.height); y++)
        for (int x = std::max(b.x, 0); x < std::min(b.x + b.width, img.width); x++)
            if (x == b.x || y == b.y || x == b.x + b.width - 1 || y == b.y + b.height - 1)
                img.pixels[(size_t)y * (size_t)img.width + (size_t)x] = PLACEHOLDER_COLOR;
}

/* The label drawn by GDI on a copy of the box's visible part. */
static void draw_label(RenderImage &img, const PanelBox &b, const std::string &label)
{
    const int x0 = std::max(b.x + 2, 0), y0 = std::max(b.y + 2, 0);
    const int x1 = std::min(b.x + b.width - 2, img.width), y1 = std::min(b.y + b.height - 2, img.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int w = x1 - x0, h = y1 - y0;
    BITMAPINFO bi = {};
    // The negative height makes the rows run top first, as in RenderImage; at 32 bits a pixel they
    // have no padding, so row y starts at y * w.
    bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Without a bitmap the label is dropped; the frame is already in the image.
    if (!dib) {
        DeleteDC(dc);
        return;
    }
    HGDIOBJ old_bitmap = SelectObject(dc, dib);
    uint32_t *px = (uint32_t *)bits;
    for (int y = 0; y < h; y++)
        std::copy_n(&img.pixels[(size_t)(y0 + y) * (size_t)img.width + (size_t)x0], w, px + (size_t)y * (size_t)w);
    HFONT font =
        CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "DejaVu Sans");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 255));
    // The text is laid out in the whole box, relative to the copy, so clipping cuts it without
    // wrapping it anew: for b.x = -10, x0 is 0 and the left edge -8.
    RECT r = {b.x + 2 - x0, b.y + 2 - y0, b.x + b.width - 2 - x0, b.y + b.height - 2 - y0};
    DrawTextA(dc, label.c_str(), (int)label.size(), &r, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    // GDI may batch its drawing, so it is flushed before the pixels are read straight from memory.
    GdiFlush();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.pixels[(size_t)(y0 + y) * (size_t)img.width + (size_t)(x0 + x)] =
                px[(size_t)y * (size_t)w + (size_t)x] & 0x00FFFFFFu;
    // A bitmap or font still selected into a DC must not be deleted, so the old ones go back
    // first.
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(font);
    DeleteObject(dib);
    DeleteDC(dc);
}

void draw_placeholder(RenderImage &img, const PanelBox &box, const std::string &label)
{
    draw_frame(img, box);
    draw_label(img, box, label);
}
