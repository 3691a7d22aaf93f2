/* gauge_frame.cpp: module records, entry point and the seven gauge
** routines.  Each routine is a fixed sequence of host service calls on the
** root element (the first entry of the gauge's element list); no result
** of the host is examined and no pointer is tested.
*/
#include "gauge_frame.h"
#include "gauge_math.h"

/* ---------------------------------------------------------------------
** Module records
*/
static void GAUGE_CALL module_init(void) {}
static void GAUGE_CALL module_deinit(void) {}

constinit struct Linkage Linkage = {
    .module_id = GAUGE_MODULE_ID,
    .module_init = module_init,
    .module_deinit = module_deinit,
    .gauge_headers = {&gauge_header, nullptr},
};

/* services stays null in the image; the host fills it before any routine. */
constinit struct ImportTable ImportTable = {
    .entries = {{GAUGE_IMPORT_ID, nullptr}, {0, nullptr}},
};

/* The library entry does nothing and reports success for every reason. */
extern "C" int GAUGE_CALL gauge_dll_entry(void *, uint32_t, void *)
{
    return 1;
}

/* ---------------------------------------------------------------------
** Routines
*/
static PanelServices *host(void)
{
    return ImportTable.entries[0].services;
}

static ElementHeader *root(void)
{
    return gauge_header.element_list[0];
}

static void bind_module_vars(void)
{
    for (ModuleVar *const *v = gauge_frame_config.module_vars; *v; v++)
        host()->bind_var(*v);
}

static void refresh_module_vars(void)
{
    for (ModuleVar *const *v = gauge_frame_config.module_vars; *v; v++)
        host()->refresh_var(*v);
}

void GAUGE_CALL gauge_query(void)
{
    host()->query_elements(root());
}

void GAUGE_CALL gauge_install(uint32_t install_arg)
{
    const GaugeFrameConfig &config = gauge_frame_config;
    host()->install_elements(root(), install_arg);
    if (config.mouse_rects) {
        /* install_elements has just written the root's image record; the
        ** host wants the address of that record's second word. */
        uint32_t *image_record = (uint32_t *)((StaticImageElement *)root())->image;
        host()->install_mouse_rects(config.mouse_rects, &gauge_header, image_record + 1);
        host()->register_mouse_rects(config.mouse_rects, &gauge_header);
    }
    bind_module_vars();
    if (config.after_install)
        config.after_install();
}

void GAUGE_CALL gauge_initialize(void)
{
    host()->initialize_elements(root());
}

constinit bool gauge_fpu_settled = false;

uint32_t fpu_scope_enter(void)
{
    uint16_t saved, wanted;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    wanted = fpu_double_word(saved);
    if (wanted != saved)
        __asm__ volatile("fldcw %0" : : "m"(wanted));
    return 0x10000u | saved;
}

void fpu_scope_leave(uint32_t entered)
{
    const uint16_t saved = (uint16_t)entered;
    if ((saved & 0x003Fu) != 0x003Fu)
        __asm__ volatile("fnclex");
    if (fpu_double_word(saved) != saved)
        __asm__ volatile("fldcw %0" : : "m"(saved));
}

void GAUGE_CALL gauge_update(void)
{
    const GaugeFrameConfig &config = gauge_frame_config;
    uint16_t host_word;
    __asm__ volatile("fnstcw %0" : "=m"(host_word));
    gauge_fpu_settled = fpu_double_word(host_word) == host_word;
    if (config.refresh_order == REFRESH_BEFORE_ELEMENTS) {
        refresh_module_vars();
        host()->update_elements(root());
    } else {
        host()->update_elements(root());
        refresh_module_vars();
    }
    if (config.after_update)
        config.after_update();
    gauge_fpu_settled = false;
}

void GAUGE_CALL gauge_generate(uint32_t generate_arg)
{
    host()->generate_elements(root(), generate_arg);
}

void GAUGE_CALL gauge_draw(void)
{
    host()->plot_elements(root());
}

void GAUGE_CALL gauge_kill(void)
{
    if (gauge_frame_config.mouse_rects)
        host()->unregister_mouse_rects(gauge_frame_config.mouse_rects, &gauge_header);
    host()->kill_elements(root());
}
