/* gauge_frame.cpp: module records, entry point and the seven routines of
** each gauge.  Each routine is a fixed sequence of host service calls on
** its gauge's root element (the first entry of the gauge's element list);
** no result of the host is examined and no pointer is tested.
*/
#include "gauge_frame.h"
#include "gauge_math.h"

/* ---------------------------------------------------------------------
** Module records
*/
static void GAUGE_CALL module_init(void) {}
// Both hooks are empty, but the module record still points at them, so a caller can call through
// its pointers without finding a null.
static void GAUGE_CALL module_deinit(void) {}

#ifdef GAUGE_MODULE_GAUGES
// The trailing comma is part of the macro, so each id adds one entry and the null in the
// initializer can follow directly. Two ids a and b give {&a_header, &b_header, nullptr}.
#define GAUGE_FRAME_HEADER_OF(id) &id##_header,
// constinit makes the compiler reject anything that would need code at load time, so the record is
// complete in the image. The null closes the header list and has to stay last.
constinit struct ModuleLinkage Linkage = {
    .module_id = GAUGE_MODULE_ID,
    .module_init = module_init,
    .module_deinit = module_deinit,
    .gauge_headers = {GAUGE_MODULE_GAUGES(GAUGE_FRAME_HEADER_OF) nullptr},
};
#undef GAUGE_FRAME_HEADER_OF
#else
constinit struct Linkage Linkage = {
    .module_id = GAUGE_MODULE_ID,
    .module_init = module_init,
    .module_deinit = module_deinit,
    .gauge_headers = {&gauge_header, nullptr},
};
#endif

/* services stays null in the image; the host fills it before any routine. */
constinit struct ImportTable ImportTable = {
    .entries = {{GAUGE_IMPORT_ID, nullptr}, {0, nullptr}},
};

/* The library entry does nothing and reports success for every reason. */
extern "C" int GAUGE_CALL gauge_dll_entry(void *, uint32_t, void *)
{
    // Windows takes zero from a library entry on process attach as a failed load, so the result
    // has to be nonzero.
    return 1;
}

/* ---------------------------------------------------------------------
** Routines, written once for a gauge's header and configuration and
** inlined into each gauge's own routines (which take no gauge argument:
** the host tells gauges apart only by the routines it calls).
*/
#define FRAME_STEP static inline __attribute__((always_inline))

// The table pointer is read again on each call and not kept, so a table swapped in between
// routines takes effect at once, as the benchmark's bare run relies on. It must not be called
// before the host has filled the entry.
static PanelServices *host(void)
{
    return ImportTable.entries[0].services;
}

// The list needs at least one entry, since the first is taken without a test.
FRAME_STEP ElementHeader *root(const GaugeHeader &header)
{
    return header.element_list[0];
}

// Walks the list up to its null entry. A gauge without variables therefore needs a list holding
// just the null; a null module_vars would be dereferenced.
FRAME_STEP void bind_module_vars(const GaugeFrameConfig &config)
{
    for (ModuleVar *const *v = config.module_vars; *v; v++)
        host()->bind_var(*v);
}

FRAME_STEP void refresh_module_vars(const GaugeFrameConfig &config)
{
    for (ModuleVar *const *v = config.module_vars; *v; v++)
        host()->refresh_var(*v);
}

FRAME_STEP void frame_query(GaugeHeader &header)
{
    host()->query_elements(root(header));
}

// The order matters: elements are installed first because the mouse step reads what that call
// wrote, and after_install comes last so that it finds the elements installed and the variables
// bound.
FRAME_STEP void frame_install(GaugeHeader &header, const GaugeFrameConfig &config, uint32_t install_arg)
{
    host()->install_elements(root(header), install_arg);
    // A configuration without mouse_rects skips both calls here, and frame_kill makes the same
    // test, so registering and unregistering stay paired.
    if (config.mouse_rects) {
        /* install_elements has just written a static-image root's image
        ** record; the host wants the address of that record's second
        ** word.  A root of another kind has no image record. */
        ElementHeader *ground = root(header);
        uint32_t *image_word = nullptr;
        // The cast comes before the addition, so + 1 moves by one 32-bit word: a record at 0x1000
        // gives 0x1004. For other kinds the pointer stays null and is passed on as such.
        if (ground->element_kind == ELEMENT_STATIC_IMAGE)
            image_word = (uint32_t *)((StaticImageElement *)ground)->image + 1;
        host()->install_mouse_rects(config.mouse_rects, &header, image_word);
        host()->register_mouse_rects(config.mouse_rects, &header);
    }
    bind_module_vars(config);
    if (config.after_install)
        config.after_install();
}

FRAME_STEP void frame_initialize(GaugeHeader &header)
{
    host()->initialize_elements(root(header));
}

constinit bool gauge_fpu_settled = false;

// Switches the x87 to the word fpu_double_word derives from the current one and returns the old
// word for fpu_scope_leave. The load is skipped when nothing would change.
uint32_t fpu_scope_enter(void)
{
    uint16_t saved, wanted;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    wanted = fpu_double_word(saved);
    if (wanted != saved)
        __asm__ volatile("fldcw %0" : : "m"(wanted));
    // Bit 16 keeps the result nonzero whatever the control word was; 0x037F comes back as 0x1037F.
    return 0x10000u | saved;
}

// Takes the value fpu_scope_enter returned; the cast drops the marker bit, so 0x1037F becomes
// 0x037F again.
void fpu_scope_leave(uint32_t entered)
{
    const uint16_t saved = (uint16_t)entered;
    // The low six bits mask the x87 exceptions. If the caller had one unmasked, a flag left by the
    // gauge's work would trap at a later x87 instruction once the word is back, so the flags are
    // cleared first.
    if ((saved & 0x003Fu) != 0x003Fu)
        __asm__ volatile("fnclex");
    // Repeats the comparison made on entry instead of remembering its outcome, so the word is
    // loaded back exactly when entry changed it.
    if (fpu_double_word(saved) != saved)
        __asm__ volatile("fldcw %0" : : "m"(saved));
}

// Everything between begin and end runs under one floating-point scope, after_update included. An
// early return added here would skip fpu_update_end.
FRAME_STEP void frame_update(GaugeHeader &header, const GaugeFrameConfig &config)
{
    const uint32_t entered = fpu_update_begin();
    // Refreshing first lets the element update see this cycle's module variables; with any other
    // value the elements are updated while the variables still hold the previous refresh.
    if (config.refresh_order == REFRESH_BEFORE_ELEMENTS) {
        refresh_module_vars(config);
        host()->update_elements(root(header));
    } else {
        host()->update_elements(root(header));
        refresh_module_vars(config);
    }
    if (config.after_update)
        config.after_update();
    fpu_update_end(entered);
}

FRAME_STEP void frame_generate(GaugeHeader &header, uint32_t generate_arg)
{
    host()->generate_elements(root(header), generate_arg);
}

FRAME_STEP void frame_draw(GaugeHeader &header)
{
    host()->plot_elements(root(header));
}

// Mouse rectangles are withdrawn before the elements go, with the same rectangle and header pair
// that frame_install registered.
FRAME_STEP void frame_kill(GaugeHeader &header, const GaugeFrameConfig &config)
{
    if (config.mouse_rects)
        host()->unregister_mouse_rects(config.mouse_rects, &header);
    host()->kill_elements(root(header));
}

/* The seven routines of gauge `header` with `config`, named prefix_query
** to prefix_kill. */
#define GAUGE_FRAME_ROUTINES(prefix, header, config)                                                                   \
    void GAUGE_CALL prefix##_query(void)                                                                               \
    {                                                                                                                  \
        frame_query(header);                                                                                           \
    }                                                                                                                  \
    void GAUGE_CALL prefix##_install(uint32_t install_arg)                                                             \
    {                                                                                                                  \
        frame_install(header, config, install_arg);                                                                    \
    }                                                                                                                  \
    void GAUGE_CALL prefix##_initialize(void)                                                                          \
    {                                                                                                                  \
        frame_initialize(header);                                                                                      \
    }                                                                                                                  \
    void GAUGE_CALL prefix##_update(void)                                                                              \
    {                                                                                                                  \
        frame_update(header, config);                                                                                  \
    }                                                                                                                  \
    void GAUGE_CALL prefix##_generate(uint32_t generate_arg)                                                           \
    {                                                                                                                  \
        frame_generate(header, generate_arg);                                                                          \
    }                                                                                                                  \
    void GAUGE_CALL prefix##_draw(void)                                                                                \
    {                                                                                                                  \
        frame_draw(header);                                                                                            \
    }                                                                                                                  \
    void GAUGE_CALL prefix##_kill(void)                                                                                \
    {                                                                                                                  \
        frame_kill(header, config);                                                                                    \
    }

#ifdef GAUGE_MODULE_GAUGES
// The id is pasted into each name, so a gauge abc needs abc_header and abc_frame_config and gets
// abc_query to abc_kill.
#define GAUGE_FRAME_ROUTINES_OF(id) GAUGE_FRAME_ROUTINES(id, id##_header, id##_frame_config)
GAUGE_MODULE_GAUGES(GAUGE_FRAME_ROUTINES_OF)
#undef GAUGE_FRAME_ROUTINES_OF
#else
GAUGE_FRAME_ROUTINES(gauge, gauge_header, gauge_frame_config)
#endif
