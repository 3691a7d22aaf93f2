/* bitmap_resource.h: the gauge bitmaps, from the module's resources.
**
** A gauge's pictures are RT_BITMAP resources: a packed DIB (a
** BITMAPINFOHEADER, its colour table, then the rows) with 8 bits per pixel
** and no compression.  They are decoded into HostBitmap (0x00RRGGBB, top
** row first), the form the renderer reads.
*/
#ifndef PANEL_HOST_BITMAP_RESOURCE_H
#define PANEL_HOST_BITMAP_RESOURCE_H

#include "render/render_scene.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include <windows.h>

/* Decodes a packed 8-bit DIB; throws HostError saying what is wrong with
** it (size, bit depth, compression, a pixel beyond the colour table). */
HostBitmap decode_dib8(const uint8_t *data, size_t size);

/* The bitmap resource id of module, decoded; nothing when the module has
** no such resource.  A resource that is there but not decodable throws.
** A module loaded by LoadedModule is read through its image. */
std::optional<HostBitmap> load_bitmap_resource(HMODULE module, int id);

#endif
