/* panel_host.h: the emulated panel host, all of its public headers.
**
** The host loads a gauge module (.gau) into the process and serves it the
** way the simulator's panel system does:
**
**   GaugeSession      gauge_session.h    load, connect, call the routines
**   LoadedModule      module_loader.h    LoadLibrary and the record checks
**   PanelServices     service_table.h    the 41 slots, made from the service list
**   VariableStore     variable_store.h   variables by token and by name
**   ElementServices   element_services.h bitmaps, texts, callbacks, values
**   MouseRects        mouse_rects.h      click areas and clicks
**   KeyEventLog       key_events.h       key events with their update
**   CallLog           call_log.h         the last service calls, in order
**   element kinds     element_kinds.h    what each kind of record holds (gauge_frame/)
**   fault report      fault_report.h     which call into the gauge faulted
**   torque units      torque_units.h     raw torque and percent
**   scripts           script.h           scenario scripts (panelhost.exe)
**
** The renderer (render/) draws from the RenderScene that ElementServices
** implements, through its plot hook.
*/
#ifndef PANEL_HOST_H
#define PANEL_HOST_H

#include "base/fault_report.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "loader/bitmap_resource.h"
#include "loader/module_loader.h"
#include "render/render_scene.h"
#include "services/call_log.h"
#include "services/element_names.h"
#include "services/element_services.h"
#include "services/gauge_session.h"
#include "services/key_events.h"
#include "services/mouse_rects.h"
#include "services/service_table.h"
#include "services/torque_units.h"
#include "services/variable_store.h"

#endif
