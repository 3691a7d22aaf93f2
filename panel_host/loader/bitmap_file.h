/* bitmap_file.h: .bmp files (a panel window's background), read by our
** own bounded decoder rather than the system's loader.
**
** Forms read: a BITMAPFILEHEADER, then a core (12-byte) or info header
** (40, 52, 56, 108 or 124 bytes); 1, 4, 8, 16, 24 or 32 bits per pixel,
** uncompressed, with bit fields (16 and 32 bits), or run-length encoded
** (RLE8, RLE4); rows bottom-up or top-down.  Every header field, the
** colour table and every row are checked against the file's length
** before they are read, and the side against a bound, before anything is
** allocated.  Anything else is refused with what it is.
**
**     HostBitmap b = decode_bitmap_file(bytes.data(), bytes.size(), 8192);
*/
#ifndef PANEL_HOST_BITMAP_FILE_H
#define PANEL_HOST_BITMAP_FILE_H

#include "render/render_scene.h"

#include <cstddef>
#include <cstdint>
#include <string>

/* Decodes a whole .bmp file into 0x00RRGGBB, top row first; throws
** HostError saying what the bytes are instead ("a PNG image, not a
** bitmap", "bitmap data is shorter than its 640 x 480 pixels", ...).
** Pixels that name a colour beyond the table are black, as a device
** independent bitmap shows them; pixels an RLE stream skips are colour 0. */
HostBitmap decode_bitmap_file(const uint8_t *data, size_t size, int max_side);

/* The largest file decode_bitmap_file can need for a side of max_side:
** a reader refuses larger files before reading them. */
uint64_t bitmap_file_size_bound(int max_side);

#endif
