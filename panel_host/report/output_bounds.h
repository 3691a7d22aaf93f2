/* output_bounds.h: how much a script's outputs may hold, so that a count
** in a script (or one reached by repeating a line) ends in a message
** naming the bound, never in the host running out of memory.
**
** A count written in the script (a strip's COUNT, a repeat of `plot`) is
** checked with the rest of the script; a count reached while it runs is
** refused at the step that would pass the bound, before anything is
** allocated for it.  The README lists these bounds.
*/
#ifndef PANEL_HOST_OUTPUT_BOUNDS_H
#define PANEL_HOST_OUTPUT_BOUNDS_H

#include <string>

/*      bound                    value         what it bounds */
#define STRIP_MAX_FRAMES         100          /* frames of one strip */
#define PICTURE_MAX_SIDE         32768        /* pixels a side of a picture written (png, strip, frame) */
#define PICTURE_MAX_PIXELS       (16LL << 20) /* pixels of one such picture */
#define REPORT_MAX_PICTURES      1000         /* pictures of one report */
#define REPORT_MAX_PICTURE_BYTES (256u << 20) /* their PNG bytes, kept in a file beside the report */
#define REPORT_MAX_SERIES        128          /* values plotted in one report, over all its charts */
#define REPORT_TRACE_BYTES_KEPT  (16u << 20)  /* trace text a report keeps (its lines are bounded too) */

/* Throws HostError when a picture of width x height (what: "the strip
** a.png") would be past PICTURE_MAX_SIDE or PICTURE_MAX_PIXELS. */
void check_picture_bound(long long width, long long height, const std::string &what);

#endif
