/* check_flight_long.cpp: the two long cases: state that survives a
** re-install, and memory that grows over a long run. */
#include "base/host_error.h"
#include "check/check_flight.h"

/* Differences listed in a stale-state finding at most. */
#define MAX_LISTED_OUTPUTS 6
#define CENSUS_WARM_UP     50
/* Random steps of the hostile run between the fresh load and the re-install. */
#define STALE_RANDOM_STEPS 100

/* A fresh load's first update against the first update after a hostile
** run, kill and re-install, both with every variable at zero from the
** install on (a fresh store serves zeros and null texts). */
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
    if (count || fresh.size() != again.size())
        report_(CheckEvent{"stale-state", "install routine", 0, 0,
                           std::to_string(count) + " outputs of the first update differ: " + differ});
}

/* Heap blocks and committed memory around update steps, then around the
** mouse handlers, each after a warm-up of the same. */
void CheckFlight::census_case()
{
    long blocks = 0, committed = 0;
    session_->census_run(CENSUS_WARM_UP, 0, &blocks, &committed);
    session_->census_run(options_.long_run, 0, &blocks, &committed);
    if (blocks > 0 || committed > 0)
        report_(CheckEvent{"allocation", "update routine", 0, 0,
                           std::to_string(options_.long_run) + " update steps left " + std::to_string(blocks) +
                               " more heap blocks and " + std::to_string(committed) + " more committed bytes"});
    if (areas_.empty())
        return;
    session_->census_run(0, CENSUS_WARM_UP, &blocks, &committed);
    session_->census_run(0, options_.long_run / 10, &blocks, &committed);
    if (blocks > 0 || committed > 0)
        report_(CheckEvent{"allocation", "mouse handlers", 0, 0,
                           std::to_string(options_.long_run / 10) + " calls of each mouse handler left " +
                               std::to_string(blocks) + " more heap blocks and " + std::to_string(committed) +
                               " more committed bytes"});
}
