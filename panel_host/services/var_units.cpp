/* var_units.cpp: the unit table and what `set` does with it. */
#include "services/var_units.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "services/torque_units.h"

#include <cmath>

#define PI            3.14159265358979323846
#define METRES_PER_NM 1852.0

// For words that already name the row's own unit; the table needs a function even where nothing
// changes.
static double same(double v)
{
    return v;
}
static double degrees_of_radians(double v)
{
    return v * 180.0 / PI;
}
static double radians_of_degrees(double v)
{
    return v * PI / 180.0;
}
static double nm_of_metres(double v)
{
    return v / METRES_PER_NM;
}
static double metres_of_nm(double v)
{
    return v * METRES_PER_NM;
}
// Metres per second times 3600 is metres per hour, and dividing by 1852 gives knots: 10 m/s is
// 36000 / 1852, about 19.44 kt.
static double knots_of_mps(double v)
{
    return v * 3600.0 / METRES_PER_NM;
}
static double mps_of_knots(double v)
{
    return v * METRES_PER_NM / 3600.0;
}

/* Warnings: the reason a value is unlikely, or "". */
static std::string turns_in_degrees(const std::string &, double v)
{
    // The sign does not matter, and exactly 720 passes without a warning.
    return std::fabs(v) > 720.0 ? host_number(v) + " degrees is more than two turns" : "";
}

// Indexed by the number itself, so zero has to keep its place although turns_in_radians asks for
// one or more.
static const char *const small_numbers[] = {"zero", "one",   "two",   "three", "four", "five",
                                            "six",  "seven", "eight", "nine",  "ten"};

static std::string turns_in_radians(const std::string &name, double v)
{
    // Written as a negated comparison so that a NaN, for which every comparison is false, also
    // returns here and does not reach the array index below.
    if (!(std::fabs(v) > 2.0 * PI))
        return "";
    // Whole turns, rounded down: 10 radians is 1.59 turns and reads "one turn", while 95 is 15.1
    // turns, past the word list, and is printed as the number 15. The value is at least 1, since
    // smaller angles have returned already.
    double turns = std::floor(std::fabs(v) / (2.0 * PI));
    std::string count = turns <= 10.0 ? small_numbers[(int)turns] : host_number(turns);
    return host_number(v) + " radians is more than " + count + (turns == 1.0 ? " turn" : " turns") +
           "; for degrees write `set " + name + " " + host_number(v) + " deg`";
}

static std::string over_200_percent(const std::string &, double v)
{
    // Only the high side is checked; a negative percentage gives no warning.
    return v > 200.0 ? host_number(v) + " percent is more than twice full scale" : "";
}

static std::string torque_over_200_percent(const std::string &, double v)
{
    // The value arrives raw and is judged as a percentage. The limit of 200 percent is raw 32768,
    // so 40000, which is about 244 percent, gets the warning.
    double percent = torque_percent_of_raw(v);
    return percent > 200.0
               ? "raw " + host_number(v) + " is " + host_number(percent) + " percent, more than twice full scale"
               : "";
}

static std::string negative_nm(const std::string &, double v)
{
    return v < 0.0 ? host_number(v) + " nm is a negative distance" : "";
}

static std::string negative_metres(const std::string &, double v)
{
    return v < 0.0 ? host_number(v) + " m is a negative distance" : "";
}

struct UnitWord {
    const char *word;
    // Takes the number as typed and returns it in the row's unit.
    double (*into_unit)(double);
};

struct UnitRow {
    const char *unit; /* as a catalogue's unit column writes it */
    const char *said; /* as a trace says it */
    // A row may fill fewer than five; the remaining entries are zeroed and have a null word, so
    // loops over them must test word first.
    UnitWord words[5];
    // Null for a unit without a check; unit_warning tests for that.
    std::string (*unlikely)(const std::string &name, double value);
};

/* unit, said as, the words set takes with their conversion into the unit,
** the warning (kept by hand: the formatter would spread the rows) */
// clang-format off
static const UnitRow unit_rows[] = {
    {"degrees",    "degrees",           {{"deg", same}, {"degrees", same}, {"rad", degrees_of_radians}, {"radians", degrees_of_radians}}, turns_in_degrees},
    {"radians",    "radians",           {{"rad", same}, {"radians", same}, {"deg", radians_of_degrees}, {"degrees", radians_of_degrees}}, turns_in_radians},
    {"percent",    "percent",           {{"%", same}, {"percent", same}},                                                   over_200_percent},
    {"torque_raw", "raw",               {{"raw", same}, {"%", torque_raw_for_percent}, {"percent", torque_raw_for_percent}}, torque_over_200_percent},
    {"nm",         "nautical miles",    {{"nm", same}, {"m", nm_of_metres}},                                                negative_nm},
    {"m",          "metres",            {{"m", same}, {"nm", metres_of_nm}},                                                negative_metres},
    {"m_signed",   "metres",            {{"m", same}, {"nm", metres_of_nm}},                                                nullptr},
    {"kt",         "knots",             {{"kt", same}, {"m/s", knots_of_mps}, {"mps", knots_of_mps}},                       nullptr},
    {"mps",        "metres per second", {{"m/s", same}, {"mps", same}, {"kt", mps_of_knots}},                               nullptr},
};
// clang-format on

static const UnitRow *unit_row(const std::string &unit)
{
    // An exact match, so an empty or unlisted unit gives null, and each caller decides what that
    // means.
    for (const UnitRow &row : unit_rows)
        if (unit == row.unit)
            return &row;
    return nullptr;
}

bool unit_is_torque(const std::string &unit)
{
    return unit == "torque_raw";
}

std::string unit_note(const std::string &unit, double value)
{
    if (unit.empty())
        return "";
    // A unit outside the table is shown as the catalogue wrote it. For torque the percentage is
    // added: a raw 8192 is noted as 50 percent.
    const UnitRow *row = unit_row(unit);
    if (!row)
        return " (" + unit + ")";
    if (unit_is_torque(unit))
        return std::string(" (") + row->said + ", " + host_number(torque_percent_of_raw(value)) + " percent)";
    return std::string(" (") + row->said + ")";
}

std::string unit_words(const std::string &unit)
{
    const UnitRow *row = unit_row(unit);
    if (!row)
        return unit;
    // Joined in the order of the row, so kt gives "kt, m/s, mps". A unit outside the table gives
    // just its own word, the one unit_convert accepts for it.
    std::string words;
    for (const UnitWord &w : row->words)
        if (w.word)
            words += (words.empty() ? "" : ", ") + std::string(w.word);
    return words;
}

double unit_convert(const std::string &name, const std::string &unit, double number, const std::string &typed)
{
    if (unit.empty())
        throw HostError(name + " has no unit, so it takes no unit word after its value (not '" + typed + "')");
    const UnitRow *row = unit_row(unit);
    if (!row) {
        // Without a row no conversion is known, so the unit's own word is accepted and the number
        // passes unchanged.
        if (typed == unit)
            return number;
    } else {
        // The word picks the function: 50 typed with % for torque_raw becomes 8192, and 2 typed
        // with nm for m becomes 3704. Words match exactly, including case.
        for (const UnitWord &w : row->words)
            if (w.word && typed == w.word)
                return w.into_unit(number);
    }
    throw HostError("'" + typed + "' is not a unit " + name + " takes (it reads " + unit + "; give " +
                    unit_words(unit) + ")");
}

std::string unit_warning(const std::string &name, const std::string &unit, double value)
{
    // value must already be in the catalogue's unit, that is, after unit_convert, since the checks
    // compare it with limits in that unit. No row, or a row without a check, gives no warning.
    const UnitRow *row = unit_row(unit);
    return row && row->unlikely ? row->unlikely(name, value) : "";
}
