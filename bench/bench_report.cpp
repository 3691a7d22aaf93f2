/* bench_report.cpp: the table and the JSON file. */
#include "bench_report.h"

#include <cstdarg>
#include <cstdio>

// Turns one finished set of results into a plain-text table and a JSON document, and judges the
// measured figures against fixed limits. Both renderings grow one string section by section:
// format fills in numbers and fixed text, while spread and summary_json render a repeated
// measurement for the table and the JSON. target_checks picks the figure for each row of
// target_rows out of the results, and both renderings call it, so their verdicts agree. Nothing
// here measures or writes a file; the results must be filled in first, and a part that was not run
// simply contributes no rows.
static std::string format(const char *f, ...)
{
    // The result holds at most 511 characters; vsnprintf cuts anything longer, a closing newline
    // included. format_json therefore joins its free-length strings on with + and passes only
    // numbers and fixed words through here.
    char line[512];
    va_list args;
    va_start(args, f);
    vsnprintf(line, sizeof line, f, args);
    va_end(args);
    return line;
}

/* ---------------------------------------------------------------------
** Targets
*/
struct TargetRow {
    // The label of the goal, copied into the check and printed in both renderings.
    const char *what;
    const char *scenario; /* update or frame scenario key, or module file */
    // Also decides which result list is searched: the first two figures come from the update
    // results, code_bytes from the module audits and the rest from the frame results. The scenario
    // must be a key of that same list, or the row never matches.
    enum { gauge_own_ns, over_baseline, moving_frame_us, still_share, hour_render_s, live_view_ms, code_bytes } figure;
    // In the unit named beside it; nothing converts between units, so the figure must already be
    // measured in it.
    double limit;
    // More than a label: format_table prints three decimals when this reads "ratio" and one
    // otherwise.
    const char *unit;
    bool at_most; /* met at the limit too ("at most"), else only under it ("below") */
};

/* The limits are those of the reference machine, on which a moving HSI
** frame took 0.33 ms before the renderer drew only what changed; on
** another machine scale the time limits by the ratio of that figure
** (docs/benchmarks.md). */
// clang-format off
static const TargetRow target_rows[] = {
    /* what                                        scenario       figure                      limit    unit     at most */
    {"HSI's own work per update (VOR)",         "velkaro_vor",  TargetRow::gauge_own_ns,    1000,  "ns",    false},
    {"HSI's own work per update (GPS)",         "velkaro_gps",  TargetRow::gauge_own_ns,    1000,  "ns",    false},
    {"torque gauge's own work per update",      "qorvand_hold", TargetRow::gauge_own_ns,    100,   "ns",    false},
    {"torque strip against plain code",         "qorvand_hold", TargetRow::over_baseline,   1.00,  "ratio", true },
    {"HSI (VOR) against plain code",            "velkaro_vor",  TargetRow::over_baseline,   1.00,  "ratio", true },
    {"HSI (GPS) against plain code",            "velkaro_gps",  TargetRow::over_baseline,   1.00,  "ratio", true },
    {"one moving HSI frame",                    "velkaro",      TargetRow::moving_frame_us, 100,   "us",    true },
    {"a still HSI frame, share of a moving one", "velkaro",     TargetRow::still_share,     0.10,  "ratio", true },
    {"one moving torque strip frame",           "qorvand",      TargetRow::moving_frame_us, 10,    "us",    true },
    {"an hour of HSI flight rendered",          "velkaro",      TargetRow::hour_render_s,   33,    "s",     false},
    {"live view of the HSI: update, picture, x4", "velkaro",    TargetRow::live_view_ms,    55,    "ms",    false},
    {"qorvand.gau code",                        "qorvand.gau",  TargetRow::code_bytes,      16384, "bytes", false},
    {"velkaro.gau code",                        "velkaro.gau",  TargetRow::code_bytes,      16384, "bytes", false},
};
// clang-format on

std::vector<TargetCheck> target_checks(const BenchResults &r)
{
    // Checks come out in the order of target_rows. A row whose scenario or module was not
    // measured, for instance under --only, adds nothing, so it is absent rather than missed.
    std::vector<TargetCheck> out;
    for (const TargetRow &row : target_rows) {
        std::string key = row.scenario;
        // Everything but the measured value comes from the current row, which the lambda holds by
        // reference; it must not outlive this pass of the loop.
        auto add = [&](double measured) { out.push_back({row.what, measured, row.limit, row.unit, row.at_most}); };
        for (const UpdateResult &u : r.updates) {
            if (key != u.scenario->key)
                continue;
            // The key alone is not enough, as one scenario can serve several rows: velkaro_vor has
            // one for its own work and one for the baseline ratio. The figure picks the value.
            if (row.figure == TargetRow::gauge_own_ns)
                add(u.gauge_ns.median);
            if (row.figure == TargetRow::over_baseline)
                add(u.over_baseline);
        }
        for (const FrameResult &f : r.frames) {
            if (key != f.scenario->key)
                continue;
            if (row.figure == TargetRow::moving_frame_us)
                add(f.moving_us.median);
            // A still median of 8 us against a moving one of 100 us gives 0.08, within the limit
            // of 0.10. The test avoids dividing by a zero median.
            if (row.figure == TargetRow::still_share)
                add(f.moving_us.median > 0 ? f.still_us.median / f.moving_us.median : 0.0);
            if (row.figure == TargetRow::hour_render_s)
                add(f.hour_render_s);
            if (row.figure == TargetRow::live_view_ms)
                add(f.live_view_ms.median);
        }
        // Modules are matched by file name instead of scenario key. The code size limits are
        // exclusive: 16383 bytes meets a limit of 16384, and 16384 does not.
        for (const ModuleAudit &m : r.modules)
            if (row.figure == TargetRow::code_bytes && key == m.module)
                add((double)m.code_bytes);
    }
    return out;
}

/* ---------------------------------------------------------------------
** Table
*/
/* An update through the full host against the bare host's, both medians
** of the same run. */
static double full_to_bare_ratio(const UpdateResult &u)
{
    // A total of 3000 ns against 1500 ns with the bare host gives 2.00. A zero bare median gives
    // 0.0 instead of a division by zero.
    return u.bare_host_ns.median > 0 ? u.total_ns.median / u.bare_host_ns.median : 0.0;
}

/* "median [min .. max]", the ends with one decimal less. */
static std::string spread(const Summary &s, int decimals = 1)
{
    // With one decimal, a median of 812.4 between 799.6 and 845.2 prints as "812.4 [800 .. 845]".
    // The ends stop at zero decimals because printf treats a negative precision as none given and
    // would print six.
    int ends = decimals > 0 ? decimals - 1 : 0;
    return format("%.*f [%.*f .. %.*f]", decimals, s.median, ends, s.min, ends, s.max);
}

// Builds the whole table in memory and leaves printing to the caller. Headings are printed even
// when a part was not run; only the rows below them are then missing.
std::string format_table(const BenchResults &r)
{
    std::string t;
    t += format("Gauge benchmark: %s, %s, core %d, x87 control word 0x%03X; %d repetitions after a warm-up, "
                "median [min .. max]\n",
                r.machine.cpu_model.c_str(), r.machine.wine.empty() ? "Windows" : ("Wine " + r.machine.wine).c_str(),
                r.machine.cpu, r.machine.x87_control, r.options.repetitions);
    // The stretch cost shown is that of the first update scenario, or 0.0 when no updates were
    // measured, since there is then no element to read. The JSON gives each scenario its own.
    t += format("Clocks: QPC %.0f Hz, a QPC pair reads %.1f ns (subtracted); TSC %.4f GHz, a stretch between two "
                "hook readings %.1f ns (subtracted per stretch)\n",
                r.clock.qpc_per_second, r.clock.qpc_pair_ns, r.clock.tsc_per_second / 1e9,
                r.updates.empty() ? 0.0 : r.updates[0].stretch_cost_ns);

    t += format("\nOne update routine, ns (%d per repetition)\n", r.options.updates);
    // The column widths here must match those of the row format below. A width only pads, so a
    // longer text pushes the rest of its line to the right.
    t += format("  %-13s %-22s %-22s %-22s %-22s %-22s %-22s %-14s %s\n", "scenario", "total", "gauge's own work",
                "host", "of gauge's: formatters", "gauge's, host x87 64b", "with a bare host", "total / bare",
                "calls, stretches");
    // The strings made by spread and format are temporaries that live until the whole statement
    // ends, which is what keeps their c_str() pointers valid during the call. Storing such a
    // pointer beforehand would leave it dangling. Calls and stretches are rounded to whole numbers
    // here; the JSON keeps three decimals.
    for (const UpdateResult &u : r.updates)
        t += format("  %-13s %-22s %-22s %-22s %-22s %-22s %-22s %-14s %.0f, %.0f\n", u.scenario->key,
                    spread(u.total_ns).c_str(), spread(u.gauge_ns).c_str(), spread(u.host_ns).c_str(),
                    spread(u.formatter_ns).c_str(), spread(u.gauge_x87_64_ns).c_str(), spread(u.bare_host_ns).c_str(),
                    format("%.2f", full_to_bare_ratio(u)).c_str(), u.formatter_calls, u.stretches);
    for (const UpdateResult &u : r.updates)
        t += format("    %-13s %s\n", u.scenario->key, u.scenario->title);

    t += "\nAgainst plain code: the update routine with a bare host, ns; the baseline is the same sources built\n"
         "without the precision guard (not exact at 64-bit precision)\n";
    t += format("  %-13s %-22s %-22s %s\n", "scenario", "ours", "baseline", "ours/baseline");
    // The ratio is the stored figure, not a division of the two medians shown. Three decimals let
    // 1.004 be told from the limit of 1.00.
    for (const UpdateResult &u : r.updates)
        t += format("  %-13s %-22s %-22s %.3f\n", u.scenario->key, spread(u.ours_bare_ns).c_str(),
                    spread(u.baseline_bare_ns).c_str(), u.over_baseline);

    // The 64,800 in the heading is literal text, 18 frames a second for 3,600 seconds, while the
    // JSON prints FRAMES_PER_HOUR. A change to that constant has to be repeated here.
    t += format("\nOne frame drawn by the host's renderer, us (%d per repetition)\n", r.options.frames);
    t += format("  %-9s %-9s %-22s %-22s %-22s %-44s %s\n", "gauge", "size", "still", "moving", "update step",
                "hour (64,800 frames): render, with updates", "live view, ms");
    for (const FrameResult &f : r.frames)
        t += format("  %-9s %-9s %-22s %-22s %-22s %-44s %s\n", f.scenario->key,
                    format("%dx%d", f.width, f.height).c_str(), spread(f.still_us).c_str(), spread(f.moving_us).c_str(),
                    spread(f.update_step_us, 2).c_str(),
                    format("%.1f s, %.1f s", f.hour_render_s, f.hour_render_and_update_s).c_str(),
                    spread(f.live_view_ms, 2).c_str());
    t += format("    live view: the live window's update, its picture and the picture enlarged x%d\n", LIVE_VIEW_ZOOM);

    t += "\nModules, bytes\n";
    t += format("  %-12s %8s %10s %14s %6s  %s\n", "module", "file", "code", "data+rdata", "bss", "imports");
    for (const ModuleAudit &m : r.modules) {
        std::string imports;
        // The separator goes before every name but the first, so a module without imports gets an
        // empty column.
        for (const std::string &i : m.imports)
            imports += (imports.empty() ? "" : ", ") + i;
        // The casts make the arguments fit %llu, as a variadic call does not convert them to what
        // the format expects. The two data sizes are first joined into one text, such as
        // "512+2048", so that they align as a single column.
        t += format("  %-12s %8llu %10u %14s %6u  %s\n", m.module.c_str(), (unsigned long long)m.file_bytes,
                    m.code_bytes, format("%u+%u", m.data_bytes, m.rdata_bytes).c_str(), m.bss_bytes, imports.c_str());
    }
    t += "\nRun-time allocation (imports, formatter calls counted, heap census around the gauge's code)\n";
    for (const ModuleAudit &m : r.modules) {
        // The heap figures are pairs from before and after the gauge's code ran. The closing note
        // appears when either control allocation, the malloc or the VirtualAlloc named in the
        // JSON, went unnoticed, because unchanged figures then prove little.
        t += format("  %-12s %s: %d update steps and %llu handler calls: %llu callbacks, %llu wsprintfA, %llu "
                    "sprintf; heap blocks %zu -> %zu, bytes %zu -> %zu, committed %zu -> %zu%s\n",
                    m.module.c_str(), m.allocates_nothing() ? "allocates nothing" : "CHECK FAILED", m.updates,
                    (unsigned long long)m.handler_calls, (unsigned long long)m.callback_calls,
                    (unsigned long long)m.wsprintf_calls, (unsigned long long)m.sprintf_calls, m.before.blocks,
                    m.after.blocks, m.before.bytes, m.after.bytes, m.before.committed, m.after.committed,
                    m.control_heap_seen && m.control_virtual_seen ? "" : " (control allocation NOT seen)");
        for (const std::string &i : m.unexpected)
            t += "      unexpected import " + i + "\n";
        for (const std::string &i : m.missing)
            t += "      missing import " + i + "\n";
        if (m.image_extras)
            t += "      has a delay-load, bound import or TLS table\n";
    }

    t += "\nTargets (the reference machine's limits)\n";
    // A ratio needs its three decimals: 0.104 against a limit of 0.1 would otherwise print as 0.1
    // and still be missed. The verdict uses the unrounded value, so 100.04 us prints as 100.0 and
    // misses "at most 100".
    for (const TargetCheck &c : target_checks(r))
        t += format("  %-44s %10.*f %-5s %s %g: %s\n", c.what.c_str(), c.unit == "ratio" ? 3 : 1, c.measured,
                    c.unit.c_str(), c.at_most ? "at most" : "below", c.limit, c.met() ? "met" : "MISSED");
    return t;
}

/* ---------------------------------------------------------------------
** JSON
*/
static std::string quoted(const std::string &s)
{
    std::string q = "\"";
    for (char c : s) {
        // Only the backslash is added here; the character itself follows through the else branch
        // below, as both characters lie above the control range.
        if (c == '"' || c == '\\')
            q += '\\';
        // Where char is signed, a byte from 0x80 up is negative and would pass for a control
        // character without the cast. With it, such bytes are copied unchanged.
        if ((unsigned char)c < 0x20)
            q += format("\\u%04x", (unsigned char)c);
        else
            q += c;
    }
    return q + "\"";
}

// Gives a complete object without a trailing comma; the caller adds whatever separator its place
// needs. The quartiles appear only here, not in the table.
static std::string summary_json(const Summary &s)
{
    return format("{\"median\": %.3f, \"q1\": %.3f, \"q3\": %.3f, \"min\": %.3f, \"max\": %.3f, \"repetitions\": %d}",
                  s.median, s.q1, s.q3, s.min, s.max, s.repetitions);
}

// Includes the number of heaps, which the table leaves out.
static std::string census_json(const HeapCensus &c)
{
    return format("{\"heaps\": %zu, \"blocks\": %zu, \"bytes\": %zu, \"committed\": %zu}", c.heaps, c.blocks, c.bytes,
                  c.committed);
}

// An empty list gives "[]", so the key is present in the output even when there is nothing to
// report.
static std::string list_json(const std::vector<std::string> &items)
{
    std::string out = "[";
    for (size_t k = 0; k < items.size(); k++)
        out += (k ? ", " : "") + quoted(items[k]);
    return out + "]";
}

// Writes the JSON by hand, so each piece must leave the braces and commas right for the next. JSON
// allows no comma after a last element, hence the k + 1 < size tests that end the loops' entries.
// A part that was not run leaves an empty object under its key.
std::string format_json(const BenchResults &r)
{
    std::string j = "{\n";
    // The control word is written in decimal, as JSON has no hexadecimal numbers: the table's
    // 0x27F is 639 here.
    j += "  \"machine\": {\"cpu_model\": " + quoted(r.machine.cpu_model) + ", \"wine\": " + quoted(r.machine.wine) +
         format(", \"cpu\": %d, \"x87_control\": %u},\n", r.machine.cpu, r.machine.x87_control);
    j += format(
        "  \"settings\": {\"repetitions\": %d, \"updates_per_repetition\": %d, \"frames_per_repetition\": %d},\n",
        r.options.repetitions, r.options.updates, r.options.frames);
    j += format("  \"clock\": {\"qpc_per_second\": %.0f, \"qpc_pair_ns\": %.3f, \"tsc_per_second\": %.0f, "
                "\"tsc_read_ns\": %.3f},\n",
                r.clock.qpc_per_second, r.clock.qpc_pair_ns, r.clock.tsc_per_second, r.clock.tsc_read_ns);

    j += "  \"updates\": {\n";
    // Entries are keyed by scenario key rather than listed, so the keys must stay unique within a
    // part.
    for (size_t k = 0; k < r.updates.size(); k++) {
        const UpdateResult &u = r.updates[k];
        j += "    " + quoted(u.scenario->key) + ": {\"module\": " + quoted(u.scenario->module) +
             ", \"title\": " + quoted(u.scenario->title) + ",\n";
        j += "      \"total_ns\": " + summary_json(u.total_ns) + ",\n";
        j += "      \"gauge_ns\": " + summary_json(u.gauge_ns) + ",\n";
        j += "      \"host_ns\": " + summary_json(u.host_ns) + ",\n";
        j += "      \"formatter_ns\": " + summary_json(u.formatter_ns) + ",\n";
        j += "      \"gauge_ns_host_x87_64_bit\": " + summary_json(u.gauge_x87_64_ns) + ",\n";
        j += "      \"bare_host_update_ns\": " + summary_json(u.bare_host_ns) + ",\n";
        j += format("      \"total_to_bare_host_ratio\": %.3f,\n", full_to_bare_ratio(u));
        j += "      \"ours_bare_host_update_ns\": " + summary_json(u.ours_bare_ns) + ",\n";
        j += "      \"baseline_bare_host_update_ns\": " + summary_json(u.baseline_bare_ns) + ",\n";
        j += format("      \"bare_host_over_baseline\": %.4f,\n", u.over_baseline);
        // The brace after the last number closes the scenario's object opened with its key above.
        j += format("      \"formatter_calls_per_update\": %.3f, \"gauge_stretches_per_update\": %.3f, "
                    "\"stretch_cost_ns\": %.3f}%s\n",
                    u.formatter_calls, u.stretches, u.stretch_cost_ns, k + 1 < r.updates.size() ? "," : "");
    }
    j += "  },\n  \"frames\": {\n";
    for (size_t k = 0; k < r.frames.size(); k++) {
        const FrameResult &f = r.frames[k];
        j += "    " + quoted(f.scenario->key) + ": {\"module\": " + quoted(f.scenario->module) +
             ", \"title\": " + quoted(f.scenario->title) +
             format(", \"width\": %d, \"height\": %d,\n", f.width, f.height);
        j += "      \"still_us\": " + summary_json(f.still_us) + ",\n";
        j += "      \"moving_us\": " + summary_json(f.moving_us) + ",\n";
        j += "      \"update_step_us\": " + summary_json(f.update_step_us) + ",\n";
        j += "      \"live_view_ms\": " + summary_json(f.live_view_ms) +
             format(", \"live_view_zoom\": %d,\n", LIVE_VIEW_ZOOM);
        j += format("      \"frames_per_hour\": %d, \"hour_render_s\": %.3f, \"hour_render_and_update_s\": %.3f}%s\n",
                    FRAMES_PER_HOUR, f.hour_render_s, f.hour_render_and_update_s, k + 1 < r.frames.size() ? "," : "");
    }
    j += "  },\n  \"modules\": {\n";
    for (size_t k = 0; k < r.modules.size(); k++) {
        const ModuleAudit &m = r.modules[k];
        j += "    " + quoted(m.module) +
             format(": {\"file_bytes\": %llu, \"code_bytes\": %u, \"data_bytes\": %u, \"rdata_bytes\": %u, "
                    "\"initialised_data_bytes\": %u, \"bss_bytes\": %u,\n",
                    (unsigned long long)m.file_bytes, m.code_bytes, m.data_bytes, m.rdata_bytes,
                    m.data_bytes + m.rdata_bytes, m.bss_bytes);
        j += "      \"sections\": {";
        // Here the comma goes before each section but the first, so the closing brace can follow
        // directly.
        for (size_t s = 0; s < m.sections.size(); s++)
            j += (s ? ", " : "") + quoted(m.sections[s].name) +
                 format(": {\"virtual_size\": %u, \"raw_size\": %u}", m.sections[s].virtual_size,
                        m.sections[s].raw_size);
        j += "},\n";
        // Flags are spelled out as true or false because a bool passed to a variadic function
        // arrives as an int and would print as 0 or 1.
        j += "      \"imports\": " + list_json(m.imports) + ", \"unexpected_imports\": " + list_json(m.unexpected) +
             ", \"missing_imports\": " + list_json(m.missing) +
             format(", \"delay_bound_or_tls_table\": %s,\n", m.image_extras ? "true" : "false");
        // Opens the allocation_check object, which stays open across the census line and is closed
        // by the first of the two braces further down; the second closes the module.
        j += format(
            "      \"allocation_check\": {\"update_steps\": %d, \"handler_calls\": %llu, \"callback_calls\": %llu, "
            "\"wsprintfA_calls\": %llu, \"sprintf_calls\": %llu,\n",
            m.updates, (unsigned long long)m.handler_calls, (unsigned long long)m.callback_calls,
            (unsigned long long)m.wsprintf_calls, (unsigned long long)m.sprintf_calls);
        j += "        \"before\": " + census_json(m.before) + ", \"after\": " + census_json(m.after) + ",\n";
        j += format(
            "        \"control_malloc_seen\": %s, \"control_virtualalloc_seen\": %s, \"allocates_nothing\": %s}}%s\n",
            m.control_heap_seen ? "true" : "false", m.control_virtual_seen ? "true" : "false",
            m.allocates_nothing() ? "true" : "false", k + 1 < r.modules.size() ? "," : "");
    }
    j += "  },\n  \"targets\": [\n";
    // Worked out afresh from the same results as the table's, hence the same rows in the same
    // order. It is an empty array when nothing measured has a target.
    std::vector<TargetCheck> checks = target_checks(r);
    // The limit's key itself tells how it is compared: "at_most": 100 is met at 100, "below": 1000
    // is not met at 1000. A reader of the file has to look for both keys.
    for (size_t k = 0; k < checks.size(); k++)
        j += "    {\"what\": " + quoted(checks[k].what) +
             format(", \"measured\": %.4f, \"%s\": %g, \"unit\": ", checks[k].measured,
                    checks[k].at_most ? "at_most" : "below", checks[k].limit) +
             quoted(checks[k].unit) +
             format(", \"met\": %s}%s\n", checks[k].met() ? "true" : "false", k + 1 < checks.size() ? "," : "");
    j += "  ]\n}\n";
    return j;
}
