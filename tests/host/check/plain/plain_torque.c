/* plain_torque.c: a torque-hold strip as a gauge maker of the era writes
** it in plain C: a target readout with up and down areas, an ON area and
** its lamp, and a hold step that sends one throttle key event at a time,
** spaced by a countdown.  Torque is compared as it comes, NaN included,
** and nothing sets the x87 control word.  Install resets the mode, the
** target and the countdown.
*/
#include "plain_gauge.h"

GAUGESIMPORT ImportTable = {0x0F, 0, 0, 0};
extern GAUGEHDR gauge_hdr;

#define TOKEN_TORQUE    0x88
#define KEY_THROTTLE_UP 0x1003E
#define KEY_THROTTLE_DN 0x10042

MODULE_VAR torque_var = {TOKEN_TORQUE};
static int target;
static int hold_on;
static int countdown;

static void hold_step(void)
{
    double percent = torque_var.var_value.n * 100 / 16384;
    if (!hold_on)
        return;
    if (countdown > 0) {
        countdown--;
        return;
    }
    if (percent < target) {
        ImportTable.panels->trigger_key_event(KEY_THROTTLE_UP, 0);
        countdown = 2;
    } else if (percent > target + 1) {
        ImportTable.panels->trigger_key_event(KEY_THROTTLE_DN, 0);
        countdown = 2;
    }
}

/* Off 0, holding 1, in the band 2. */
static double __stdcall lamp_cb(MODULE_VAR *var)
{
    double percent = var->var_value.n * 100 / 16384;
    int in_band = percent >= target && percent <= target + 1;
    return hold_on ? 1 + in_band : 0;
}

ELEMENT_STRING target_text;

static double __stdcall target_text_cb(double value)
{
    wsprintfA(target_text.string, "%3d", target);
    return value;
}

ELEMENT_STRING target_text = {
    {2, -1, 1, 2, {0}, 0, 0, &gauge_hdr},
    {{TOKEN_TORQUE}},
    {0},
    target_text_cb,
    0,
    0,
    12,
    6,
    {0},
    0x0000FF00,
    0,
    0,
    {0},
    "Courier New",
    700,
    0,
    0,
    3,
};

ELEMENT_NEEDLE lamp = {{1, 0x1000, 8, 8, {0}, 0, 0, &gauge_hdr}, {TOKEN_TORQUE}, lamp_cb};

ELEMENT_HEADER *face_children[] = {&target_text.header, &lamp.header, 0};
ELEMENT_STATIC face = {{0, 0x1000, 0, 0, {0}, 0, 0, &gauge_hdr, 0, face_children}};
ELEMENT_HEADER *element_list[] = {&face.header, 0};

static BOOL __stdcall target_up(DWORD point, DWORD flags)
{
    (void)point, (void)flags;
    if (target < 105)
        target++;
    return TRUE;
}

static BOOL __stdcall target_down(DWORD point, DWORD flags)
{
    (void)point, (void)flags;
    if (target > 50)
        target--;
    return TRUE;
}

static BOOL __stdcall on_pressed(DWORD point, DWORD flags)
{
    (void)point, (void)flags;
    hold_on = !hold_on;
    countdown = 0;
    return TRUE;
}

MOUSERECT mouse_rects[] = {
    {1, 0, 0, 16, 16, -1},
    {2, 0, 0, 8, 8, 1, 0, 0x20000000, 0, target_up},
    {2, 0, 8, 8, 8, 1, 0, 0x20000000, 0, target_down},
    {2, 8, 0, 8, 16, 1, 0, 0x20000000, 0, on_pressed},
    {3, 0, 0, 0, 0, -1},
    {0, 0, 0, 0, 0, -1},
};

static void __stdcall query(void)
{
    ImportTable.panels->element_list_query(element_list[0]);
}

static void __stdcall install(DWORD module)
{
    ImportTable.panels->element_list_install(element_list[0], module);
    ImportTable.panels->initialize_var(&torque_var);
    /* The host wants the second word of the face's image record. */
    ImportTable.panels->mouse_list_install(mouse_rects, &gauge_hdr, (DWORD *)face.image_data + 1);
    ImportTable.panels->mouse_list_register(mouse_rects, &gauge_hdr);
    target = 95;
    hold_on = 0;
    countdown = 0;
}

static void __stdcall initialize(void)
{
    ImportTable.panels->element_list_initialize(element_list[0]);
}

static void __stdcall update(void)
{
    ImportTable.panels->lookup_var(&torque_var);
    hold_step();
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
    ImportTable.panels->mouse_list_unregister(mouse_rects, &gauge_hdr);
    ImportTable.panels->element_list_kill(element_list[0]);
}

GAUGEHDR gauge_hdr = {610, "plain.torque", element_list, query, install, initialize, update, generate, draw, kill,
                      0, 40};

static void __stdcall module_init(void) {}
static void __stdcall module_deinit(void) {}

GAUGESLINKAGE Linkage = {0x13, module_init, module_deinit, {0}, {&gauge_hdr, 0}};

int __stdcall gauge_dll_entry(void *instance, DWORD reason, void *reserved)
{
    (void)instance, (void)reason, (void)reserved;
    return 1;
}
