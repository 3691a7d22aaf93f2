/* window_picture.h: the pieces of a panel window's picture: its
** background bitmap file and the outline that stands for a gauge that
** cannot be shown. */
#ifndef PANEL_WINDOW_PICTURE_H
#define PANEL_WINDOW_PICTURE_H

#include "panel/panel_layout.h"
#include "render/render_scene.h"

#include <string>

/* A .bmp file (the forms of loader/bitmap_file.h, at most max_side
** pixels a side), decoded to 0x00RRGGBB, top row first.  When it cannot
** be, the image is empty and *why says so: "not found" for a file that
** is not there, else what the file is instead. */
RenderImage decode_background(const std::string &path, int max_side, std::string *why);

/* The same, throwing HostError "PATH: why". */
RenderImage read_bitmap_file(const std::string &path, int max_side = PANEL_MAX_SIDE);

/* A ground of width x height in color (0x00RRGGBB), for a window without
** a background. */
RenderImage plain_ground(int width, int height, uint32_t color);

/* A labelled outline over box: a frame in the placeholder colour and
** label (lines split by '\n') inside it, clipped to the image. */
void draw_placeholder(RenderImage &img, const PanelBox &box, const std::string &label);

/* The frame colour of placeholders, for tests. */
#define PLACEHOLDER_COLOR 0x00FF00FFu

#endif
