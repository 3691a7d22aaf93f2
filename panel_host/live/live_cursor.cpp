/* live_cursor.cpp: cursor codes of click areas and the system cursors
** shown for them.  Windows has no down arrow among its cursors: lowering
** shows the north-south arrows. */
#include "live/live_cursor.h"

const LiveCursorRow live_cursor_table[] = {
    /* code meaning                   cursor       its name */
    {0,  "plain pointer",            IDC_ARROW,   "IDC_ARROW"  },
    {1,  "raise, turn up",           IDC_UPARROW, "IDC_UPARROW"},
    {2,  "lower, turn down",         IDC_SIZENS,  "IDC_SIZENS" },
    {3,  "left, turn anticlockwise", IDC_SIZEWE,  "IDC_SIZEWE" },
    {4,  "right, turn clockwise",    IDC_SIZEWE,  "IDC_SIZEWE" },
    {5,  "push button, switch",      IDC_HAND,    "IDC_HAND"   },
    {6,  "grab, drag",               IDC_SIZEALL, "IDC_SIZEALL"},
    {7,  "precise point",            IDC_CROSS,   "IDC_CROSS"  },
    {-1, nullptr,                    IDC_HAND,    "IDC_HAND"   }, /* any other code */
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
