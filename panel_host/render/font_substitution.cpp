/* font_substitution.cpp: the substitute faces and loading their files. */
#include "render/font_substitution.h"

#include "render/panel_render.h"

#include <windows.h>

#include <map>

/* ---------------------------------------------------------------------
** Substitutes, tried in order for each requested face.
** requested face, substitute face, font file (Debian package)
*/
struct FontSubstitute {
    const char *requested;
    const char *face;
    const char *file;
};

static const FontSubstitute font_substitutes[] = {
    /* Courier New's metrics: the torque readout's three digits fit its box as designed. */
    {"Courier New", "Liberation Mono", "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"},   /* fonts-liberation */
    {"Courier New", "Liberation Mono", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"},  /* fonts-liberation2 */
    /* A narrow, open sans that stays legible at the HSI's 12-pixel boxes. */
    {"Glass Gauge", "DejaVu Sans Condensed", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"},    /* fonts-dejavu-extra */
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

static std::string choose_face(const std::string &requested)
{
    if (face_installed(requested.c_str()))
        return requested;
    for (const FontSubstitute &s : font_substitutes) {
        if (requested != s.requested)
            continue;
        /* Loaded even where Wine already lists the face from the system's
        ** fonts, so that the file named here is the one drawn with. */
        load_font_file(s.file);
        if (face_installed(s.face))
            return s.face;
    }
    return requested;
}

std::string resolve_font_face(const std::string &requested)
{
    static std::map<std::string, std::string> chosen;
    auto it = chosen.find(requested);
    if (it == chosen.end())
        it = chosen.emplace(requested, choose_face(requested)).first;
    return it->second;
}

std::string render_font_face(const char *requested)
{
    return resolve_font_face(requested ? requested : "");
}
