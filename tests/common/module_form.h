/* module_form.h: what each shipped gauge module may import, the one list
** that the module form test and the benchmark's allocation audit check
** the built files against.
**
** The formatters and nothing else: no allocator, no loader functions, no
** other API.  DLL names compare without case, as the loader does.
*/
#ifndef TESTS_MODULE_FORM_H
#define TESTS_MODULE_FORM_H

struct AllowedImport {
    const char *module; /* file name */
    const char *dll;
    const char *function;
};

// clang-format off
inline constexpr AllowedImport allowed_imports[] = {
    /* module        dll           function */
    {"qorvand.gau",  "USER32.dll", "wsprintfA"},
    {"velkaro.gau",  "USER32.dll", "wsprintfA"},
    {"velkaro.gau",  "msvcrt.dll", "sprintf"},
};
// clang-format on

/* The shipped modules, by file name. */
inline constexpr const char *shipped_modules[] = {"qorvand.gau", "velkaro.gau"};

#endif
