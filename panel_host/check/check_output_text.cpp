/* check_output_text.cpp: the summary lines and the JSON form. */
#include "check/check_output.h"

#include "base/host_text.h"

#include <algorithm>
#include <cstdio>

/* Keep in the order of CheckSeverity. */
static const char *const severity_names[] = {"error", "warning", "note"};

const char *check_severity_name(CheckSeverity severity)
{
    // The enum value is the index, so a severity added to the enum needs a name at the same
    // position.
    return severity_names[(int)severity];
}

// The pointers lead into findings.items, so the result is usable only while that list is neither
// changed nor destroyed.
std::vector<const CheckFinding *> check_ordered(const CheckFindings &findings)
{
    std::vector<const CheckFinding *> out;
    for (const CheckFinding &f : findings.items)
        out.push_back(&f);
    // The enum's own order serves as the rank. The sort must be stable to keep findings of one
    // severity in the order they were found.
    std::stable_sort(out.begin(), out.end(),
                     [](const CheckFinding *a, const CheckFinding *b) { return a->severity < b->severity; });
    return out;
}

std::string check_summary_line(const CheckFinding &f)
{
    std::string line = std::string(check_severity_name(f.severity)) + " " + f.code + ":";
    std::string place;
    if (!f.gauge.empty())
        place += " gauge " + f.gauge + ",";
    if (!f.where.empty())
        place += " " + f.where + ",";
    // An offset of 0 means that no place in the module is known, and is left out.
    if (f.module_offset)
        place += " module offset " + host_hex(f.module_offset) + ",";
    if (!f.inputs.empty())
        place += " inputs " + f.inputs + ",";
    // Each part above ends in a comma, and the last comma becomes the colon: " gauge g, element
    // 3," turns into " gauge g, element 3:". With no parts, the colon after the code leads
    // straight to the detail.
    if (!place.empty())
        place.back() = ':';
    line += place + " " + f.detail;
    if (!f.why.empty())
        line += "; " + f.why;
    // The full stop is added here, so detail and why are expected to come without one.
    return line + ".";
}

static size_t count_of(const CheckFindings &findings, CheckSeverity severity)
{
    return (size_t)std::count_if(findings.items.begin(), findings.items.end(),
                                 [&](const CheckFinding &f) { return f.severity == severity; });
}

// Adds a plain s for any count but one: "0 errors", "1 note", "2 warnings".
static std::string counted(size_t n, const char *what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string check_total_line(const CheckOutcome &outcome)
{
    std::string names;
    for (const std::string &g : outcome.gauges)
        names += (names.empty() ? "" : ", ") + g;
    // With no gauges the brackets are dropped as well, giving "0 gauges checked: " and then the
    // three counts.
    return outcome.module_path + ": " + counted(outcome.gauges.size(), "gauge") + " checked" +
           (names.empty() ? "" : " (" + names + ")") + ": " +
           counted(count_of(outcome.findings, CheckSeverity::Error), "error") + ", " +
           counted(count_of(outcome.findings, CheckSeverity::Warning), "warning") + ", " +
           counted(count_of(outcome.findings, CheckSeverity::Note), "note");
}

void check_write_summary(std::ostream &out, const CheckOutcome &outcome)
{
    for (const CheckFinding *f : check_ordered(outcome.findings))
        out << check_summary_line(*f) << "\n";
    out << check_total_line(outcome) << "\n";
}

/* ---------------------------------------------------------------------
** JSON
*/
static std::string json_text(const std::string &s)
{
    std::string out = "\"";
    // The bytes are taken as unsigned, since a negative char would pass the test for control
    // characters and print as eight hex digits.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

// Every key is written even when its value is empty or 0, so a reader can rely on the same set of
// keys in each finding.
static std::string json_finding(const CheckFinding &f)
{
    return "{\"severity\": " + json_text(check_severity_name(f.severity)) + ", \"code\": " + json_text(f.code) +
           ", \"gauge\": " + json_text(f.gauge) + ", \"where\": " + json_text(f.where) +
           ", \"module_offset\": " + std::to_string(f.module_offset) +
           ", \"element\": " + std::to_string(f.element_index) + ", \"inputs\": " + json_text(f.inputs) +
           ", \"detail\": " + json_text(f.detail) + ", \"why\": " + json_text(f.why) + "}";
}

std::string check_json(const CheckOutcome &outcome)
{
    std::string gauges, findings;
    for (const std::string &g : outcome.gauges)
        gauges += (gauges.empty() ? "" : ", ") + json_text(g);
    // Uses the same ordering as the text summary, so the two forms list the findings alike.
    for (const CheckFinding *f : check_ordered(outcome.findings))
        findings += (findings.empty() ? "\n    " : ",\n    ") + json_finding(*f);
    // With no findings the list closes at once as []; otherwise its closing bracket goes on a line
    // of its own.
    return "{\n  \"module\": " + json_text(outcome.module_path) + ",\n  \"gauges\": [" + gauges + "],\n" +
           "  \"errors\": " + std::to_string(count_of(outcome.findings, CheckSeverity::Error)) + ",\n" +
           "  \"warnings\": " + std::to_string(count_of(outcome.findings, CheckSeverity::Warning)) + ",\n" +
           "  \"notes\": " + std::to_string(count_of(outcome.findings, CheckSeverity::Note)) + ",\n" +
           "  \"findings\": [" + findings + (findings.empty() ? "" : "\n  ") + "]\n}\n";
}
