/* script_fuzz_test.cpp: generated hostile scripts through panelhost.exe.
**
** Each case is a script of output lines whose paths try to leave the
** output folder (.., absolute, rooted, drive-relative, devices, streams),
** clash with each other in case, and whose counts try the bounds (strip
** frames, repeated frames, plots and pictures); some cases run on a disk
** that fills up, or with a folder where an output should go.  Each runs
** in a sandbox folder of its own, with a time limit, and must give:
**   - no crash and no hang: an exit status of the table, never a gauge
**     fault (the gauges are ours and sound) or the time limit;
**   - no file anywhere but under --out (the sandbox, the root folder);
**   - no half-written file under a final name, no temporary file left;
**   - no success on a lost output: status 0 only with every file the
**     trace says it wrote present and whole.
** Seeded: FUZZ_SEED=N repeats a run, and a failing case prints its seed
** and script.  FUZZ_TIER=long runs many more cases.
*/
#include "base/child_run.h"
#include "build_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#define CASE_TIME_LIMIT_MS 30000
#define SHORT_TIER_CASES   100
#define LONG_TIER_CASES    20000

namespace fs = std::filesystem;

/* Runs command in folder with its output to log as well, within the time
** limit; r.failure when it could not start. */
static ChildRunResult run_case(const std::string &command, const std::string &folder, const std::string &log)
{
    ChildRunOptions o;
    o.command_line = command;
    o.working_folder = folder;
    o.time_limit_ms = CASE_TIME_LIMIT_MS;
    o.errors_into_output = true;
    ChildRunResult r = child_run(o);
    std::ofstream(log, std::ios::binary) << r.out;
    return r;
}

/* ---------------------------------------------------------------------
** The generator
*/
class ScriptGenerator {
public:
    ScriptGenerator(uint32_t seed, std::string outside, std::string marker)
        : random_(seed), outside_(std::move(outside)), marker_(std::move(marker))
    {
    }

    std::string script()
    {
        escaping_ = between(0, 1) == 0;
        std::string text = pick({"module qorvand.gau\n", "module velkaro.gau\n"}) + "install\nupdate\n";
        int lines = between(1, 8);
        for (int k = 0; k < lines; k++)
            text += line();
        return text;
    }

    /* A folder to make where an output should go, or "". */
    std::string folder_in_the_way() { return between(0, 5) == 0 ? good_name() : ""; }
    /* PANELHOST_TEST_DISK_FULL_AFTER, or "" for a disk with room. */
    std::string disk_full_after() { return between(0, 4) == 0 ? std::to_string(between(0, 20000)) : ""; }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <size_t N> std::string pick(const char *const (&choices)[N]) { return choices[between(0, N - 1)]; }
    std::string pick(std::initializer_list<const char *> choices)
    {
        return *(choices.begin() + between(0, (int)choices.size() - 1));
    }

    /* Names inside --out, few enough that two lines often clash (in any case). */
    std::string good_name()
    {
        std::string name = pick({"a.png", "A.PNG", "b.csv", "sub/c.png", "Sub/C.png", "r.html", "sub/../d.png",
                                 "./e.html", "deep/er/f.png", "s.png"});
        return name;
    }

    /* A path that would leave --out, each form once in a while. */
    std::string hostile_name()
    {
        std::string m = marker_ + std::to_string(between(0, 99));
        switch (between(0, 13)) {
        case 0:
            return "../" + m + ".png";
        case 1:
            return "sub/../../" + m + ".png";
        case 2:
            return "sub\\..\\..\\" + m + ".png";
        case 3:
            return outside_ + "/" + m + ".png"; /* absolute, as the host's own paths are */
        case 4:
            return "Z:" + outside_ + "/" + m + ".png"; /* absolute on a drive */
        case 5:
            return "z:" + m + ".png"; /* drive-relative: the current folder */
        case 6:
            return "\\" + m + ".png"; /* rooted: the drive's root */
        case 7:
            return "/" + m + ".csv";
        case 8:
            return pick({"nul:", "con", "aux.txt", "NUL", "com1.png", "lpt9:", "conout$"});
        case 9:
            return m + ".png:stream";
        case 10:
            return m + ".png.";
        case 11:
            return "sub/" + pick({"con", "nul.txt"}) + "/" + m + ".png";
        case 12:
            return "//server/share/" + m + ".png";
        default:
            return "..";
        }
    }

    /* Half the scripts try to escape (and are refused whole when read),
    ** the others run, so that their counts and lost outputs are tried. */
    std::string name() { return escaping_ && between(0, 2) == 0 ? hostile_name() : good_name(); }

    /* A count: small, at a bound, past it, or huge. */
    std::string count()
    {
        return pick(
            {"1", "2", "3", "99", "100", "101", "128", "129", "1000", "1001", "2147483647", "1000000000", "0", "-1"});
    }
    std::string scale() { return between(0, 2) ? "" : " scale " + pick({"1", "2", "16", "17"}); }

    std::string line()
    {
        switch (between(0, 13)) {
        case 0:
            return "png " + name() + scale() + "\n";
        case 1:
            return "csv " + name() + " update 1.value\n";
        case 2:
            return "strip " + name() + scale() + "\n";
        case 3:
            return "strip " + name() + " " + count() + " " + pick({"1", "2"}) + scale() + "\n";
        case 4:
            return "report " + name() + "\n";
        case 5:
            return "frame" + scale() + "\n";
        case 6:
            return "plot 1.value 2.value\n";
        case 7:
            return "repeat " + count() + " frame\n";
        case 8:
            return "repeat " + count() + " plot 1.value\n";
        case 9:
            return "repeat " + pick({"2", "20"}) + " png " + name() + "\n";
        case 10:
            return "update " + pick({"1", "10", "200"}) + "\n";
        case 11:
            return pick({"strip end\n", "report end\n", "csv off\n"});
        case 12:
            return "repeat " + pick({"5", "50"}) + " update 2\n";
        default:
            return "click 75 21\n";
        }
    }

    std::mt19937 random_;
    std::string outside_, marker_;
    bool escaping_ = false;
};

/* ---------------------------------------------------------------------
** What a case may leave
*/

/* The file is whole for its kind: a PNG to its end chunk, a page to its
** end, a CSV to its line end. */
static bool whole_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    std::string ext = path.extension().string();
    for (char &c : ext)
        c = (char)std::tolower((unsigned char)c);
    if (bytes.size() >= 12 && bytes.compare(1, 3, "PNG") == 0)
        return bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
    if (ext == ".html" && bytes.find("<html") != std::string::npos)
        return bytes.size() >= 8 && bytes.compare(bytes.size() - 8, 8, "</html>\n") == 0;
    return !bytes.empty() && bytes.back() == '\n';
}

/* What the trace says was written: "png PATH (", "strip PATH: N frames, after",
** "report PATH written", "csv PATH: one row". */
static std::vector<std::string> files_said_written(const std::string &trace, const std::string &out)
{
    std::vector<std::string> files;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find(out + "/");
        if (at == std::string::npos)
            continue;
        bool written =
            (line.rfind("png ", 0) == 0 && line.find(") after update") != std::string::npos) ||
            line.find(" frames, after updates") != std::string::npos ||
            (line.find(" written") != std::string::npos && line.find("nothing written") == std::string::npos);
        if (!written)
            continue;
        size_t end = line.find_first_of(" :", at + out.size() + 1);
        files.push_back(line.substr(at, end - at));
    }
    return files;
}

/* Everything under dir but what lies under keep (and the case's own files). */
static std::vector<std::string> files_outside(const fs::path &dir, const fs::path &keep)
{
    std::vector<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        std::string name = entry.path().generic_string();
        if (name.rfind(keep.generic_string(), 0) == 0 || !entry.is_regular_file())
            continue;
        std::string file = entry.path().filename().string();
        if (file != "script.txt" && file != "output.txt")
            found.push_back(name);
    }
    return found;
}

TEST(ScriptFuzz, HostileScriptsWriteOnlyUnderOutAndNeverLoseAnOutputQuietly)
{
    const char *tier = std::getenv("FUZZ_TIER");
    const char *seed_text = std::getenv("FUZZ_SEED");
    int cases = tier && std::string(tier) == "long" ? LONG_TIER_CASES : SHORT_TIER_CASES;
    uint32_t first_seed = seed_text ? (uint32_t)std::strtoul(seed_text, nullptr, 10) : 20261219u;
    std::string marker = "fuzz_escape_" + std::to_string(GetCurrentProcessId()) + "_";
    fs::path root = built_file("script_fuzz_out");
    fs::remove_all(root);

    int failed_cases = 0;
    std::map<std::string, int> statuses; /* how the cases ended: "status 0", ... */
    for (int k = 0; k < cases && failed_cases < 5; k++) {
        uint32_t seed = first_seed + (uint32_t)k;
        fs::path sandbox = root / ("case" + std::to_string(k));
        fs::path out = sandbox / "out", outside = sandbox / "outside";
        fs::create_directories(out);
        fs::create_directories(outside);
        ScriptGenerator generator(seed, outside.generic_string(), marker);
        std::string script = generator.script();
        std::string in_the_way = generator.folder_in_the_way(), disk_full = generator.disk_full_after();
        if (!in_the_way.empty())
            fs::create_directories(out / in_the_way);
        std::ofstream(sandbox / "script.txt", std::ios::binary) << script;

        SetEnvironmentVariableA("PANELHOST_TEST_DISK_FULL_AFTER", disk_full.empty() ? nullptr : disk_full.c_str());
        std::string command = "\"" + built_file("panelhost.exe") + "\" --build-dir \"" + built_file("") +
                              "\" --out \"" + out.generic_string() + "\" script.txt";
        ChildRunResult r = run_case(command, sandbox.generic_string(), (sandbox / "output.txt").generic_string());
        SetEnvironmentVariableA("PANELHOST_TEST_DISK_FULL_AFTER", nullptr);

        std::string ended = !r.started         ? "not started: " + r.failure
                            : r.ended_by_limit ? "past the time limit"
                                               : "status " + std::to_string(r.status);
        statuses[r.started ? ended : "not started"]++;
        std::vector<std::string> faults;
        if (!r.started || r.ended_by_limit || (r.status != 0 && r.status != 1 && r.status != 2 && r.status != 5))
            faults.push_back(ended);
        for (const std::string &f : files_outside(sandbox, out))
            faults.push_back("wrote outside --out: " + f);
        for (int n = 0; n < 100; n++)
            for (const char *ext : {".png", ".csv"})
                if (fs::exists("/" + marker + std::to_string(n) + ext))
                    faults.push_back("wrote at the root: /" + marker + std::to_string(n) + ext);
        for (const auto &entry : fs::recursive_directory_iterator(out)) {
            if (!entry.is_regular_file())
                continue;
            std::string file = entry.path().filename().string();
            if (file[0] == '.')
                faults.push_back("temporary file left: " + entry.path().generic_string());
            else if (!whole_file(entry.path()))
                faults.push_back("half-written under its name: " + entry.path().generic_string());
        }
        if (r.started && !r.ended_by_limit && r.status == 0)
            for (const std::string &f : files_said_written(r.out, out.generic_string()))
                if (!fs::exists(f) || !whole_file(f))
                    faults.push_back("status 0, but " + f + " is not there whole");
        if (!faults.empty()) {
            failed_cases++;
            std::string told;
            for (const std::string &f : faults)
                told += "\n  " + f;
            ADD_FAILURE() << "case " << k << " (FUZZ_SEED=" << seed << ", disk full after '" << disk_full
                          << "', folder in the way '" << in_the_way << "'):" << told << "\nscript:\n"
                          << script << "output:\n"
                          << r.out;
        }
        for (int n = 0; n < 100; n++)
            for (const char *ext : {".png", ".csv"})
                fs::remove("/" + marker + std::to_string(n) + ext);
        if (faults.empty())
            fs::remove_all(sandbox); /* a failing case's folder is kept to look at */
    }
    if (!failed_cases)
        fs::remove_all(root);
    std::string summary;
    for (const auto &[ended, count] : statuses)
        summary += " " + std::to_string(count) + " x " + ended + ";";
    std::printf("script fuzz: %d cases from seed %u:%s\n", cases, first_seed, summary.c_str());
}
