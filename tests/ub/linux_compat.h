/* linux_compat.h: lets the gauge code and its unit tests compile for i386
** Linux, for the build with undefined-behaviour checks (passed to every
** file of that build with -include).
**
** GCC on i386 Linux knows the stdcall and cdecl conventions as attributes
** only; the DLL import marks of win_format.h mean nothing in a static
** Linux program, where wsprintfA comes from wsprintf_stand_in.cpp and
** sprintf from the C library.
*/
#ifndef LINUX_COMPAT_H
#define LINUX_COMPAT_H

#if !defined(__linux__) || !defined(__i386__)
#error "linux_compat.h is for the 32-bit Linux build only"
#endif

#define __stdcall __attribute__((__stdcall__))
#define __cdecl __attribute__((__cdecl__))
#define __declspec(attribute)

#endif
