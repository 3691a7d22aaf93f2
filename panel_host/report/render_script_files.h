/* render_script_files.h: the bytes behind the render commands' output:
** PNG encoding in memory (for files and for pictures inlined in HTML),
** writing a file whole, base64 and HTML escaping.  Each failure throws
** HostError naming the file. */
#ifndef PANEL_HOST_RENDER_SCRIPT_FILES_H
#define PANEL_HOST_RENDER_SCRIPT_FILES_H

#include "render/render_scene.h"

#include <string>
#include <vector>

/* img as an 8-bit RGB PNG file's bytes. */
std::vector<unsigned char> png_bytes(const RenderImage &img);

/* Writes bytes to path (a Windows path; under Wine one that starts with /
** lies on drive Z:), creating missing parent directories first. */
void write_whole_file(const std::string &path, const std::string &bytes);
void write_whole_file(const std::string &path, const std::vector<unsigned char> &bytes);

/* Standard base64 with padding, as data: URLs take it. */
std::string base64_of(const std::vector<unsigned char> &bytes);

/* text with & < > " and ' replaced by their character references. */
std::string html_escaped(const std::string &text);

#endif
