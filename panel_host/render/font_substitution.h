/* font_substitution.h: which installed face draws a requested font face.
**
** Gauges name Windows faces ("Courier New"; "Glass Gauge", which the
** simulator itself supplies) that a Wine prefix usually lacks.  Where the
** requested face is missing, a look-alike from a Debian font package is
** loaded for this process and used under its own face name; a light
** weight (up to 349) gets a light substitute where the table has one.
*/
#ifndef FONT_SUBSTITUTION_H
#define FONT_SUBSTITUTION_H

#include <string>

/* The face to select for `requested` at `weight` (CreateFontA's: 0 is
** the default, 300 light, 400 normal): itself when installed, else the
** first substitute for that weight whose font is installed or whose file
** loads, else itself again (GDI then falls back to its default face).
** Results are kept for the life of the process, as the loaded fonts are. */
std::string resolve_font_face(const std::string &requested, int weight);

/* Whether `face` is one of the substitutes (as resolve_font_face returns
** it): the faces whose texts the renderer's tests have compared glyph by
** glyph with DrawTextA's. */
bool is_substitute_face(const std::string &face);

#endif
