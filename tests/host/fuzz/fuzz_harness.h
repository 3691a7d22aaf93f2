/* fuzz_harness.h: what every corpus of the fuzz test shares: the tier,
** the seed, a case run as a user runs panelhost (a child process with a
** time limit), and the verdict on how it ended.
**
** Each corpus is a file of this folder (*_fuzz_*.cpp) with its own
** generator.  FUZZ_TIER=long (make fuzz) runs the long tier, for about
** FUZZ_MINUTES (60) minutes; else the short tier runs a fixed number of
** cases.  FUZZ_SEED picks the seed (each corpus has its default), and
** FUZZ_CASE=N runs case N alone, so a failing case repeats; FUZZ_SHOW=N
** prints the runs that ended with status N; FUZZ_WORKERS sets how many
** cases run at once.
*/
#ifndef FUZZ_HARNESS_H
#define FUZZ_HARNESS_H

#include "base/child_run.h"
#include "build_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

/* How long one run of panelhost may take before it counts as a hang: a
** module's trial load is held to five seconds, a case does little else. */
#define FUZZ_CASE_LIMIT_MS 30000

inline bool fuzz_long_tier()
{
    const char *tier = std::getenv("FUZZ_TIER");
    return tier && std::string(tier) == "long";
}

inline uint64_t fuzz_seed(uint64_t fallback)
{
    const char *seed = std::getenv("FUZZ_SEED");
    return seed && *seed ? std::strtoull(seed, nullptr, 0) : fallback;
}

/* The one case asked for with FUZZ_CASE, or -1 for all. */
inline long fuzz_only_case()
{
    const char *only = std::getenv("FUZZ_CASE");
    return only && *only ? std::strtol(only, nullptr, 10) : -1;
}

/* The long tier's end: FUZZ_MINUTES from now (60 by default). */
inline std::chrono::steady_clock::time_point fuzz_deadline()
{
    const char *minutes = std::getenv("FUZZ_MINUTES");
    long m = minutes && *minutes ? std::strtol(minutes, nullptr, 10) : 60;
    return std::chrono::steady_clock::now() + std::chrono::minutes(m);
}

/* Cases run at once: FUZZ_WORKERS, else 2 (the short tier, on a two-core
** machine) or half the machine's threads (the long one). */
inline unsigned fuzz_workers(bool long_tier)
{
    const char *workers = std::getenv("FUZZ_WORKERS");
    if (workers && std::strtoul(workers, nullptr, 10) > 0)
        return (unsigned)std::strtoul(workers, nullptr, 10);
    unsigned half = std::thread::hardware_concurrency() / 2;
    return long_tier && half > 2 ? half : 2;
}

/* splitmix64: small, seeded, the same on every machine. */
struct FuzzRandom {
    uint64_t state;
    explicit FuzzRandom(uint64_t seed) : state(seed) {}
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /* 0 .. n - 1 (n > 0). */
    uint32_t below(uint64_t n) { return (uint32_t)(next() % n); }
};

/* A folder of its own under the build folder, made empty. */
inline std::string fuzz_folder(const std::string &name)
{
    std::string dir = built_file("fuzz_out");
    CreateDirectoryA(dir.c_str(), nullptr);
    dir += "/" + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

inline void fuzz_write(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

struct FuzzRun {
    bool hung = false;
    unsigned long status = 0;
    std::string output; /* standard output and error, in order */
    bool has_fault = false;
    FaultRecord fault{}; /* the fault it reported, with has_fault */
};

/* panelhost.exe with args, as a user runs it, within FUZZ_CASE_LIMIT_MS. */
inline FuzzRun fuzz_panelhost(const std::vector<std::string> &args)
{
    std::vector<std::string> line = {built_file("panelhost.exe")};
    line.insert(line.end(), args.begin(), args.end());
    ChildRunOptions o;
    o.command_line = child_command_line(line);
    o.time_limit_ms = FUZZ_CASE_LIMIT_MS;
    o.errors_into_output = true;
    ChildRunResult r = child_run(o);
    FuzzRun run;
    run.hung = r.ended_by_limit;
    run.status = r.started ? r.status : ~0ul;
    run.output = r.started ? r.out : "not started: " + r.failure;
    run.has_fault = r.has_fault;
    run.fault = r.fault;
    return run;
}

/* "" for a clean end: a finished run, a clean error (statuses 0 to 3), or
** a fault of the gauge's own (status 4 with the call into the gauge it
** happened in); else what went wrong. */
inline std::string fuzz_verdict(const FuzzRun &run)
{
    if (run.hung)
        return "did not end within " + std::to_string(FUZZ_CASE_LIMIT_MS / 1000) + " s";
    if (run.status <= 3)
        return "";
    if (run.status == 4) {
        if (!run.has_fault)
            return "status 4 without a fault record";
        return run.fault.innermost() ? "" : "a fault of the host blamed on the gauge";
    }
    return "ended with status " + std::to_string(run.status);
}

/* FUZZ_SHOW=N prints every run that ended with status N (FUZZ_SHOW=hang
** those that hung), to see what a tier met. */
inline bool fuzz_shown(const FuzzRun &run)
{
    const char *show = std::getenv("FUZZ_SHOW");
    if (!show || !*show)
        return false;
    return std::string(show) == "hang" ? run.hung : !run.hung && std::strtoul(show, nullptr, 10) == run.status;
}

/* What a corpus ran: statuses counted, for the closing line. */
struct FuzzTally {
    std::map<unsigned long, long> statuses;
    long cases = 0, runs = 0, failures = 0;
    void count(const FuzzRun &run, bool failed)
    {
        runs++;
        statuses[run.hung ? ~0ul : run.status]++;
        failures += failed;
    }
    std::string text() const
    {
        std::string t = std::to_string(cases) + " cases, " + std::to_string(runs) + " runs, " +
                        std::to_string(failures) + " failed; statuses:";
        for (const auto &[status, n] : statuses)
            t += " " + (status == ~0ul ? std::string("hang") : std::to_string(status)) + " x" + std::to_string(n);
        return t;
    }
};

#endif
