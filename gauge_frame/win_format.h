/* win_format.h: the two formatters a gauge module imports, declared here
** so that no C runtime header (and no printf redirection) is pulled in.
**
** wsprintfA (USER32.dll) writes at most 1024 bytes including the zero;
** sprintf (msvcrt.dll) has no bound, so callers size their buffer for the
** widest text their conversions can give.
*/
#ifndef WIN_FORMAT_H
#define WIN_FORMAT_H

extern "C" __declspec(dllimport) int __cdecl wsprintfA(char *out, const char *format, ...);
extern "C" __declspec(dllimport) int __cdecl sprintf(char *out, const char *format, ...);

/* wsprintfA's own output limit, so a buffer this size always suffices. */
#define WSPRINTF_MAX_OUTPUT 1024

#endif
