/* frame_bench.h: the time to draw one frame of a gauge with the host's
** renderer (PanelRenderer::plot), still and moving.
**
** Still: the same state plotted again and again (the renderer keeps its
** per-bitmap data and each string's picture between plots, as in the
** host).  Moving: before each frame the scenario's inputs change and the
** host runs a full update step (update routine, generate, draw), which is
** timed apart; then the frame is drawn and timed.  Live view: what the
** live window does at each of its updates, as one time: the update of the
** window's session (live/live_session.h), its picture and the picture
** enlarged LIVE_VIEW_ZOOM times.
*/
#ifndef BENCH_FRAME_BENCH_H
#define BENCH_FRAME_BENCH_H

#include "bench_options.h"
#include "bench_scenarios.h"
#include "bench_stats.h"

/* An hour of flight at 18 updates a second. */
#define FRAMES_PER_HOUR 64800
#define LIVE_VIEW_ZOOM  4

struct FrameResult {
    const GaugeScenario *scenario = nullptr;
    int width = 0, height = 0;
    Summary still_us;                    /* one frame, nothing changed */
    Summary moving_us;                   /* one frame after the inputs changed */
    Summary update_step_us;              /* the update step before each moving frame */
    double hour_render_s = 0;            /* FRAMES_PER_HOUR moving frames */
    double hour_render_and_update_s = 0; /* the same with the update steps */
    Summary live_view_ms;                /* the live window's update, picture and enlargement */
};

FrameResult bench_frames(const GaugeScenario &scenario, const BenchOptions &options);

/* The live view's time per update, ms; the host serves one session at a
** time, so it runs after bench_frames has finished with its own. */
Summary bench_live_view(const GaugeScenario &scenario, const BenchOptions &options);

#endif
