/* check_flight.cpp: the list of cases and how each runs. */
#include "check/check_flight.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "check/check_thunk.h"
#include "services/variable_store.h"

// Turns a loaded gauge into a numbered list of cases and runs them one by one. start() opens and
// installs a session, then plan() reads its variables, click areas and data constants and fills
// cases_. A CheckCase holds mostly indices into values_, areas_ and the point lists, so run() and
// inputs_of() must look them up just as plan() counted them. run() sets the host's x87 control
// word, sees that the gauge is installed where the case needs it, and plays the case; a HostError
// from an update or a click becomes a "service-error" event through report_.
const CheckX87Mode check_x87_modes[3] = {
    /* control word  name */
    {0x027F, "x87 0x27F (53-bit precision, the simulator's)"},
    {0x037F, "x87 0x37F (64-bit precision)"                 },
    {0x027E, "x87 0x27E (invalid operation unmasked)"       },
};

/* Lifecycle steps, in this order (kept in step with lifecycle()), and
** whether the simulator calls the routines so. */
static const struct {
    const char *name;
    bool simulator_order;
} lifecycle_steps[] = {
    {"the simulator's order twice (query, install, initialize, 3 updates, kill)", true },
    {"update before install",                                                     false},
    {"kill twice",                                                                false},
    {"kill and re-install with the same inputs",                                  true },
};
// Must equal the number of rows in lifecycle_steps: plan() makes one case for each step below it,
// so a row past it would not be run.
#define LIFECYCLE_STEPS  4
#define UPDATES_PER_CASE 2

/* splitmix64: one small generator per case, seeded by seed and case. */
struct CaseRandom {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of zero or less it gives 0 without drawing, which also avoids a
    // modulo by zero.
    int below(int n) { return n > 0 ? (int)(next() % (uint64_t)n) : 0; }
};

CheckFlight::CheckFlight(std::function<std::unique_ptr<CheckSession>()> make_session, CheckFlightOptions options,
                         CheckFlightReport report)
    : make_session_(std::move(make_session)), options_(options), report_(std::move(report))
{
}

// The session comes first because plan() asks it for the variables, areas and gauge size. If a
// step throws, plan() is not reached and the exception goes to the caller.
void CheckFlight::start()
{
    session_ = make_session_();
    session_->query();
    session_->install();
    session_->initialize();
    plan();
}

/* ---------------------------------------------------------------------
** The plan
*/
void CheckFlight::plan()
{
    constants_ = check_module_constants(ModuleImage(session_->module()));
    areas_ = session_->areas();
    values_.clear();
    for (const CheckVar &v : session_->vars())
        values_.push_back(check_hostile_values(v.kind, constants_));
    cases_.clear();
    for (int step = 0; step < LIFECYCLE_STEPS; step++)
        cases_.push_back(CheckCase{CheckCaseKind::Lifecycle, 0, step});
    for (int mode = 0; mode < 3; mode++) {
        for (size_t v = 0; v < values_.size(); v++)
            for (size_t k = 0; k < values_[v].size(); k++)
                cases_.push_back(CheckCase{CheckCaseKind::Single, mode, (int)k, (int)v});
        for (size_t a = 0; a < areas_.size(); a++) {
            for (size_t p = 0; p < points_of(areas_[a]).size(); p++)
                cases_.push_back(CheckCase{CheckCaseKind::Click, mode, (int)p, 0, (int)a});
            for (int bit = 0; bit < 32; bit++)
                if (areas_[a].click_mask & (1u << bit))
                    cases_.push_back(CheckCase{CheckCaseKind::Mask, mode, 0, 0, (int)a, 1u << bit});
        }
        for (size_t p = 0; p < outside_points().size(); p++)
            cases_.push_back(CheckCase{CheckCaseKind::Click, mode, (int)p, 0, -1});
    }
    /* Each random mix under the three control words in turn, so that what
    ** the unmasked one finds is told apart from what the others do. */
    for (int k = 0; k < options_.random_cases; k++)
        cases_.push_back(CheckCase{CheckCaseKind::Random, k % 3, k / 3});
    cases_.push_back(CheckCase{CheckCaseKind::Stale});
    cases_.push_back(CheckCase{CheckCaseKind::Flood});
    cases_.push_back(CheckCase{CheckCaseKind::Census});
}

std::vector<CheckFlight::Point> CheckFlight::points_of(const MouseRect &r) const
{
    // x1 and y1 are the last pixels inside the box: with box_x = 10 and box_w = 20, x1 is 29, the
    // middle is 20, and the points just outside are 9 and 30. A Click case keeps its position in
    // this list, so the order matters.
    int x0 = r.box_x, y0 = r.box_y, x1 = r.box_x + r.box_w - 1, y1 = r.box_y + r.box_h - 1;
    int mx = r.box_x + r.box_w / 2, my = r.box_y + r.box_h / 2;
    return {
        {x0,     y0,     "top left corner"    },
        {x1,     y0,     "top right corner"   },
        {x0,     y1,     "bottom left corner" },
        {x1,     y1,     "bottom right corner"},
        {mx,     y0,     "top edge"           },
        {mx,     y1,     "bottom edge"        },
        {x0,     my,     "left edge"          },
        {x1,     my,     "right edge"         },
        {x0 - 1, my,     "just left of it"    },
        {x1 + 1, my,     "just right of it"   },
        {mx,     y0 - 1, "just above it"      },
        {mx,     y1 + 1, "just below it"      },
    };
}

/* A point inside the gauge on no area (if there is one) and two outside. */
std::vector<CheckFlight::Point> CheckFlight::outside_points() const
{
    int w = 0, h = 0;
    session_->gauge_size(&w, &h);
    std::vector<Point> out = {
        {-1, -1, "outside the gauge (-1,-1)"       },
        {w,  h,  "outside the gauge (width,height)"}
    };
    // Scans every second pixel, row by row, and takes the first that no area covers. If areas
    // cover all the sampled pixels, the list keeps just its two outside points, and plan() makes
    // fewer cases.
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            bool on_area = false;
            for (const MouseRect &r : areas_)
                on_area = on_area || (x >= r.box_x && x < r.box_x + r.box_w && y >= r.box_y && y < r.box_y + r.box_h);
            if (!on_area) {
                out.push_back({x, y, "on no click area"});
                return out;
            }
        }
    return out;
}

// Order is tested before the control word. The low six bits are the x87 exception masks: 0x27F and
// 0x37F have all six set and count as Simulator, while 0x27E has bit 0 clear and counts as
// Unmasked.
CheckSetting CheckFlight::setting_of(const CheckCase &c)
{
    if (c.kind == CheckCaseKind::Lifecycle && !lifecycle_steps[c.step].simulator_order)
        return CheckSetting::OutOfOrder;
    if ((check_x87_modes[c.mode].control_word & 0x3F) != 0x3F)
        return CheckSetting::Unmasked;
    return CheckSetting::Simulator;
}

std::string CheckFlight::inputs_of(const CheckCase &c) const
{
    std::string mode = check_x87_modes[c.mode].name;
    auto var_name = [&](int v) {
        const CheckVar &var = session_->vars()[(size_t)v];
        return "token " + host_hex(var.token) + (var.known ? " (" + token_name(var.token) + ")" : "");
    };
    switch (c.kind) {
    case CheckCaseKind::Lifecycle:
        return lifecycle_steps[c.step].name;
    case CheckCaseKind::Single:
        return var_name(c.var) + " = " + values_[(size_t)c.var][(size_t)c.step].label + ", every other variable 0; " +
               mode;
    case CheckCaseKind::Click: {
        // Built by the same functions plan() counted with, so c.step finds the same point here and
        // in run(). Areas are printed from 1, though c.area counts from 0.
        std::vector<Point> points = c.area < 0 ? outside_points() : points_of(areas_[(size_t)c.area]);
        const Point &p = points[(size_t)c.step];
        return "click at (" + std::to_string(p.x) + "," + std::to_string(p.y) + "), " + p.name +
               (c.area < 0 ? "" : " of click area " + std::to_string(c.area + 1)) + "; " + mode;
    }
    case CheckCaseKind::Mask:
        return "handler of click area " + std::to_string(c.area + 1) + " called with mouse event " + host_hex(c.mask) +
               "; " + mode;
    case CheckCaseKind::Random:
        return "random case " + std::to_string(c.step) + " of seed " + std::to_string(options_.seed) + "; " + mode;
    case CheckCaseKind::Stale:
        return "a fresh load against a re-install after a hostile run and after click sequences";
    case CheckCaseKind::Flood:
        return "100 update steps with the inputs held still";
    case CheckCaseKind::Census:
        return std::to_string(options_.long_run) +
               " update steps, clicks and install and kill cycles with allocation counted";
    }
    return "";
}

/* ---------------------------------------------------------------------
** Running a case
*/
void CheckFlight::ready()
{
    // A gauge that is already installed is left as it is, so whatever state it built up in earlier
    // cases carries over into the next one.
    if (!session_->installed()) {
        session_->query();
        session_->install();
        session_->initialize();
    }
}

/* Every variable at its zero, texts a null pointer: what a store that
** was never set serves. */
void CheckFlight::baseline()
{
    CheckValue zero;
    zero.null_text = true;
    for (const CheckVar &v : session_->vars())
        session_->set(v, zero);
}

/* An update whose failed service is the gauge's misuse of it. */
void CheckFlight::update_reporting()
{
    // Catching here, around a single update, lets the case carry on: a Single case still makes its
    // second update after the first has failed.
    try {
        session_->update();
    } catch (const HostError &e) {
        report_(CheckEvent{"service-error", "update routine", 0, 0, e.what()});
    }
}

void CheckFlight::run(const CheckCase &c)
{
    check_thunk_set_host_cw(check_x87_modes[c.mode].control_word);
    // lifecycle() arranges its own starting state, beginning with a kill if the gauge is
    // installed, so an install here would only be undone.
    if (c.kind != CheckCaseKind::Lifecycle && c.kind != CheckCaseKind::Stale)
        ready();
    switch (c.kind) {
    case CheckCaseKind::Lifecycle:
        lifecycle(c.step);
        break;
    case CheckCaseKind::Single:
        baseline();
        session_->set(session_->vars()[(size_t)c.var], values_[(size_t)c.var][(size_t)c.step]);
        // The second update sees the same inputs again, now on top of whatever the first one left
        // in the gauge.
        for (int n = 0; n < UPDATES_PER_CASE; n++)
            update_reporting();
        break;
    case CheckCaseKind::Click: {
        baseline();
        std::vector<Point> points = c.area < 0 ? outside_points() : points_of(areas_[(size_t)c.area]);
        try {
            session_->click(points[(size_t)c.step].x, points[(size_t)c.step].y);
        } catch (const HostError &e) {
            report_(CheckEvent{"service-error", "mouse handler", 0, 0, e.what()});
        }
        update_reporting();
        break;
    }
    case CheckCaseKind::Mask: {
        baseline();
        const MouseRect &r = areas_[(size_t)c.area];
        // Packs the middle of the area as y in the high word and x in the low word: a box at
        // (10,4) of 20 by 8 gives (20,8), or 0x00080014. The handler is called directly with the
        // one event bit, not through click().
        uint32_t point = (uint32_t)(r.box_y + r.box_h / 2) << 16 | (uint32_t)(r.box_x + r.box_w / 2);
        session_->call_handler(r, point, c.mask);
        update_reporting();
        break;
    }
    case CheckCaseKind::Random:
        random_case(c.step);
        break;
    case CheckCaseKind::Stale:
        stale_case();
        break;
    case CheckCaseKind::Flood:
        flood_case();
        break;
    case CheckCaseKind::Census:
        census_case();
        break;
    }
    // Back to entry 0, the simulator's word, so the mode of one case does not leak into what runs
    // between cases.
    check_thunk_set_host_cw(check_x87_modes[0].control_word);
    session_->forget_logs();
}

/* Out-of-order steps end in the host refusing the service; only what the
** gauge does meanwhile (a fault, a broken call rule) counts. */
void CheckFlight::lifecycle(int step)
{
    auto refused = [](auto call) {
        try {
            call();
        } catch (const HostError &) {
        }
    };
    // Each step starts from a gauge that is not installed. Step 1 relies on this for its early
    // update, and for step 2 this is the first of the two kills.
    if (session_->installed())
        session_->kill();
    switch (step) {
    case 0:
        for (int round = 0; round < 2; round++) {
            session_->query();
            session_->install();
            session_->initialize();
            for (int n = 0; n < 3; n++)
                update_reporting();
            session_->kill();
        }
        break;
    case 1:
        refused([&] { session_->update(); });
        break;
    case 2:
        refused([&] { session_->kill(); });
        break;
    case 3:
        ready();
        baseline();
        update_reporting();
        session_->kill();
        // The kill above left the gauge uninstalled, so this ready() really does query, install
        // and initialize again; the same baseline and update then follow on the new install.
        ready();
        baseline();
        update_reporting();
        break;
    }
    // Steps 0 to 2 end with the gauge killed or never installed; this installs it again for
    // whatever comes next.
    ready();
}

void CheckFlight::random_case(int index)
{
    // The state depends only on seed and mix number, not on earlier cases, so a mix can be run by
    // itself: seed 1 and index 5 start from 0x100000001B8.
    CaseRandom rng{options_.seed * 0x100000001B3ull + (uint64_t)index};
    const std::vector<CheckVar> &vars = session_->vars();
    for (size_t v = 0; v < vars.size(); v++) {
        // About one variable in three takes a value from its hostile set; the others get ordinary
        // ones, so that hostile values also meet plausible neighbours.
        if (rng.below(3) == 0) {
            session_->set(vars[v], values_[v][(size_t)rng.below((int)values_[v].size())]);
            continue;
        }
        CheckValue plain;
        // Falls between -2000 and 2000.999, in steps of a thousandth. All three forms, double,
        // integer and text, are filled in whatever the variable's kind; the text is one letter
        // repeated 0 to 19 times.
        plain.d = (double)rng.below(4001) - 2000.0 + (double)rng.below(1000) / 1000.0;
        plain.i = (int32_t)rng.next();
        plain.text = std::string((size_t)rng.below(20), (char)('A' + rng.below(26)));
        session_->set(vars[v], plain);
    }
    update_reporting();
    // About one mix in three also clicks, after the update and with the mixed values still set. A
    // gauge without areas skips the draw, as there is nothing to pick from.
    if (!areas_.empty() && rng.below(3) == 0) {
        const MouseRect &r = areas_[(size_t)rng.below((int)areas_.size())];
        std::vector<Point> points = points_of(r);
        const Point &p = points[(size_t)rng.below((int)points.size())];
        try {
            session_->click(p.x, p.y);
        } catch (const HostError &e) {
            report_(CheckEvent{"service-error", "mouse handler", 0, 0, e.what()});
        }
    }
}
