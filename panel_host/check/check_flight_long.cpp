/* check_flight_long.cpp: the long cases: state that survives a
** re-install, key events that flood the simulator, and memory that grows
** over a long run or across install and kill cycles. */
#include "base/host_error.h"
#include "base/host_text.h"
#include "check/check_flight.h"

#include <set>

/* Differences listed in a stale-state finding at most. */
#define MAX_LISTED_OUTPUTS           6
#define CENSUS_WARM_UP               50
/* Random steps of the hostile run between the fresh load and the re-install. */
#define STALE_RANDOM_STEPS           100
/* Up to this many click areas, every ordered pair is a stale sequence. */
#define MAX_PAIRED_AREAS             8
#define FLOOD_UPDATES                100
/* The rate a key-flood finding is given at: the panel's update rate. */
#define SIMULATOR_UPDATES_PER_SECOND 18
#define CENSUS_INSTALL_CYCLES        100

/* A fresh load's first update against the first update after kill and
** re-install, both with every variable at zero from the install on (a
** fresh store serves zeros and null texts): first after a hostile run,
** then after click sequences.  A toggle clicked an even number of times
** ends where it started, so the sequences click each area once and three
** times, all areas in order and in reverse, and every pair of areas. */
void CheckFlight::stale_case()
{
    session_.reset();
    session_ = make_session_();
    ready();
    baseline();
    session_->forget_logs();
    update_reporting();
    CheckOutputs fresh = session_->outputs();

    for (int k = 0; k < STALE_RANDOM_STEPS; k++)
        random_case(k);
    for (const MouseRect &r : areas_)
        for (const Point &p : points_of(r))
            try {
                session_->click(p.x, p.y);
            } catch (const HostError &) {
            }
    if (stale_after(fresh, {}, "a hostile run"))
        return;

    int n = (int)areas_.size();
    std::vector<std::pair<std::vector<int>, std::string>> sequences;
    for (int a = 0; a < n; a++) {
        std::string area = "click area " + std::to_string(a + 1);
        sequences.push_back({{a}, "clicking " + area + " once"});
        sequences.push_back({
            {a, a, a},
            "clicking " + area + " three times"
        });
    }
    std::vector<int> in_order, reversed;
    for (int a = 0; a < n; a++) {
        in_order.push_back(a);
        reversed.insert(reversed.begin(), a);
    }
    sequences.push_back({in_order, "clicking every click area once, in order"});
    sequences.push_back({reversed, "clicking every click area once, in reverse order"});
    for (int a = 0; a < n && n <= MAX_PAIRED_AREAS; a++)
        for (int b = 0; b < n; b++)
            if (a != b)
                sequences.push_back({
                    {a, b},
                    "clicking click area " + std::to_string(a + 1) + ", then click area " + std::to_string(b + 1)
                });
    for (const auto &[clicks, what] : sequences)
        if (stale_after(fresh, clicks, what))
            return;
}

/* Clicks the middle of each area in clicks, an update after each, then
** kills, re-installs and compares the first update with fresh; true when
** it differed (and was reported). */
bool CheckFlight::stale_after(const CheckOutputs &fresh, const std::vector<int> &clicks, const std::string &what)
{
    for (int a : clicks) {
        const MouseRect &r = areas_[(size_t)a];
        try {
            session_->click(r.box_x + r.box_w / 2, r.box_y + r.box_h / 2);
        } catch (const HostError &) {
        }
        update_reporting();
    }
    /* The same inputs as the fresh load had from its install on. */
    session_->kill();
    baseline();
    ready();
    session_->forget_logs();
    update_reporting();
    CheckOutputs again = session_->outputs();

    std::string differ;
    int listed = 0, count = 0;
    for (size_t k = 0; k < fresh.size() && k < again.size(); k++) {
        if (fresh[k] == again[k])
            continue;
        count++;
        if (listed++ < MAX_LISTED_OUTPUTS)
            differ += (differ.empty() ? "" : "; ") + fresh[k].first + ": " + fresh[k].second + " after a fresh load, " +
                      again[k].second + " after the re-install";
    }
    if (fresh.size() != again.size())
        differ += "; the outputs themselves differ in number";
    if (!count && fresh.size() == again.size())
        return false;
    report_(CheckEvent{"stale-state", "install routine", 0, 0,
                       "after " + what + ", kill and re-install, " + std::to_string(count) +
                           " outputs of the first update differ: " + differ});
    return true;
}

/* A gauge that sends key events on every update, or more than one an
** update, whatever its state fills the simulator's queue.  Held still at
** zero, then again after a click on each area (which may have engaged a
** mode), FLOOD_UPDATES updates must leave some without an event and send
** at most FLOOD_UPDATES events. */
void CheckFlight::flood_case()
{
    for (int round = 0; round < 2; round++) {
        baseline();
        if (round == 1)
            for (const MouseRect &r : areas_)
                try {
                    session_->click(r.box_x + r.box_w / 2, r.box_y + r.box_h / 2);
                } catch (const HostError &) {
                }
        session_->forget_logs();
        for (int n = 0; n < FLOOD_UPDATES; n++)
            update_reporting();
        std::vector<KeyEvent> events = session_->key_events();
        std::set<int> updates;
        std::string names;
        for (const KeyEvent &e : events) {
            updates.insert(e.update_number);
            std::string name = host_hex(e.event) + "=" + host_hex(e.value);
            if (names.find(name) == std::string::npos)
                names += (names.empty() ? "" : ", ") + name;
        }
        if ((int)updates.size() < FLOOD_UPDATES && (int)events.size() <= FLOOD_UPDATES)
            continue;
        long per_minute = (long)events.size() * SIMULATOR_UPDATES_PER_SECOND * 60 / FLOOD_UPDATES;
        report_(CheckEvent{"key-flood", "update routine", 0, 0,
                           std::to_string(events.size()) + " key events in " + std::to_string(FLOOD_UPDATES) +
                               " updates" + (round ? " after a click on each area" : "") + ", on " +
                               std::to_string(updates.size()) + " of them (" + names + "): some " +
                               std::to_string(per_minute) + " a minute at " +
                               std::to_string(SIMULATOR_UPDATES_PER_SECOND) + " updates a second"});
        return;
    }
}

/* Heap blocks and committed memory around update steps, around install
** and kill cycles and around the mouse handlers, each after a warm-up of
** the same.  Each stretch is counted twice: what the process makes once
** (a table the system builds at its first use) grows one count, what the
** gauge keeps grows both, and only that is reported. */
void CheckFlight::census_case()
{
    struct Stretch {
        int updates, handler_calls, install_cycles;
        const char *where;
        std::string what;
    };
    std::vector<Stretch> stretches = {
        {options_.long_run, 0, 0,                     "update routine",  std::to_string(options_.long_run) + " update steps"},
        {0,                 0, CENSUS_INSTALL_CYCLES, "install routine",
         std::to_string(CENSUS_INSTALL_CYCLES) + " install and kill cycles"                                                 },
    };
    if (!areas_.empty())
        stretches.push_back({0, options_.long_run / 10, 0, "mouse handlers",
                             std::to_string(options_.long_run / 10) + " calls of each mouse handler"});
    for (const Stretch &s : stretches) {
        long blocks = 0, committed = 0, again_blocks = 0, again_committed = 0;
        session_->census_run(s.updates ? CENSUS_WARM_UP : 0, s.handler_calls ? CENSUS_WARM_UP : 0,
                             s.install_cycles ? CENSUS_WARM_UP / 10 : 0, &blocks, &committed);
        session_->census_run(s.updates, s.handler_calls, s.install_cycles, &blocks, &committed);
        session_->census_run(s.updates, s.handler_calls, s.install_cycles, &again_blocks, &again_committed);
        bool grew = (blocks > 0 && again_blocks > 0) || (committed > 0 && again_committed > 0);
        if (grew)
            report_(CheckEvent{"allocation", s.where, 0, 0,
                               s.what + " left " + std::to_string(blocks) + " more heap blocks and " +
                                   std::to_string(committed) + " more committed bytes, and as many again left " +
                                   std::to_string(again_blocks) + " and " + std::to_string(again_committed)});
    }
}
