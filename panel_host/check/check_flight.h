/* check_flight.h: the hostile flight, as a numbered list of cases.
**
** The cases come from the gauge itself: the variables it reads (module
** variables and element sources), the double constants in its data
** sections (where its thresholds live), its click areas.  In order:
**
**   lifecycle   the simulator's order twice; update before install; kill
**               twice; kill and re-install with the same inputs
**   single      each variable alone through its hostile set, the others
**               at zero; under each host x87 control word
**   click       every area's corners, edges and just outside, points on
**               no area; every click mask bit of each area
**   random      every variable at once, hostile or ordinary values, a
**               click now and then; seeded, one generator per three
**               cases, which run it under each host x87 control word
**   stale       a fresh load against a re-install after a hostile run
**               and after click sequences of odd and even length
**   flood       the key events of 100 updates with the inputs held still
**   census      heap and committed memory around a long run and around
**               install and kill cycles
**
** The list depends only on the gauge and the options, so a worker that
** starts at case N runs what an earlier one would have; a case's inputs
** are written out before it runs.
*/
#ifndef PANEL_HOST_CHECK_FLIGHT_H
#define PANEL_HOST_CHECK_FLIGHT_H

#include "check/check_runtime_session.h"
#include "loader/module_image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/* The host x87 control words the runs are made with. */
struct CheckX87Mode {
    uint16_t control_word;
    const char *name;
};
extern const CheckX87Mode check_x87_modes[3];
/* What a case asks of the gauge beyond the simulator's own state: a host
** control word that unmasks a floating-point exception (one another
** add-on may leave), or the routines out of the simulator's order (update
** before install, kill twice).  What is seen only there is not what the
** simulator meets.  ORDER: as the parent's setting_rows. */
enum class CheckSetting { Simulator, Unmasked, OutOfOrder };

enum class CheckCaseKind { Lifecycle, Single, Click, Mask, Random, Stale, Flood, Census };

struct CheckCase {
    CheckCaseKind kind;
    int mode = 0;      /* check_x87_modes */
    int step = 0;      /* Lifecycle: which; Single: value; Click: point */
    int var = 0;       /* Single */
    int area = 0;      /* Click, Mask */
    uint32_t mask = 0; /* Mask */
};

struct CheckFlightOptions {
    uint64_t seed = 1;
    int random_cases = 600; /* 200 mixes, each under the three control words */
    int long_run = 2000;    /* updates in the census and the stale run */
};

/* Findings of the flight itself (stale-state, allocation, service-error). */
using CheckFlightReport = std::function<void(const CheckEvent &)>;

class CheckFlight {
public:
    /* make_session opens a fresh load of the gauge. */
    CheckFlight(std::function<std::unique_ptr<CheckSession>()> make_session, CheckFlightOptions options,
                CheckFlightReport report);

    /* Loads and installs (the set-up every case starts from). */
    void start();
    const std::vector<CheckCase> &cases() const { return cases_; }
    /* "update before install", "token 0x88 = NaN; x87 0x27F", ... */
    std::string inputs_of(const CheckCase &c) const;
    static CheckSetting setting_of(const CheckCase &c);
    void run(const CheckCase &c);
    CheckSession &session() { return *session_; }
    bool started() const { return session_ != nullptr; }
    /* Ends the session (its slow calls are reported then). */
    void finish() { session_.reset(); }

private:
    struct Point {
        int x, y;
        const char *name;
    };
    void plan();
    void ready();
    void baseline();
    void update_reporting();
    void lifecycle(int step);
    void random_case(int index);
    void stale_case();
    bool stale_after(const CheckOutputs &fresh, const std::vector<int> &clicks, const std::string &what);
    void flood_case();
    void census_case();
    std::vector<Point> points_of(const MouseRect &area) const;
    std::vector<Point> outside_points() const;

    std::function<std::unique_ptr<CheckSession>()> make_session_;
    CheckFlightOptions options_;
    CheckFlightReport report_;
    std::unique_ptr<CheckSession> session_;
    std::vector<CheckCase> cases_;
    std::vector<std::vector<CheckValue>> values_; /* per variable */
    std::vector<MouseRect> areas_;
    std::vector<double> constants_;
    int case_index_ = 0;
};

/* The double constants in a module's initialised data (the image of the
** loaded module): short decimals of moderate size, each once, in address
** order. */
std::vector<double> check_module_constants(const ModuleImage &image);

/* The hostile set of one kind of variable. */
std::vector<CheckValue> check_hostile_values(VarKind kind, const std::vector<double> &constants);

#endif
