/* live_window_view.cpp: the live window's gauge view: the picture drawn
** by the host's renderer enlarged by the zoom factor, clicks into the
** gauge's mouse rectangles, cursors over click areas, the element under a
** modifier click, and the self-test's comparison of the view's pixels
** with the renderer's picture. */
#include "live/live_cursor.h"
#include "live/live_window.h"
#include "live/live_window_ids.h"

#include "render/panel_render.h"

#include <algorithm>

#include <windowsx.h>

#define EMPTY_VIEW_COLOR 0x00303030u /* shown while nothing is installed */

/* The picture of the current state, enlarged; the view's size follows it. */
void LiveWindow::draw()
{
    if (quit_)
        return;
    RenderImage picture = target_.picture();
    if (picture.width > 0 && options_.fit_zoom && !zoom_chosen_) {
        options_.zoom = fitting_zoom(picture.width, picture.height);
        zoom_chosen_ = true;
    }
    if (picture.width > 0) {
        frame_ = image_scaled(picture, options_.zoom);
    } else {
        /* Nothing installed: keep the size, show an even grey. */
        if (frame_.width <= 0)
            frame_ = {100 * options_.zoom, 50 * options_.zoom, {}};
        frame_.pixels.assign((size_t)frame_.width * (size_t)frame_.height, EMPTY_VIEW_COLOR);
        picture.width = 0;
        picture.height = 0;
    }
    if (frame_.width != picture_w_ || frame_.height != picture_h_) {
        picture_w_ = frame_.width;
        picture_h_ = frame_.height;
        layout();
    }
    InvalidateRect(view_, nullptr, FALSE);
    UpdateWindow(view_);
    refresh_variables();
    refresh_buttons();
}

static BITMAPINFO top_down_info(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; /* top row first, as RenderImage */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32; /* 0x00RRGGBB is the DIB's B, G, R, 0 */
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

/* The part of an enlarged picture the view shows, from the scroll position. */
RenderImage LiveWindow::visible_part(const RenderImage &frame) const
{
    int w = std::min(view_w_, frame.width - scroll_x_), h = std::min(view_h_, frame.height - scroll_y_);
    if (w <= 0 || h <= 0 || frame.pixels.empty())
        return RenderImage{std::max(w, 0), std::max(h, 0), {}};
    if (w == frame.width && h == frame.height)
        return frame;
    RenderImage part{w, h, std::vector<uint32_t>((size_t)w * (size_t)h)};
    for (int y = 0; y < h; y++)
        std::copy_n(&frame.pixels[(size_t)(y + scroll_y_) * (size_t)frame.width + (size_t)scroll_x_], w,
                    &part.pixels[(size_t)y * (size_t)w]);
    return part;
}

/* A scroll bar moved: the view shows another part of the picture. */
void LiveWindow::scroll(int bar, WPARAM wp)
{
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(view_, bar, &info);
    int pos = info.nPos, page = (int)info.nPage, line = 16 * options_.zoom;
    switch (LOWORD(wp)) {
    case SB_LINELEFT:
        pos -= line;
        break;
    case SB_LINERIGHT:
        pos += line;
        break;
    case SB_PAGELEFT:
        pos -= page;
        break;
    case SB_PAGERIGHT:
        pos += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = info.nTrackPos;
        break;
    default:
        break;
    }
    pos = std::clamp(pos, 0, std::max(info.nMax + 1 - page, 0));
    (bar == SB_HORZ ? scroll_x_ : scroll_y_) = pos;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfo(view_, bar, &info, TRUE);
    InvalidateRect(view_, nullptr, FALSE);
}

static void paint(HWND hwnd, const RenderImage &frame)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (frame.width > 0 && !frame.pixels.empty()) {
        BITMAPINFO info = top_down_info(frame.width, frame.height);
        SetDIBitsToDevice(dc, 0, 0, frame.width, frame.height, 0, 0, 0, frame.height, frame.pixels.data(), &info,
                          DIB_RGB_COLORS);
    }
    EndPaint(hwnd, &ps);
}

void LiveWindow::view_mouse(UINT msg, WPARAM wp, LPARAM lp)
{
    /* The view's point as a gauge pixel, past the part scrolled away. */
    POINT p = {(GET_X_LPARAM(lp) + scroll_x_) / options_.zoom, (GET_Y_LPARAM(lp) + scroll_y_) / options_.zoom};
    std::string at = std::to_string(p.x) + "," + std::to_string(p.y);
    if (msg == WM_MOUSEMOVE) {
        std::string area = target_.area_text(p.x, p.y);
        std::string text = "pixel " + at + (area.empty() ? "" : ": " + area);
        SetWindowTextA(status_, text.c_str());
        return;
    }
    SetFocus(main_);
    /* With Ctrl or Shift a click asks what is there; the gauge gets plain
    ** left clicks only, as its click areas expect. */
    if (wp & (MK_CONTROL | MK_SHIFT)) {
        std::string text = target_.probe(p.x, p.y);
        SetWindowTextA(status_, text.c_str());
    } else if (msg == WM_LBUTTONDOWN) {
        attempt("click " + at, [&] { target_.click(p.x, p.y); });
    }
}

bool LiveWindow::view_cursor()
{
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(view_, &at);
    int32_t code = target_.cursor_at((at.x + scroll_x_) / options_.zoom, (at.y + scroll_y_) / options_.zoom);
    SetCursor(LoadCursorA(nullptr, live_system_cursor(code)));
    return true;
}

LRESULT LiveWindow::view_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        paint(hwnd, visible_part(frame_));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        scroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, wp);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        view_mouse(msg, wp, lp);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT && view_cursor())
            return TRUE;
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

/* ---------------------------------------------------------------------
** Self-test: what the view shows against the renderer's picture
*/

/* The view's pixels as the screen has them, read back through GDI. */
static RenderImage view_pixels(HWND view, int width, int height)
{
    RenderImage img{width, height, std::vector<uint32_t>((size_t)width * (size_t)height)};
    HDC dc = GetDC(view);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFO info = top_down_info(width, height);
    GetDIBits(mem, bitmap, 0, (UINT)height, img.pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(view, dc);
    for (uint32_t &p : img.pixels)
        p &= 0x00FFFFFFu;
    return img;
}

/* F12 with --selftest-dump PREFIX: draws the view afresh, reads its pixels
** back and writes PREFIX.N.client.png beside the renderer's picture of the
** same state, enlarged, PREFIX.N.render.png; the trace says whether the
** two are equal and where they first differ. */
void LiveWindow::selftest_dump()
{
    draw();
    RenderImage render = visible_part(image_scaled(target_.picture(), options_.zoom));
    RenderImage client = view_pixels(view_, render.width, render.height);
    std::string base = options_.dump_prefix + "." + std::to_string(++dumps_);
    std::string error;
    if (!write_png(base + ".client.png", client, &error) || !write_png(base + ".render.png", render, &error)) {
        note("live: dump " + std::to_string(dumps_) + ": " + error);
        return;
    }
    std::string verdict = "equals the renderer's picture";
    if (client.width != render.width || client.height != render.height) {
        verdict = "differs in size from the renderer's picture (" + std::to_string(render.width) + "x" +
                  std::to_string(render.height) + ")";
    } else {
        for (size_t k = 0; k < client.pixels.size(); k++) {
            if (client.pixels[k] != render.pixels[k]) {
                verdict = "differs from the renderer's picture first at " + std::to_string(k % client.width) + "," +
                          std::to_string(k / client.width);
                break;
            }
        }
    }
    note("live: dump " + std::to_string(dumps_) + " " + base + ": client area " + std::to_string(client.width) + "x" +
         std::to_string(client.height) + " " + verdict);
}
