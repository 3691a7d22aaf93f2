/* live_cursor.h: the system cursor the live window shows for a click
** area's cursor code.
**
** The codes are the host's own; the table in live_cursor.cpp (and the
** README) gives each code's meaning and its system cursor.  Outside every
** click area the pointer is the arrow.
*/
#ifndef PANEL_HOST_LIVE_CURSOR_H
#define PANEL_HOST_LIVE_CURSOR_H

#include <cstdint>

#include <windows.h>

struct LiveCursorRow {
    int32_t code;
    const char *meaning;
    LPCSTR system_cursor; /* IDC_... */
    const char *system_name;
};

/* The rows, ended by one whose meaning is null (its cursor: unknown codes). */
extern const LiveCursorRow live_cursor_table[];

/* The IDC_... for a click area's code; null area (code below 0): the arrow. */
LPCSTR live_system_cursor(int32_t code);

#endif
