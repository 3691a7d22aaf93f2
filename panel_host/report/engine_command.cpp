/* engine_command.cpp: `engine`, the model engine's switch and lever. */
#include "base/host_text.h"
#include "report/report_commands.h"
#include "report/run_parts.h"

// Turns one `engine` script line into an action that runs later. Words and numbers are checked
// while parsing, so a malformed line throws ScriptError before there is an action, and the lambdas
// capture at most plain doubles. When run, they share one engine through the run's ENGINE_SLOT
// part: `on` fills it, `throttle` looks it up and `off` empties it. Whether an engine is present
// is therefore tested only at run time, with HostError if it is not.
static double number_within(const std::string &word, const char *what, double low, double high)
{
    double v = ScriptParser::number(word);
    // The range test is negated so that NaN, which fails both comparisons, is refused as well;
    // both bounds themselves pass.
    if (!(v >= low && v <= high))
        throw ScriptError(std::string(what) + " must be " + host_number(low) + " to " + host_number(high) + ", not " +
                          word);
    return v;
}

static ScriptAction engine_throttle(const ScriptLine &line)
{
    double percent = number_within(line.arg(1), "throttle", 0.0, 100.0);
    return [percent](ScriptRun &run) {
        EngineOutput *engine = engine_of(run);
        if (!engine)
            throw HostError("engine throttle: the engine is off (start it with 'engine on')");
        // This moves the lever alone; the torque catches up in later steps, so the message gives
        // both. At 110 full torque, 50 percent heads for 55.
        engine->model().set_throttle(percent);
        run.say("engine throttle " + host_number(percent) + " percent by hand (torque " +
                host_number(engine->model().torque()) + " percent, heading for " + host_number(engine->model().aim()) +
                ")");
    };
}

static ScriptAction engine_on(const ScriptLine &line)
{
    double throttle = ENGINE_DEFAULT_THROTTLE, lag = ENGINE_DEFAULT_LAG, full = ENGINE_DEFAULT_FULL_TORQUE;
    // Settings are name and number pairs in any order. One left out keeps its default, and one
    // given twice takes the later number.
    for (size_t k = 1; k < line.args(); k += 2) {
        if (k + 1 >= line.args())
            throw ScriptError("missing number after '" + line.arg(k) + "'");
        if (line.keyword(k, "throttle"))
            throttle = number_within(line.arg(k + 1), "throttle", 0.0, 100.0);
        else if (line.keyword(k, "lag"))
            lag = number_within(line.arg(k + 1), "lag", 0.0, 1e6);
        else if (line.keyword(k, "full"))
            full = number_within(line.arg(k + 1), "full", 1.0, 1000.0);
        else
            throw ScriptError("unknown engine setting '" + line.arg(k) + "' (throttle, lag, full)");
    }
    return [throttle, lag, full](ScriptRun &run) {
        // The model starts settled, with its torque at its aim: the defaults give 20 / 100 * 110 =
        // 22 percent.
        EngineModel model(throttle, lag, full);
        run.set_part(ENGINE_SLOT, std::make_unique<EngineOutput>(model));
        engine_of(run)->write_torques(run);
        run.say("engine on: throttle " + host_number(throttle) + " percent, torque " + host_number(model.torque()) +
                " percent, lag " + host_number(lag) + " updates, full throttle " + host_number(full) +
                " percent torque");
    };
}

ScriptAction parse_engine(const ScriptLine &line, ScriptParser &)
{
    if (line.keyword(0, "off")) {
        return [](ScriptRun &run) {
            run.set_part(ENGINE_SLOT, nullptr);
            run.say("engine off: the torques keep their last values");
        };
    }
    if (line.keyword(0, "throttle"))
        return engine_throttle(line);
    if (!line.keyword(0, "on"))
        throw ScriptError("engine takes on, throttle or off, not '" + line.arg(0) + "'");
    return engine_on(line);
}
