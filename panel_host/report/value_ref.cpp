/* value_ref.cpp: reading csv columns and plot values by their references. */
#include "report/value_ref.h"
#include "base/host_text.h"
#include "report/run_parts.h"
#include "services/element_services.h"
#include "services/torque_units.h"
#include "services/variable_store.h"

#include <cmath>
#include <cstdlib>
#include <memory>

using Reader = std::function<ValueReading(ScriptRun &)>;

// Turns the reading into cell text by its kind, without CSV quoting, which the writer adds. A
// missing value gives an empty cell, so the row keeps its number of columns.
std::string ValueReading::cell() const
{
    switch (kind) {
    case Number:
        return host_number(number);
    case Integer:
        return std::to_string(integer);
    case Text:
        return text;
    default:
        return "";
    }
}

double ValueReading::sample() const
{
    // Integers are widened to double; NaN marks a text or missing value, which keeps it distinct
    // from a real 0.
    return kind == Number ? number : kind == Integer ? (double)integer : std::nan("");
}

static ValueReading number_reading(double v)
{
    ValueReading r;
    r.kind = ValueReading::Number;
    r.number = v;
    return r;
}

static ValueReading integer_reading(int64_t v)
{
    ValueReading r;
    r.kind = ValueReading::Integer;
    r.integer = v;
    return r;
}

static ValueReading text_reading(std::string text)
{
    ValueReading r;
    r.kind = ValueReading::Text;
    r.text = std::move(text);
    return r;
}

/* Splits "name+1.5" into "name" and 1.5: the offset starts at the first
** sign after the name's first character whose remainder reads as a number. */
static std::string split_offset(const std::string &written, double *offset)
{
    *offset = 0.0;
    // Starts at 1 so that a leading sign stays part of the name. The number must reach the end of
    // the word: in "a+1+2" the first sign leaves "+2" unread and is passed over, giving "a+1" and
    // 2, while in "x+1e-3" the first sign already takes all of "+1e-3".
    for (size_t k = 1; k < written.size(); k++) {
        if (written[k] != '+' && written[k] != '-')
            continue;
        const char *start = written.c_str() + k;
        char *end = nullptr;
        double value = std::strtod(start, &end);
        // Rejects a sign followed by no number, as in "a-b", and one whose number stops before the
        // end of the word.
        if (end == start || *end != '\0')
            continue;
        *offset = value;
        return written.substr(0, k);
    }
    return written;
}

/* ---------------------------------------------------------------------
** The forms
*/
/* The key events of the update just run.  Each column keeps its place in
** the log, so that a run of any length reads only the new events. */
static Reader keys_of_update(void)
{
    // The place is held through a shared pointer, so copies of this reader advance together.
    // Reading a second time in the same update therefore gives an empty text, while separately
    // parsed "key" columns each see all the events.
    auto seen = std::make_shared<size_t>(0);
    return [seen](ScriptRun &run) {
        GaugeSession &s = run.session();
        KeyEventLog &log = s.keys();
        if (*seen > log.size())
            *seen = 0; /* another session's log */
        std::string keys;
        for (const KeyEvent &k : log.since(*seen)) {
            // The unread part of the log may hold events of earlier updates, for example when the
            // column was first read late in a run; they are skipped but still counted as seen.
            if (k.update_number != s.update_number())
                continue;
            if (!keys.empty())
                keys += ' ';
            keys += std::to_string(k.event);
        }
        *seen = log.size();
        return text_reading(keys);
    };
}

static Reader element_reader(const std::string &name, size_t dot, const ScriptParser &parser, bool *is_text)
{
    // The element and the field are both resolved while parsing, so a misspelt name stops the
    // script before it runs; the readers returned below only look up the element's present state.
    ElementRef ref = parser.element(name.substr(0, dot));
    std::string field = name.substr(dot + 1);
    *is_text = field == "text";
    if (field == "text")
        return [ref](ScriptRun &run) {
            const char *text = run.element(ref).state.text;
            return text_reading(text ? text : "");
        };
    if (field == "hidden")
        return [ref](ScriptRun &run) { return integer_reading(run.element(ref).hidden() ? 1 : 0); };
    // Field names come from the axis table, so a new axis there becomes readable and is listed in
    // the error below without a change here.
    for (unsigned axis = 0; axis < ELEMENT_AXIS_COUNT; axis++)
        if (field == element_axis_table[axis].field)
            return [ref, axis](ScriptRun &run) {
                return number_reading(element_axis_value(run.element(ref).state, axis));
            };
    /* The value, which nearly every kind shows, is named beside the
    ** fields that every element has. */
    std::string known = std::string("text, ") + element_axis_table[AXIS_VALUE].field + ", hidden";
    for (unsigned axis = AXIS_VALUE + 1; axis < ELEMENT_AXIS_COUNT; axis++)
        known += std::string(", ") + element_axis_table[axis].field;
    throw ScriptError("unknown element field " + script_quoted(field) + " in " + script_quoted(name) + " (" + known +
                      ")");
}

static Reader variable_reader(std::string name, bool *is_text)
{
    // The suffix is cut off before the name is looked up as a token. With it, a raw value of 8192
    // reads as 8192 / 16384 x 100 = 50.
    bool percent = false;
    if (size_t colon = name.find(':'); colon != std::string::npos) {
        if (name.substr(colon + 1) != "percent")
            throw ScriptError("unknown value form " + script_quoted(name) + " (VAR or VAR:percent)");
        percent = true;
        name.resize(colon);
    }
    uint32_t token = ScriptParser::token(name);
    // A token may have no entry in the table; it then counts as not a text when parsed, and the
    // reader goes by the kind the store returns.
    const VariableInfo *info = variable_by_token(token);
    *is_text = info && info->kind == VarKind::Text && !percent;
    return [token, percent](ScriptRun &run) {
        VarValueOf v = run.session().vars().get(token);
        switch (v.kind) {
        case VarKind::Text:
            // A text has no percentage, so it reads as missing: an empty cell, or NaN in a chart.
            return percent ? ValueReading() : text_reading(v.s ? v.s : "");
        case VarKind::Integer:
            return percent ? number_reading(torque_percent_of_raw((double)v.i)) : integer_reading(v.i);
        case VarKind::Double:
            break;
        }
        return number_reading(percent ? torque_percent_of_raw(v.d) : v.d);
    };
}

// Fixed words are tried first, then anything with a dot as an element field, and the rest as a
// variable. A percent suffix is thus understood only on variables: after a dot it becomes part of
// the field name and is refused as unknown.
static Reader base_reader(const std::string &name, const ScriptParser &parser, bool *is_text)
{
    *is_text = false;
    if (name == "update")
        return [](ScriptRun &run) { return integer_reading(run.session().update_number()); };
    if (name == "key") {
        *is_text = true;
        return keys_of_update();
    }
    if (name == "throttle")
        return [](ScriptRun &run) {
            // The engine is looked up at each reading, so the column follows "engine on" and
            // "engine off" during the run and is missing in between.
            EngineOutput *engine = engine_of(run);
            return engine ? number_reading(engine->model().throttle()) : ValueReading();
        };
    if (size_t dot = name.find('.'); dot != std::string::npos)
        return element_reader(name, dot, parser, is_text);
    return variable_reader(name, is_text);
}

ValueRef parse_value_ref(const std::string &written, const ScriptParser &parser)
{
    double offset = 0.0;
    std::string name = split_offset(written, &offset);
    ValueRef ref;
    // The label keeps the offset as written, so "update" and "update+1" stay distinct as column
    // headings.
    ref.label = written;
    ref.read = base_reader(name, parser, &ref.is_text);
    // A zero offset adds no wrapper, so an integer stays an integer; any other offset turns the
    // result into a double.
    if (offset != 0.0) {
        if (ref.is_text)
            throw ScriptError(script_quoted(written) + ": " + script_quoted(name) +
                              " is a text, which takes no offset");
        Reader base = ref.read;
        ref.read = [base, offset](ScriptRun &run) {
            ValueReading r = base(run);
            // Missing values pass through unshifted, as does a text that could not be recognised
            // as one when parsed.
            return r.kind == ValueReading::Number || r.kind == ValueReading::Integer
                       ? number_reading(r.sample() + offset)
                       : r;
        };
    }
    return ref;
}
