/* wsprintf_stand_in.cpp: wsprintfA for the Linux build of the gauge code.
**
** USER32's wsprintfA writes at most 1024 bytes, the terminating zero
** included.  For the conversions the gauges use ("%d" with flags and
** widths, "%s" with a width) its text is the C library's, so vsnprintf
** with that limit stands in for it.
*/
#include <cstdarg>
#include <cstdio>

extern "C" int __cdecl wsprintfA(char *out, const char *format, ...)
{
    const int limit = 1024;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(out, limit, format, args);
    va_end(args);
    return n < 0 ? 0 : (n >= limit ? limit - 1 : n);
}
