/* window_picture.h: the pieces of a panel window's picture: its
** background bitmap file and the outline that stands for a gauge that
** cannot be shown. */
#ifndef PANEL_WINDOW_PICTURE_H
#define PANEL_WINDOW_PICTURE_H

#include "panel/panel_layout.h"
#include "render/render_scene.h"

#include <string>

/* A .bmp file (any depth Windows reads), decoded to 0x00RRGGBB, top row
** first; throws HostError naming the file when it cannot be read. */
RenderImage read_bitmap_file(const std::string &path);

/* A ground of width x height in color (0x00RRGGBB), for a window without
** a background. */
RenderImage plain_ground(int width, int height, uint32_t color);

/* A labelled outline over box: a frame in the placeholder colour and
** label (lines split by '\n') inside it, clipped to the image. */
void draw_placeholder(RenderImage &img, const PanelBox &box, const std::string &label);

/* The frame colour of placeholders, for tests. */
#define PLACEHOLDER_COLOR 0x00FF00FFu

#endif
