/* file_bytes.h: the bytes behind the report commands' output: a picture's
** PNG bytes, writing a file whole, base64 and HTML escaping.  Each failure
** throws HostError naming the file as the user wrote it. */
#ifndef PANEL_HOST_FILE_BYTES_H
#define PANEL_HOST_FILE_BYTES_H

#include "render/render_scene.h"

#include <string>
#include <vector>

/* img as PNG file bytes, by the renderer's encoder; throws HostError. */
std::vector<unsigned char> png_file_bytes(const RenderImage &img);

/* Writes bytes to path (a Windows path; under Wine one that starts with /
** lies on drive Z:), creating missing parent folders first; the file has
** its name only once it is complete (output_file.h).  Throws OutputError. */
void write_whole_file(const std::string &path, const std::string &bytes);
void write_whole_file(const std::string &path, const std::vector<unsigned char> &bytes);

/* Standard base64 with padding, as data: URLs take it. */
std::string base64_of(const std::vector<unsigned char> &bytes);

/* text with & < > " and ' replaced by their character references. */
std::string html_escaped(const std::string &text);

#endif
