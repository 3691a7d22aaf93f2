/* plain_hsi.c: a heading dial as a gauge maker of the era writes it in
** plain C: the card turns with the heading, a course needle, a deviation
** needle and a three-digit heading readout.  Inputs are compared as they
** come, NaN included (ordered x87 compares), and converted with a cast;
** nothing sets the x87 control word.  Correct with exceptions masked, as
** the simulator runs.
*/
#include "plain_gauge.h"

GAUGESIMPORT ImportTable = {0x0F, 0, 0, 0};
extern GAUGEHDR gauge_hdr;

#define TOKEN_HEADING   0x51
#define TOKEN_COURSE    0x2D
#define TOKEN_DEVIATION 0x28

MODULE_VAR heading_var = {TOKEN_HEADING};

static double heading_in_degrees(double h)
{
    if (h < 0)
        h += 360;
    if (h >= 360)
        h -= 360;
    return h;
}

static double __stdcall card_cb(MODULE_VAR *var)
{
    return -heading_in_degrees(var->var_value.n);
}

static double __stdcall course_cb(MODULE_VAR *var)
{
    double a = var->var_value.n - heading_var.var_value.n;
    if (a < 0)
        a += 360;
    return a;
}

static double __stdcall deviation_cb(MODULE_VAR *var)
{
    double d = var->var_value.n;
    if (d > 127)
        d = 127;
    if (d < -127)
        d = -127;
    return d / 127 * 30;
}

ELEMENT_STRING heading_text;

static double __stdcall heading_text_cb(double value)
{
    int hdg = (int)(heading_in_degrees(value) + 0.5);
    if (hdg <= 0 || hdg > 360)
        hdg = 360;
    wsprintfA(heading_text.string, "%03d", hdg);
    return value;
}

ELEMENT_STRING heading_text = {
    {2, -1, 2, 10, {0}, 0, 0, &gauge_hdr},
    {{TOKEN_HEADING}},
    {0},
    heading_text_cb,
    0,
    0,
    12,
    6,
    {0},
    0x00FFFFFF,
    0,
    0,
    {0},
    "Courier New",
    400,
    0,
    0,
    3,
};

ELEMENT_NEEDLE deviation = {{1, 0x1000, 8, 8, {0}, 0, 0, &gauge_hdr}, {TOKEN_DEVIATION}, deviation_cb};
ELEMENT_NEEDLE course = {{1, 0x1000, 8, 8, {0}, 0, 0, &gauge_hdr}, {TOKEN_COURSE}, course_cb};
ELEMENT_NEEDLE card = {{1, 0x1000, 8, 8, {0}, 0, 0, &gauge_hdr}, {TOKEN_HEADING}, card_cb};

ELEMENT_HEADER *face_children[] = {&card.header, &course.header, &deviation.header, &heading_text.header, 0};
ELEMENT_STATIC face = {{0, 0x1000, 0, 0, {0}, 0, 0, &gauge_hdr, 0, face_children}};
ELEMENT_HEADER *element_list[] = {&face.header, 0};

static void __stdcall query(void)
{
    ImportTable.panels->element_list_query(element_list[0]);
}

static void __stdcall install(DWORD module)
{
    ImportTable.panels->element_list_install(element_list[0], module);
    ImportTable.panels->initialize_var(&heading_var);
}

static void __stdcall initialize(void)
{
    ImportTable.panels->element_list_initialize(element_list[0]);
}

static void __stdcall update(void)
{
    ImportTable.panels->lookup_var(&heading_var);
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
}

GAUGEHDR gauge_hdr = {610, "plain.hsi", element_list, query, install, initialize, update, generate, draw, kill, 0, 60};

static void __stdcall module_init(void) {}
static void __stdcall module_deinit(void) {}

GAUGESLINKAGE Linkage = {0x13, module_init, module_deinit, {0}, {&gauge_hdr, 0}};

int __stdcall gauge_dll_entry(void *instance, DWORD reason, void *reserved)
{
    (void)instance, (void)reason, (void)reserved;
    return 1;
}
