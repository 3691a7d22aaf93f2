/* render_scene.h: what the host's renderer needs to draw a gauge.
**
** The renderer walks the element records from the root and asks the scene
** for each element's loaded bitmaps and current values; it never calls the
** gauge.  The host's element services own a scene filled by install and
** update; tests may build one by hand around fixture records.
*/
#ifndef RENDER_SCENE_H
#define RENDER_SCENE_H

#include "gauge_records.h"

#include <cstdint>
#include <vector>

/* A decoded bitmap resource: pixels 0x00RRGGBB, top row first. */
struct HostBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

/* An element's state as the last update_elements left it. */
struct ElementState {
    /* static image, needle, slider: images[0]; icon: image n at images[n];
    ** sprite: images[0] the texture, images[1] its window. */
    std::vector<const HostBitmap *> images;
    double value = 0.0;         /* needle angle, icon image number, string result */
    double shift_x = 0.0;       /* sprite x axis value (before its scale) */
    double shift_y = 0.0;       /* sprite or slider y axis value (before its scale) */
    double turn = 0.0;          /* sprite turn axis value (before scale_rot) */
    const char *text = nullptr; /* string: the text buffer */
};

class RenderScene {
public:
    virtual ~RenderScene() = default;
    /* Null when the element was not installed. */
    virtual const ElementState *state_of(const ElementHeader *element) const = 0;
};

/* A 32-bit image, 0x00RRGGBB per pixel, top row first. */
struct RenderImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

#endif
