/* report_commands.h: the script commands that write files about the run
** and drive a model engine, added to the built-in ones by
** add_report_commands:
**
**   csv FILE COLUMN... | csv off        one row per update (value_ref.h)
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
**
** scenarios/README.md describes them for the script's writer.  Output
** files are relative paths inside panelhost's --out directory (checked
** with the rest of the script: ScriptParser::output_file); missing
** folders are made.
*/
#ifndef PANEL_HOST_REPORT_COMMANDS_H
#define PANEL_HOST_REPORT_COMMANDS_H

#include "script/script.h"

void add_report_commands(ScriptCommands &commands);

/* ---------------------------------------------------------------------
** Word checks the commands share (report_commands.cpp)
*/

/* The words from `first` on, joined by blanks. */
std::string words_from(const ScriptLine &line, size_t first);

/* "scale N" at word k, if there: N into *scale and k moves past it. */
void scale_option(const ScriptLine &line, size_t *k, int *scale);

/* Where the trace says an output went: the path, and without --out for a
** relative one also the folder it lies in. */
std::string where_written(const ScriptRun &run, const std::string &file);

/* Parsers of the picture commands (picture_commands.cpp). */
ScriptAction parse_png(const ScriptLine &line, ScriptParser &parser);
ScriptAction parse_frame(const ScriptLine &line, ScriptParser &parser);
ScriptAction parse_strip(const ScriptLine &line, ScriptParser &parser);

/* Parser of the engine command (engine_command.cpp). */
ScriptAction parse_engine(const ScriptLine &line, ScriptParser &parser);

#endif
