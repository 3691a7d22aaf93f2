/* render_script.h: script commands that show the gauge and drive a model
** engine, added to the built-in ones by add_render_script_commands
** (panelhost links this library, target panel_render_script):
**
**   png FILE [scale N] [CAPTION...]     the picture now, as a PNG file
**   frame [scale N] [CAPTION...]        the picture now, into the open strip, else the report
**   strip FILE [COUNT EVERY] [scale N]  frames side by side in one PNG; with
**                                       COUNT EVERY, a frame after every EVERY-th update
**   strip end
**   report FILE [TITLE...]              a self-contained HTML report of the run
**   report end
**   plot [title TEXT] [y LOW HIGH] VALUE...   a chart of values over updates in the report
**   engine on [throttle P] [lag TAU] [full F] the model engine (engine_model.h)
**   engine throttle P | engine off
**   repeat COUNT COMMAND...             another command COUNT times (repeat 45 click 16 20)
**
** scenarios/README.md describes them for the script's writer.  Output
** files are relative to panelhost's --out directory.
*/
#ifndef PANEL_HOST_RENDER_SCRIPT_H
#define PANEL_HOST_RENDER_SCRIPT_H

#include "script/script.h"

void add_render_script_commands(ScriptCommands &commands);

#endif
