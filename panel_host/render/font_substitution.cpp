/* font_substitution.cpp: the substitute faces and loading their files. */
#include "render/font_substitution.h"

#include "render/panel_render.h"

#include <windows.h>

#include <map>
#include <utility>

/* ---------------------------------------------------------------------
** Substitutes, tried in order for each requested face and weight: a
** row serves weights up to its max_weight.
** requested face, max weight, substitute face, font file (Debian package)
*/
struct FontSubstitute {
    const char *requested;
    int max_weight;
    const char *face;
    const char *file;
};

/* Weights up to this are light (FW_LIGHT is 300, FW_NORMAL 400). */
#define LIGHT_WEIGHT 349

static const FontSubstitute font_substitutes[] = {
    /* Courier New's metrics: the torque readout's three digits fit its box as designed. */
    {"Courier New", 1000,         "Liberation Mono",
     "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"    }, /* fonts-liberation */
    {"Courier New", 1000,         "Liberation Mono",
     "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"   }, /* fonts-liberation2 */
    /* Light and narrow where the element asks for a light weight (the HSI's readouts). */
    {"Glass Gauge", LIGHT_WEIGHT, "Roboto Condensed Light",
     "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Light.ttf"}, /* fonts-roboto-unhinted */
    /* A narrow, open sans that stays legible at the HSI's 12-pixel boxes. */
    {"Glass Gauge", 1000,         "DejaVu Sans Condensed",
     "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"           }, /* fonts-dejavu-extra */
};

static int CALLBACK count_face(const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM count)
{
    ++*(int *)count;
    return 0; /* one match is enough */
}

static bool face_installed(const char *face)
{
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    HDC dc = CreateCompatibleDC(nullptr);
    int count = 0;
    EnumFontFamiliesExA(dc, &lf, count_face, (LPARAM)&count, 0);
    DeleteDC(dc);
    return count > 0;
}

/* Loads a font file given by its Unix path, which Wine shows on drive Z:. */
static bool load_font_file(const char *unix_path)
{
    std::string path = std::string("Z:") + unix_path;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) > 0;
}

static std::string choose_face(const std::string &requested, int weight)
{
    if (face_installed(requested.c_str()))
        return requested;
    for (const FontSubstitute &s : font_substitutes) {
        if (requested != s.requested || weight > s.max_weight)
            continue;
        /* Loaded even where Wine already lists the face from the system's
        ** fonts, so that the file named here is the one drawn with. */
        load_font_file(s.file);
        if (face_installed(s.face))
            return s.face;
    }
    return requested;
}

std::string resolve_font_face(const std::string &requested, int weight)
{
    /* Weight 0 is GDI's default, normal. */
    const bool light = weight > 0 && weight <= LIGHT_WEIGHT;
    static std::map<std::pair<std::string, bool>, std::string> chosen;
    auto key = std::make_pair(requested, light);
    auto it = chosen.find(key);
    if (it == chosen.end())
        it = chosen.emplace(key, choose_face(requested, light ? LIGHT_WEIGHT : 1000)).first;
    return it->second;
}

bool is_substitute_face(const std::string &face)
{
    for (const FontSubstitute &s : font_substitutes)
        if (face == s.face)
            return true;
    return false;
}

std::string render_font_face(const char *requested, int weight)
{
    return resolve_font_face(requested ? requested : "", weight);
}
