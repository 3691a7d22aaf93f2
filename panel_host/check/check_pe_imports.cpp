/* check_pe_imports.cpp: every import of the module listed with what it
** means for a gauge in the simulator, and an `import` warning for each
** beyond the allow-list: the pure formatting, text and math functions
** below, plus what --allow-import names. */
#include "check/check_shape.h"

#include <algorithm>
#include <cctype>

/* What an import means to a gauge: the functions, each row's category,
** whether it is allowed by default (pure: it touches only the caller's
** buffers), and one sentence of meaning. */
struct ImportCategory {
    // Opens the meaning text of a finding, ahead of a colon: the math category gives "math:
    // computes on its arguments only".
    const char *name;
    // True earns an import a Note with no option given; false leaves it a Warning unless
    // --allow-import names it.
    bool pure;
    // Follows the colon after the category's name and ends the text, so it is written as a
    // lower-case fragment with no full stop.
    const char *meaning;
};
// The categories are defined ahead of import_rows because its rows hold their addresses; being
// static, they last as long as the table does.
static const ImportCategory formatting = {"formatting", true, "formats text into the caller's buffer"};
static const ImportCategory text = {"text and memory", true, "works on the caller's buffers only"};
static const ImportCategory math = {"math", true, "computes on its arguments only"};
static const ImportCategory allocation = {
    "allocation", false,
    "allocates memory: a gauge's run-time allocation grows or fragments the simulator's heap over a long flight"};
static const ImportCategory files = {
    "files", false,
    "touches files or the registry: slow and fallible inside a frame, and outside what a gauge is given"};
// A function fetched with GetProcAddress has no entry of its own in the import table, so
// check_imports cannot list it; what it can report is the import of the function that fetches it.
static const ImportCategory modules = {"modules", false,
                                       "loads or looks up code at run time, out of reach of any check of the module"};
static const ImportCategory threads = {
    "threads", false,
    "starts or synchronises threads: the simulator calls a gauge on its own thread, one call at a time"};
static const ImportCategory timing = {
    "timing", false,
    "reads or waits on the clock: a gauge that waits stalls the simulator's frame; one that times itself "
    "behaves differently at every frame rate"};
static const ImportCategory windows = {
    "windows", false, "opens windows or draws on its own: a gauge draws only through its element records"};
static const ImportCategory process = {"process", false,
                                       "ends or controls the process: it takes the simulator with it"};

// The first matching row wins, so a row naming a DLL must come before a "" row for the same
// function. The pure rows all name their DLL and the others all use "": malloc is flagged
// whichever DLL supplies it, while a sin from a DLL other than msvcrt.dll matches no row and is
// not taken as pure.
struct ImportRow {
    // Must be written in lower case with its extension, since import_row lowers only the import's
    // side: "MSVCRT.dll" finds "msvcrt.dll", but a row spelled in capitals would match nothing.
    const char *dll; /* "" for any */
    const char *function;
    // Must not be null: check_imports reads through it without a test.
    const ImportCategory *category;
};
// clang-format off
static const ImportRow import_rows[] = {
    /* dll          function  category */
    {"user32.dll", "wsprintfA", &formatting},     {"user32.dll", "wvsprintfA", &formatting},
    {"msvcrt.dll", "sprintf", &formatting},       {"msvcrt.dll", "_snprintf", &formatting},
    {"msvcrt.dll", "vsprintf", &formatting},      {"msvcrt.dll", "_vsnprintf", &formatting},
    {"msvcrt.dll", "memcpy", &text},              {"msvcrt.dll", "memmove", &text},
    {"msvcrt.dll", "memset", &text},              {"msvcrt.dll", "memcmp", &text},
    {"msvcrt.dll", "strlen", &text},              {"msvcrt.dll", "strcpy", &text},
    {"msvcrt.dll", "strncpy", &text},             {"msvcrt.dll", "strcmp", &text},
    {"msvcrt.dll", "strncmp", &text},             {"msvcrt.dll", "strcat", &text},
    {"msvcrt.dll", "strchr", &text},              {"msvcrt.dll", "abs", &math},
    {"msvcrt.dll", "labs", &math},                {"msvcrt.dll", "sin", &math},
    {"msvcrt.dll", "cos", &math},                 {"msvcrt.dll", "tan", &math},
    {"msvcrt.dll", "asin", &math},                {"msvcrt.dll", "acos", &math},
    {"msvcrt.dll", "atan", &math},                {"msvcrt.dll", "atan2", &math},
    {"msvcrt.dll", "sqrt", &math},                {"msvcrt.dll", "floor", &math},
    {"msvcrt.dll", "ceil", &math},                {"msvcrt.dll", "fabs", &math},
    {"msvcrt.dll", "fmod", &math},                {"msvcrt.dll", "pow", &math},
    {"msvcrt.dll", "exp", &math},                 {"msvcrt.dll", "log", &math},
    {"msvcrt.dll", "log10", &math},               {"msvcrt.dll", "modf", &math},
    {"msvcrt.dll", "_hypot", &math},              {"msvcrt.dll", "_CIsin", &math},
    {"msvcrt.dll", "_CIcos", &math},              {"msvcrt.dll", "_CIatan2", &math},
    {"msvcrt.dll", "_CIsqrt", &math},             {"msvcrt.dll", "_CIpow", &math},
    {"msvcrt.dll", "_ftol", &math},
    {"", "malloc", &allocation},                  {"", "calloc", &allocation},
    {"", "realloc", &allocation},                 {"", "free", &allocation},
    {"", "_strdup", &allocation},                 {"", "??2@YAPAXI@Z", &allocation},
    {"", "??3@YAXPAX@Z", &allocation},            {"", "HeapAlloc", &allocation},
    {"", "HeapReAlloc", &allocation},             {"", "HeapFree", &allocation},
    {"", "HeapCreate", &allocation},              {"", "GetProcessHeap", &allocation},
    {"", "VirtualAlloc", &allocation},            {"", "VirtualFree", &allocation},
    {"", "GlobalAlloc", &allocation},             {"", "LocalAlloc", &allocation},
    {"", "fopen", &files},                        {"", "fread", &files},
    {"", "fwrite", &files},                       {"", "fprintf", &files},
    {"", "CreateFileA", &files},                  {"", "CreateFileW", &files},
    {"", "ReadFile", &files},                     {"", "WriteFile", &files},
    {"", "GetPrivateProfileStringA", &files},     {"", "WritePrivateProfileStringA", &files},
    {"", "RegOpenKeyExA", &files},                {"", "RegQueryValueExA", &files},
    {"", "LoadLibraryA", &modules},               {"", "LoadLibraryW", &modules},
    {"", "GetProcAddress", &modules},             {"", "GetModuleHandleA", &modules},
    {"", "CreateThread", &threads},               {"", "_beginthread", &threads},
    {"", "_beginthreadex", &threads},             {"", "WaitForSingleObject", &threads},
    {"", "CreateEventA", &threads},               {"", "CreateMutexA", &threads},
    {"", "InitializeCriticalSection", &threads},  {"", "EnterCriticalSection", &threads},
    {"", "TlsAlloc", &threads},                   {"", "Sleep", &timing},
    {"", "GetTickCount", &timing},                {"", "QueryPerformanceCounter", &timing},
    {"", "QueryPerformanceFrequency", &timing},   {"", "timeGetTime", &timing},
    {"", "SetTimer", &timing},                    {"", "clock", &timing},
    {"", "time", &timing},                        {"", "GetLocalTime", &timing},
    {"", "GetSystemTime", &timing},               {"", "MessageBoxA", &windows},
    {"", "CreateWindowExA", &windows},            {"", "GetDC", &windows},
    {"", "ExitProcess", &process},                {"", "TerminateProcess", &process},
    {"", "exit", &process},                       {"", "abort", &process},
};
// clang-format on

static std::string lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7F can give.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return s;
}

/* DLL!NAME with the DLL's name compared without case, as the loader does. */
static bool same_import(const std::string &dll, const std::string &function, const std::string &wanted)
{
    // Splits at the first '!': "user32.dll!MessageBoxA" gives "user32.dll" and "MessageBoxA".
    size_t bang = wanted.find('!');
    // The npos test has to come first: npos + 1 wraps to 0, and the second substr would then take
    // the whole string as the function. An entry without '!' therefore matches nothing. The
    // function's name keeps its case.
    return bang != std::string::npos && lower(wanted.substr(0, bang)) == lower(dll) &&
           wanted.substr(bang + 1) == function;
}

// Scans the table in order and returns a pointer into it, or null for an import that no row
// covers; callers must test for null before reading the category.
static const ImportRow *import_row(const ModuleImport &import)
{
    // The function is compared first, so the lowered copy of the DLL's name is made only once a
    // row's function already fits.
    for (const ImportRow &row : import_rows)
        if (row.function == import.function && (!*row.dll || lower(import.dll) == row.dll))
            return &row;
    return nullptr;
}

// Adds exactly one finding for each import, a Note or a Warning and never an Error. An entry of
// allowed that matches no import is passed over without a finding.
void check_imports(const ModuleImage &image, const std::vector<std::string> &allowed, CheckFindings &findings)
{
    ShapeFindings out(findings, "");
    for (const ModuleImport &import : image.imports()) {
        // The warning prints this after --allow-import in the DLL!NAME form that same_import
        // splits, so the user can copy the option from the finding.
        std::string name = import.dll + "!" + import.function;
        const ImportRow *row = import_row(import);
        // Worked out apart from the row, so an import the table does not know can be allowed too.
        bool allowed_here = std::any_of(allowed.begin(), allowed.end(), [&](const std::string &a) {
            return same_import(import.dll, import.function, a);
        });
        // An unknown import keeps the "not known" text even when it is allowed; only its severity
        // and the closing sentence change.
        std::string meaning = row ? std::string(row->category->name) + ": " + row->category->meaning
                                  : "not known to the checker: look at what it does before shipping";
        // msvcrt.dll!sin is pure and gets a Note. kernel32.dll!Sleep falls under timing and gets a
        // Warning, or a Note reading "allowed by --allow-import" once it is named there. An import
        // both pure and named keeps the wording for pure ones, since the option made no
        // difference. Each test of row guards against null.
        if ((row && row->category->pure) || allowed_here)
            out.add(CheckSeverity::Note, "import", "import " + name, 0, meaning,
                    allowed_here && !(row && row->category->pure) ? "allowed by --allow-import"
                                                                  : "allowed: it keeps the gauge within its own "
                                                                    "records and buffers");
        else
            out.add(CheckSeverity::Warning, "import", "import " + name, 0, meaning,
                    "a gauge that calls beyond formatting and arithmetic depends on more of the machine than the "
                    "simulator promises; allow it with --allow-import " +
                        name + " once it is understood");
    }
}
