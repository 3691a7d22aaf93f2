/* bench_main.cpp: gauge_bench.exe, the benchmark behind `make bench`.
**
**     gauge_bench.exe [--reps N] [--updates N] [--frames N] [--cpu N]
**                     [--only modules,updates,frames] [--modules DIR]
**                     [--json FILE]
**
** Runs on one core (the idlest one the process may use, unless --cpu
** names one) with the x87 control word of a Windows program (0x27F),
** measures the modules (sizes, imports, allocation), the update routines
** and the drawn frames, prints one table and writes
** the same figures as JSON (by default results.json beside the program;
** the modules are looked for in the directory above it).  It asserts no
** time; it exits with 2 when a module fails the allocation check and 1
** on an error.
*/
#include "base/host_error.h"
#include "bench_report.h"
#include "x87_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <windows.h>

static const char usage[] = "usage: gauge_bench.exe [--reps N] [--updates N] [--frames N] [--cpu N]\n"
                            "                       [--only modules,updates,frames] [--modules DIR] [--json FILE]\n";

static std::string program_dir()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n);
    size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

static int positive(const char *text, const char *option)
{
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 100000000)
        throw std::runtime_error(std::string(option) + " wants a whole number, not " + text);
    return (int)v;
}

static BenchOptions parse(int argc, char **argv)
{
    BenchOptions o;
    o.module_dir = program_dir() + "\\..";
    o.json_path = program_dir() + "\\results.json";
    for (int k = 1; k < argc; k++) {
        std::string a = argv[k];
        if (k + 1 >= argc)
            throw std::runtime_error(a + ": missing value\n" + usage);
        const char *v = argv[++k];
        if (a == "--reps")
            o.repetitions = std::max(1, positive(v, "--reps"));
        else if (a == "--updates")
            o.updates = std::max(1, positive(v, "--updates"));
        else if (a == "--frames")
            o.frames = std::max(1, positive(v, "--frames"));
        else if (a == "--cpu")
            o.cpu = positive(v, "--cpu");
        else if (a == "--only") {
            o.modules = o.updates_part = o.frames_part = false;
            std::stringstream parts(v);
            std::string part;
            while (std::getline(parts, part, ','))
                if (part == "modules")
                    o.modules = true;
                else if (part == "updates")
                    o.updates_part = true;
                else if (part == "frames")
                    o.frames_part = true;
                else
                    throw std::runtime_error("--only: unknown part " + part + "\n" + usage);
        } else if (a == "--modules")
            o.module_dir = v;
        else if (a == "--json")
            o.json_path = v;
        else
            throw std::runtime_error("unknown option " + a + "\n" + usage);
    }
    return o;
}

/* Busy time of each core from the Unix /proc/stat (drive Z: under Wine):
** user + nice + system + irq + softirq + steal, and the total. */
struct CoreTimes {
    unsigned long long busy = 0, total = 0;
};

static std::vector<CoreTimes> core_times()
{
    std::vector<CoreTimes> cores;
    std::ifstream stat("Z:\\proc\\stat");
    std::string line;
    while (std::getline(stat, line)) {
        unsigned n;
        unsigned long long v[8] = {};
        if (std::sscanf(line.c_str(), "cpu%u %llu %llu %llu %llu %llu %llu %llu %llu", &n, &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7]) < 5)
            continue;
        if (cores.size() <= n)
            cores.resize(n + 1);
        cores[n].busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
        cores[n].total = cores[n].busy + v[3] + v[4];
    }
    return cores;
}

/* The allowed core that was least busy over a fifth of a second, the
** highest of equals; -1 when /proc/stat cannot be read. */
static int idlest_core(DWORD_PTR allowed)
{
    std::vector<CoreTimes> a = core_times();
    Sleep(200);
    std::vector<CoreTimes> b = core_times();
    int best = -1;
    double best_busy = 2;
    for (size_t k = 0; k < a.size() && k < b.size() && k < sizeof(DWORD_PTR) * 8; k++) {
        if (!(allowed & ((DWORD_PTR)1 << k)))
            continue;
        double total = (double)(b[k].total - a[k].total);
        double busy = total > 0 ? (double)(b[k].busy - a[k].busy) / total : 0;
        if (busy <= best_busy) {
            best_busy = busy;
            best = (int)k;
        }
    }
    return best;
}

/* Runs the process on one core: the one asked for, else the idlest, else
** the highest the process may use.  Returns the core. */
static int pin_to_one_core(int wanted)
{
    DWORD_PTR process_mask = 0, system_mask = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask);
    int cpu = wanted >= 0 ? wanted : idlest_core(process_mask);
    if (cpu < 0)
        for (int k = (int)sizeof(DWORD_PTR) * 8 - 1; k >= 0 && cpu < 0; k--)
            if (process_mask & ((DWORD_PTR)1 << k))
                cpu = k;
    if (cpu < 0 || cpu >= (int)sizeof(DWORD_PTR) * 8 || !(system_mask & ((DWORD_PTR)1 << cpu)))
        throw std::runtime_error("--cpu " + std::to_string(wanted) + ": no such core");
    DWORD_PTR mask = (DWORD_PTR)1 << cpu;
    SetProcessAffinityMask(GetCurrentProcess(), mask);
    SetThreadAffinityMask(GetCurrentThread(), mask);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    return cpu;
}

static MachineInfo machine_info(int cpu)
{
    MachineInfo m;
    m.cpu = cpu;
    /* Under Wine the Unix root is drive Z:. */
    std::ifstream info("Z:\\proc\\cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0) {
            size_t colon = line.find(':');
            m.cpu_model = colon == std::string::npos ? line : line.substr(colon + 2);
            break;
        }
    if (m.cpu_model.empty())
        m.cpu_model = "unknown CPU";
    using WineVersion = const char *(__cdecl *)(void);
    if (HMODULE ntdll = GetModuleHandleA("ntdll.dll"))
        if (auto version = (WineVersion)(void *)GetProcAddress(ntdll, "wine_get_version"))
            m.wine = version();
    return m;
}

static void progress(const char *what, const char *name)
{
    std::fprintf(stderr, "gauge_bench: %s %s\n", what, name);
    std::fflush(stderr);
}

int main(int argc, char **argv)
{
    try {
        BenchResults r;
        r.options = parse(argc, argv);
        r.machine = machine_info(pin_to_one_core(r.options.cpu));
        set_x87_control(X87_WINDOWS_DEFAULT);
        r.machine.x87_control = x87_control();
        r.clock = bench_clock_calibrate(300);

        if (r.options.modules)
            for (const char *module : {"qorvand.gau", "velkaro.gau"})
                for (const GaugeScenario &s : update_scenarios())
                    if (std::strcmp(s.module, module) == 0) {
                        progress("allocation check", module);
                        r.modules.push_back(audit_module(r.options.module_dir, s, r.options.updates));
                        break;
                    }
        if (r.options.updates_part)
            for (const GaugeScenario &s : update_scenarios()) {
                progress("update routines", s.key);
                r.updates.push_back(bench_updates(s, r.options));
                progress("against the baseline", s.key);
                bench_against_baseline(r.updates.back(), r.options);
            }
        if (r.options.frames_part)
            for (const GaugeScenario &s : frame_scenarios()) {
                progress("frames", s.key);
                r.frames.push_back(bench_frames(s, r.options));
                progress("live view", s.key);
                r.frames.back().live_view_ms = bench_live_view(s, r.options);
            }

        std::fputs(format_table(r).c_str(), stdout);
        std::ofstream json(r.options.json_path, std::ios::binary);
        json << format_json(r);
        if (!json)
            throw std::runtime_error("cannot write " + r.options.json_path);
        std::printf("\nwritten to %s\n", r.options.json_path.c_str());

        for (const ModuleAudit &m : r.modules)
            if (!m.allocates_nothing())
                return 2;
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gauge_bench: %s\n", e.what());
        return 1;
    }
}
