/* live_window_ids.h: the control and command numbers of the live window. */
#ifndef PANEL_HOST_LIVE_WINDOW_IDS_H
#define PANEL_HOST_LIVE_WINDOW_IDS_H

enum LiveWindowId {
    ID_VIEW = 100,
    ID_VARS_LABEL,
    ID_VARS,
    ID_VALUE,
    ID_SET,
    ID_NULL,
    ID_PAUSE,
    ID_STEP,
    ID_ENGINE,
    ID_THROTTLE_DOWN,
    ID_THROTTLE_UP,
    ID_THROTTLE_TEXT,
    ID_RESET,
    ID_LOAD,
    ID_SAVE,
    ID_STATUS,
    ID_EVENTS,
    /* commands of keys alone */
    ID_NUDGE_UP,
    ID_NUDGE_DOWN,
    ID_SELECT_UP,
    ID_SELECT_DOWN,
    ID_DUMP,
};

#endif
