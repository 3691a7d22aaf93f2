/* plain_order.c: a gauge whose update counts frames through a pointer
** that install sets and kill clears, so an update before install (which
** the simulator never makes) writes through a null pointer.  Called in
** the simulator's order it is correct.
*/
#include "plain_gauge.h"

GAUGESIMPORT ImportTable = {0x0F, 0, 0, 0};
extern GAUGEHDR gauge_hdr;

static long frames;
static long *frame_counter;

ELEMENT_STATIC face = {{0, 0x1000, 0, 0, {0}, 0, 0, &gauge_hdr}};
ELEMENT_HEADER *element_list[] = {&face.header, 0};

static void __stdcall query(void)
{
    ImportTable.panels->element_list_query(element_list[0]);
}

static void __stdcall install(DWORD module)
{
    ImportTable.panels->element_list_install(element_list[0], module);
    frame_counter = &frames;
}

static void __stdcall initialize(void)
{
    ImportTable.panels->element_list_initialize(element_list[0]);
}

static void __stdcall update(void)
{
    (*frame_counter)++;
    ImportTable.panels->element_list_update(element_list[0]);
}

static void __stdcall generate(DWORD phase)
{
    ImportTable.panels->element_list_generate(element_list[0], phase);
}

static void __stdcall draw(void)
{
    ImportTable.panels->element_list_plot(element_list[0]);
}

static void __stdcall kill(void)
{
    ImportTable.panels->element_list_kill(element_list[0]);
    frame_counter = 0;
}

GAUGEHDR gauge_hdr = {610, "plain.order", element_list, query, install, initialize, update, generate, draw, kill,
                      0, 20};

static void __stdcall module_init(void) {}
static void __stdcall module_deinit(void) {}

GAUGESLINKAGE Linkage = {0x13, module_init, module_deinit, {0}, {&gauge_hdr, 0}};

int __stdcall gauge_dll_entry(void *instance, DWORD reason, void *reserved)
{
    (void)instance, (void)reason, (void)reserved;
    return 1;
}
