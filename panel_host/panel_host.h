/* panel_host.h: the emulated panel host, all of its public headers.
**
** The host loads a gauge module (.gau) into the process and serves it the
** way the simulator's panel system does:
**
**   GaugeSession      gauge_session.h    load, connect, call the routines
**   LoadedModule      module_loader.h    LoadLibrary and the record checks
**   PanelServices     service_table.h    the 41 slots and the call log
**   VariableStore     variable_store.h   variables by token and by name
**   ElementServices   element_services.h bitmaps, texts, callbacks, values
**   MouseRects        mouse_rects.h      click areas and clicks
**   KeyEventLog       key_events.h       key events with their update
**   CallLog           call_log.h         every service call, in order
**   fault report      fault_report.h     which call into the gauge faulted
**   torque units      torque_units.h     raw torque and percent
**   scripts           script.h           scenario scripts (panelhost.exe)
**
** The renderer (render/) draws from the RenderScene that ElementServices
** implements, through its plot hook.
*/
#ifndef PANEL_HOST_H
#define PANEL_HOST_H

#include "bitmap_resource.h"
#include "call_log.h"
#include "element_names.h"
#include "element_services.h"
#include "fault_report.h"
#include "gauge_session.h"
#include "host_error.h"
#include "host_text.h"
#include "key_events.h"
#include "module_loader.h"
#include "mouse_rects.h"
#include "render_scene.h"
#include "service_table.h"
#include "torque_units.h"
#include "variable_store.h"

#endif
