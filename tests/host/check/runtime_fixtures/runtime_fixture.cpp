/* runtime_fixture.cpp: small gauges that each break one rule of the calls
** into them, for the run-time checker's tests.  Built once per FIXTURE_*
** define (CMakeLists.txt); without one the gauge breaks nothing.
**
**   1 face    static image, root (16 x 16); children 2 and 3
**   2 dial    needle; source token 0x9A1, value callback
**   3 readout string, max_length 4; sources[0] token 0x9A2, string callback
**   click area (0,0 10x10), its handler
**   module variable token 0x9A0, bound at install
**
** The tokens are none the host knows, so they are served as doubles.
** FIXTURE_BAD_BITMAP names a bitmap the module lacks, so install fails
** with the click area registered.
*/
#include "gauge_frame.h"

#if defined(FIXTURE_HEAP_ALLOC) || defined(FIXTURE_INSTALL_ALLOC)
#include <windows.h>
#endif
#if defined(FIXTURE_SYSTEM_FAULT)
#include "win_format.h"
#endif

#define FIXTURE_HEADER(kind, resource, kids)                                                                           \
    {                                                                                                                  \
        .element_kind = kind, .resource_id = resource, .gauge = &gauge_header, .children = kids                        \
    }

extern StaticImageElement face;
extern StringElement readout;

constinit ModuleVar fixture_var = {.token = 0x9A0};
static ModuleVar *const fixture_module_vars[] = {&fixture_var, nullptr};
static int32_t updates_seen = 0;
[[maybe_unused]] static int32_t lamp_on = 0; /* toggled by the click area, never reset */
[[maybe_unused]] static int32_t *volatile nowhere = nullptr;

/* ---------------------------------------------------------------------
** The dial's value callback
*/
#if defined(FIXTURE_STACK_IMBALANCE)
#include "cdecl_value.h"
#define DIAL_CALLBACK cdecl_value
#elif defined(FIXTURE_X87_STACK)
/* Two values on the x87 stack where one belongs. */
extern "C" double GAUGE_CALL dial_two_values(ModuleVar *);
__asm__(".globl _dial_two_values@4\n"
        "_dial_two_values@4:\n"
        "    fld1\n"
        "    fld1\n"
        "    ret $4\n");
#define DIAL_CALLBACK dial_two_values
#else
static double GAUGE_CALL dial_value(ModuleVar *source)
{
#if defined(FIXTURE_STALE_STATE)
    (void)source;
    return (double)updates_seen; /* counts on across a re-install */
#elif defined(FIXTURE_TOGGLE)
    (void)source;
    return (double)lamp_on;
#else
    double v = source->value.d;
#if defined(FIXTURE_HOSTILE_FAULT)
    if (v != v)
        *nowhere = 1; /* NaN: a null write */
#elif defined(FIXTURE_HOST_WORD)
    if (v == v && v > 1e299)
        face.image = nullptr; /* the host's word */
#elif defined(FIXTURE_HEAP_ALLOC)
    HeapAlloc(GetProcessHeap(), 0, 16); /* never freed */
#elif defined(FIXTURE_NONFINITE)
    volatile double big = 1e308;
    if (v == v && v > 1.5 && v < 1000.0) /* overflows to +inf */
        return big * 10.0;
#elif defined(FIXTURE_SLOW_CALL)
    if (v == v && v > 1e299) /* some 10 ms of work on the largest inputs */
        for (int32_t k = 0; k < 20000000; k++)
            __asm__ volatile("" ::: "memory");
#endif
    return v;
#endif
}
#define DIAL_CALLBACK dial_value
#endif

/* ---------------------------------------------------------------------
** The readout's string callback
*/
#if defined(FIXTURE_X87_EXCEPTION)
/* Divides 0 by 0 under a control word that masks every exception, then
** puts the caller's word back with the invalid-operation flag still set;
** its result, the NaN, is left as the one value on the stack. */
extern "C" double GAUGE_CALL readout_flag(double);
__asm__(".globl _readout_flag@8\n"
        "_readout_flag@8:\n"
        "    subl $4, %esp\n"
        "    fnstcw (%esp)\n"
        "    movw $0x027F, 2(%esp)\n"
        "    fldcw 2(%esp)\n"
        "    fldz\n"
        "    fldz\n"
        "    fdivrp\n"
        "    fldcw (%esp)\n"
        "    addl $4, %esp\n"
        "    ret $8\n");
#define READOUT_CALLBACK readout_flag
#else
#define READOUT_CALLBACK readout_text
static double GAUGE_CALL readout_text(double value)
{
#if defined(FIXTURE_TEXT_OVERRUN)
    for (int k = 0; k < 7; k++) /* three bytes past its 5 */
        readout.text[k] = 'x';
#elif defined(FIXTURE_TEXT_UNTERMINATED)
    for (int k = 0; k < 5; k++) /* all 5 bytes, no NUL */
        readout.text[k] = 'x';
#elif defined(FIXTURE_SYSTEM_FAULT)
    wsprintfA(readout.text, "%s", (const char *)1); /* the fault is inside USER32.dll */
#else
    readout.text[0] = 'o';
    readout.text[1] = 'k';
    readout.text[2] = '\0';
#endif
#if defined(FIXTURE_CONTROL_WORD)
    uint16_t single = 0x007F; /* 24-bit precision, not put back */
    __asm__ volatile("fldcw %0" : : "m"(single));
#elif defined(FIXTURE_HANG)
    /* == compares without the invalid-operation exception that > raises
    ** on a NaN (the checker also runs with that one unmasked). */
    while (value == 1e300)
        __asm__ volatile("" ::: "memory");
#endif
    return value;
}
#endif

/* ---------------------------------------------------------------------
** The click area's handler
*/
#if defined(FIXTURE_CALLEE_SAVED)
/* Clears EBX and ESI, which a __stdcall function must keep. */
extern "C" int32_t GAUGE_CALL handler_clobbers(uint32_t, uint32_t);
__asm__(".globl _handler_clobbers@8\n"
        "_handler_clobbers@8:\n"
        "    xorl %ebx, %ebx\n"
        "    xorl %esi, %esi\n"
        "    movl $1, %eax\n"
        "    ret $8\n");
#define HANDLER handler_clobbers
#elif defined(FIXTURE_DIRECTION_FLAG)
/* Returns with the direction flag set. */
extern "C" int32_t GAUGE_CALL handler_sets_df(uint32_t, uint32_t);
__asm__(".globl _handler_sets_df@8\n"
        "_handler_sets_df@8:\n"
        "    std\n"
        "    movl $1, %eax\n"
        "    ret $8\n");
#define HANDLER handler_sets_df
#elif defined(FIXTURE_EXCEPTION_FRAME)
/* Registers an exception-handler frame on its own stack and returns
** without taking it off the chain. */
extern "C" int32_t GAUGE_CALL handler_leaves_frame(uint32_t, uint32_t);
__asm__(".globl _handler_leaves_frame@8\n"
        "_handler_leaves_frame@8:\n"
        "    pushl $_handler_leaves_frame@8\n"
        "    pushl %fs:0\n"
        "    movl %esp, %fs:0\n"
        "    addl $8, %esp\n"
        "    movl $1, %eax\n"
        "    ret $8\n");
#define HANDLER handler_leaves_frame
#else
#if defined(FIXTURE_SERVICE_TABLE)
static void GAUGE_CALL own_key_event(uint32_t, uint32_t) {}
#endif
static int32_t GAUGE_CALL handler_plain(uint32_t, uint32_t)
{
#if defined(FIXTURE_SERVICE_SLOT)
    /* Slot 5: none the host provides. */
    ImportTable.entries[0].services->unused_0[5]();
#elif defined(FIXTURE_SERVICE_TABLE)
    /* Hooks the host's key events in the table every gauge shares. */
    ImportTable.entries[0].services->send_key_event = own_key_event;
#elif defined(FIXTURE_TOGGLE)
    lamp_on = !lamp_on;
#endif
    return 1;
}
#define HANDLER handler_plain
#endif

/* ---------------------------------------------------------------------
** Records
*/
#if defined(FIXTURE_BAD_BITMAP)
#define DIAL_BITMAP 0x1001 /* not in the module */
#else
#define DIAL_BITMAP 0x1000
#endif

constinit NeedleElement dial = {
    .header = FIXTURE_HEADER(ELEMENT_NEEDLE, DIAL_BITMAP, nullptr),
    .source = {.token = 0x9A1},
    .callback = DIAL_CALLBACK,
};

constinit StringElement readout = {
    .header = FIXTURE_HEADER(ELEMENT_STRING, -1, nullptr),
    .sources = {{.token = 0x9A2}, {}, {}},
    .callback = READOUT_CALLBACK,
    .box_width = 20,
    .box_height = 10,
    .font_face = "Courier New",
    .font_weight = 400,
    .max_length = 4,
};

static ElementHeader *const face_children[] = {&dial.header, &readout.header, nullptr};

constinit StaticImageElement face = {
    .header = FIXTURE_HEADER(ELEMENT_STATIC_IMAGE, 0x1000, face_children),
};

static ElementHeader *const fixture_element_list[] = {&face.header, nullptr};

constinit MouseRect fixture_mouse_rects[] = {
    {.rect_kind = RECT_PARENT, .cursor = -1},
#if defined(FIXTURE_RECT_OUTSIDE)
    {RECT_CLICK_AREA,          0,            0, 40, 10, 1, 0, 0x20000000u, 0, HANDLER, 0}, /* the face is 16 wide */
#else
    {RECT_CLICK_AREA, 0, 0, 10, 10, 1, 0, 0x20000000u, 0, HANDLER, 0},
#endif
    {.rect_kind = RECT_END_OF_AREAS,                      .cursor = -1                               },
    {.rect_kind = RECT_END_OF_LIST,                       .cursor = -1                       },
};

static void count_update(void)
{
    updates_seen++;
#if defined(FIXTURE_KEY_FLOOD)
    ImportTable.entries[0].services->send_key_event(0x10042, 0); /* whatever the state */
#elif defined(FIXTURE_KEY_BURST)
    if (updates_seen % 2 == 0) /* three at once on every second update */
        for (int k = 0; k < 3; k++)
            ImportTable.entries[0].services->send_key_event(0x1003E, 0);
#elif defined(FIXTURE_HEADER_WORD)
    gauge_header.reserved_b[0] = (uint32_t)updates_seen; /* a frame counter in the host's header */
#endif
}

#if defined(FIXTURE_INSTALL_ALLOC)
static void install_alloc(void)
{
    HeapAlloc(GetProcessHeap(), 0, 64); /* kill never frees it */
}
#define AFTER_INSTALL install_alloc
#elif defined(FIXTURE_KEY_BURST)
static void restart_count(void)
{
    updates_seen = 0; /* each life bursts on the same updates */
}
#define AFTER_INSTALL restart_count
#else
#define AFTER_INSTALL nullptr
#endif

constinit GaugeHeader gauge_header = GAUGE_HEADER("runtime.fixture", fixture_element_list, 10);

const GaugeFrameConfig gauge_frame_config = {
    .mouse_rects = fixture_mouse_rects,
    .module_vars = fixture_module_vars,
    .refresh_order = REFRESH_BEFORE_ELEMENTS,
    .after_install = AFTER_INSTALL,
    .after_update = count_update,
};
