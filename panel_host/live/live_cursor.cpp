/* live_cursor.cpp: cursor codes of click areas and the system cursors
** shown for them.  Windows has no down arrow among its cursors: lowering
** shows the north-south arrows. */
#include "live/live_cursor.h"
#include "record_values.h"

const LiveCursorRow live_cursor_table[] = {
    /* code meaning                   cursor       its name */
    {CURSOR_POINTER, "plain pointer",            IDC_ARROW,   "IDC_ARROW"  },
    {CURSOR_UP,      "raise, turn up",           IDC_UPARROW, "IDC_UPARROW"},
    {CURSOR_DOWN,    "lower, turn down",         IDC_SIZENS,  "IDC_SIZENS" },
    {CURSOR_LEFT,    "left, turn anticlockwise", IDC_SIZEWE,  "IDC_SIZEWE" },
    {CURSOR_RIGHT,   "right, turn clockwise",    IDC_SIZEWE,  "IDC_SIZEWE" },
    {CURSOR_BUTTON,  "push button, switch",      IDC_HAND,    "IDC_HAND"   },
    {CURSOR_GRAB,    "grab, drag",               IDC_SIZEALL, "IDC_SIZEALL"},
    {CURSOR_PRECISE, "precise point",            IDC_CROSS,   "IDC_CROSS"  },
    {-1,             nullptr,                    IDC_HAND,    "IDC_HAND"   }, /* any other code */
};

LPCSTR live_system_cursor(int32_t code)
{
    if (code < 0)
        return IDC_ARROW;
    const LiveCursorRow *row = live_cursor_table;
    for (; row->meaning; row++)
        if (row->code == code)
            break;
    return row->system_cursor;
}
