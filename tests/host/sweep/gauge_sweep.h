/* gauge_sweep.h: the frame of a hostile-value sweep through the panel
** host: a gauge module loaded as the simulator would load it, driven by a
** seeded pseudo-random sequence of variable changes, clicks, kills,
** re-installs and updates, and checked after every call into it.
**
** After each call GaugeSweep checks what holds for any gauge:
**   - the host reported no fault (a HostError: a text overrun the host
**     caught, a service called out of order, ...);
**   - every string element's text ends within max_length characters and
**     the guard bytes behind its buffer are intact, and `text` still
**     points at the host's buffer;
**   - no record word changed but the host's own and the hidden bit
**     (RecordWatch);
**   - key events are only 65598, 65600 and 65602, with value 0, at most
**     one per update, and none outside an update.
** A gauge's own checks go in after_update().  The first failure stops the
** run and is reported with the seed, the update number, the last
** operations and the environment that repeats the run.
**
** Tier and seed come from the environment:
**   SWEEP_TIER=soak   the long run (make soak); otherwise the fast one
**   SWEEP_UPDATES=N   updates per gauge instead of the tier's number
**   SWEEP_SEED=S      seed instead of the gauge's default (0x... or decimal)
*/
#ifndef GAUGE_SWEEP_H
#define GAUGE_SWEEP_H

#include "build_paths.h"
#include "record_watch.h"
#include "services/panel_host.h"
#include "sweep_random.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define SWEEP_FAST_UPDATES 50000L
#define SWEEP_SOAK_UPDATES 10000000L

struct SweepPlan {
    uint64_t seed;
    long updates;
    const char *tier; /* "fast" or "soak" */
};

/* The plan from the environment; default_seed unless SWEEP_SEED is set. */
SweepPlan sweep_plan(uint64_t default_seed);

class GaugeSweep {
public:
    GaugeSweep(const std::string &module_path, uint64_t seed);
    virtual ~GaugeSweep();

    /* Each runs one call into the gauge and the checks; false once the
    ** run has failed (the failure is reported once). */
    bool install(); /* install and initialize */
    bool kill();
    bool update();
    bool click(int x, int y, ClickResult *result = nullptr);
    bool query();
    bool generate(uint32_t arg);
    bool draw();
    /* How both gauges' sweep steps end: now and then a query, a generate
    ** with a random argument and a draw, then the update. */
    bool query_generate_draw_update();

    /* Variable changes, logged for the failure report. */
    void set_double(uint32_t token, double value);
    void set_int(uint32_t token, int32_t value);
    void set_text(uint32_t token, const std::string *text); /* null: a null text pointer */

    /* Reports a failure of the run (the first one only). */
    void fail(const std::string &what);
    bool failed() const { return failed_; }

    /* Where failures go; GoogleTest's ADD_FAILURE unless replaced. */
    void set_reporter(std::function<void(const std::string &)> reporter) { reporter_ = std::move(reporter); }

    GaugeSession &session() { return *session_; }
    SweepRandom &random() { return random_; }
    uint64_t seed() const { return seed_; }
    bool installed() const { return installed_; }
    const RecordWatch &watch() const { return watch_; }
    /* Updates done, as the host counts them. */
    int updates() const { return session_->update_number(); }

    /* The common checks, as run after each call; public for the sweep's
    ** own tests.  False after a failure. */
    bool check(bool in_update);

protected:
    /* The gauge's own checks after each update; events are the key
    ** events sent during it. */
    virtual void after_update(const std::vector<KeyEvent> &events) { (void)events; }
    virtual void after_install() {}

private:
    struct Step {
        char what = 0; /* d i t n: set; c click; k kill; I install; u update; q g w */
        uint32_t token = 0;
        uint64_t bits = 0; /* double bits, int, or text length */
        int x = 0, y = 0;
        int update = 0;
        const char *text = nullptr;
    };
    void log(const Step &step);
    std::string describe(const Step &step) const;
    std::string recent_steps() const;
    template <typename Call> bool guarded(const char *what, Call call);

    std::unique_ptr<GaugeSession> session_;
    std::string module_path_;
    SweepRandom random_;
    uint64_t seed_;
    RecordWatch watch_;
    bool installed_ = false;
    bool failed_ = false;
    std::function<void(const std::string &)> reporter_;
    std::array<Step, 16> steps_{};
    size_t step_count_ = 0;
};

#endif
