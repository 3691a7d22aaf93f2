/* frame_bench.cpp: plotting still and moving frames. */
#include "frame_bench.h"
#include "bench_clock.h"
#include "live/live_session.h"
#include "render/panel_render.h"

#include <algorithm>
#include <ostream>
#include <vector>

/* The session is flown as the window flies it, the trace going nowhere. */
Summary bench_live_view(const GaugeScenario &scenario, const BenchOptions &options)
{
    std::ostream no_trace(nullptr);
    LiveSession live(no_trace, ScriptOptions{});
    live.start(options.module_dir + "/" + scenario.module);
    set_scenario_inputs(live.run().session(), scenario);
    // Two updates, as enter_scenario makes, because a callback may read what the previous update
    // refreshed.
    live.update();
    live.update();
    // A quarter of the plot benchmark's frames, but at least one, since the sum is divided by this
    // count: 10 gives 2, and 3 gives 1 instead of 0.
    const int frames = std::max(1, options.frames / 4);
    std::vector<double> ms;
    int frame = 0;
    // Repetition -1 is a warm-up that runs in full but is not recorded. The frame number runs on
    // through all repetitions, so the motion does not start over.
    for (int rep = -1; rep < options.repetitions; rep++) {
        double ns = 0;
        for (int f = 0; f < frames; f++) {
            scenario.moving(live.run().session(), ++frame);
            // The clock starts after the inputs have changed, which keeps the cost of the
            // scenario's step out of the time.
            int64_t t0 = qpc_now();
            live.update();
            RenderImage view = image_scaled(live.picture(), LIVE_VIEW_ZOOM);
            int64_t t1 = qpc_now();
            ns += qpc_elapsed_ns(t0, t1);
        }
        if (rep >= 0)
            ms.push_back(ns / frames / 1e6);
    }
    live.finish();
    return summarize(ms);
}

FrameResult bench_frames(const GaugeScenario &scenario, const BenchOptions &options)
{
    FrameResult r;
    r.scenario = &scenario;
    GaugeSession session(options.module_dir + "/" + scenario.module);
    enter_scenario(session, scenario);
    PanelRenderer renderer;
    const ElementHeader *root = session.root();
    const RenderScene &scene = session.elements();
    // An untimed first plot supplies the picture's size.
    const RenderImage &first = renderer.plot(root, scene);
    r.width = first.width;
    r.height = first.height;

    std::vector<double> still, moving, step;
    int frame = 0;
    for (int rep = -1; rep < options.repetitions; rep++) {
        // Still frames need only one pair of clock readings around the whole loop; moving frames
        // are read one by one, because the input change and the log clearing between them must
        // stay out.
        int64_t t0 = qpc_now();
        for (int f = 0; f < options.frames; f++)
            renderer.plot(root, scene);
        int64_t t1 = qpc_now();
        double still_ns = qpc_elapsed_ns(t0, t1) / options.frames;

        double moving_ns = 0, step_ns = 0;
        for (int f = 0; f < options.frames; f++) {
            scenario.moving(session, ++frame);
            session.call_log().clear();
            int64_t u0 = qpc_now();
            session.update();
            // This one reading both ends the update step and begins the plot.
            int64_t u1 = qpc_now();
            renderer.plot(root, scene);
            int64_t u2 = qpc_now();
            step_ns += qpc_elapsed_ns(u0, u1);
            moving_ns += qpc_elapsed_ns(u1, u2);
        }
        if (rep < 0)
            continue;
        // still_ns is already per frame, while the other two are sums over the loop and are
        // divided here.
        still.push_back(still_ns / 1000);
        moving.push_back(moving_ns / options.frames / 1000);
        step.push_back(step_ns / options.frames / 1000);
    }
    session.kill();
    renderer.forget_cached();
    r.still_us = summarize(still);
    r.moving_us = summarize(moving);
    r.update_step_us = summarize(step);
    // A median of 100 us gives 100 * 1e-6 * 64800 = 6.48 s per hour.
    r.hour_render_s = r.moving_us.median * 1e-6 * FRAMES_PER_HOUR;
    r.hour_render_and_update_s = (r.moving_us.median + r.update_step_us.median) * 1e-6 * FRAMES_PER_HOUR;
    return r;
}
