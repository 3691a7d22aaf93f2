/* module_fuzz_test.cpp: mutated copies of the two built modules through
** `list`, `run` and `panel`, each of which must end cleanly (a clean
** error, a clean run, or a fault inside the gauge's own code), never in a
** fault of the host blamed on the gauge and never in a hang.
**
** A mutation is one of: a truncation; byte flips outside the code (the
** headers, the records, the resources: flipped code is the gauge's own
** business and may loop); a header field set to an extreme; a pointer of
** the records (a word the base relocations adjust, or an export's
** address) moved outside the image, onto itself or off by a little.
*/
#include "fuzz_harness.h"

#include "gauge_records.h"
#include "loader/module_image.h"
#include "loader/module_records.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

/* Cases of the short tier, per module (three runs each). */
#define SHORT_TIER_CASES 10

namespace {

struct Original {
    std::string file_name; /* "qorvand" */
    std::string gauge;     /* the gauge a panel line names */
    std::string bytes;
    std::vector<std::pair<uint32_t, uint32_t>> pointers; /* pointer words of the records: file offset, RVA */
    std::vector<uint32_t> code_ranges;                   /* [from, to) pairs of file offsets that hold code */
    uint32_t nt_at = 0, sections_at = 0, sections = 0;
};

struct Mutant {
    std::string what;
    std::string bytes;
};

/* Header fields worth setting to extremes: offset from the PE signature
** (or, with from_dos, from the file's start), size in bytes. */
struct HeaderField {
    const char *name;
    uint32_t at;
    uint32_t size;
    bool from_dos;
};
// clang-format off
static const HeaderField header_fields[] = {
    /* name                          at          size  from_dos */
    {"e_lfanew",                     0x3C,       4,    true },
    {"NumberOfSections",             0x06,       2,    false},
    {"SizeOfOptionalHeader",         0x14,       2,    false},
    {"Characteristics",              0x16,       2,    false},
    {"AddressOfEntryPoint",          0x28,       4,    false},
    {"ImageBase",                    0x34,       4,    false},
    {"SectionAlignment",             0x38,       4,    false},
    {"FileAlignment",                0x3C,       4,    false},
    {"SizeOfImage",                  0x50,       4,    false},
    {"SizeOfHeaders",                0x54,       4,    false},
    {"NumberOfRvaAndSizes",          0x74,       4,    false},
    {"export directory RVA",         0x78,       4,    false},
    {"export directory size",        0x7C,       4,    false},
    {"import directory RVA",         0x80,       4,    false},
    {"import directory size",        0x84,       4,    false},
    {"resource directory RVA",       0x88,       4,    false},
    {"resource directory size",      0x8C,       4,    false},
    {"relocation directory RVA",     0xA0,       4,    false},
    {"relocation directory size",    0xA4,       4,    false},
    {"TLS directory RVA",            0xC0,       4,    false},
    {"TLS directory size",           0xC4,       4,    false},
};
/* Fields of a section header, by offset in it. */
static const HeaderField section_fields[] = {
    {"VirtualSize",                  0x08,       4,    false},
    {"VirtualAddress",               0x0C,       4,    false},
    {"SizeOfRawData",                0x10,       4,    false},
    {"PointerToRawData",             0x14,       4,    false},
    {"Characteristics",              0x24,       4,    false},
};
// clang-format on
static const uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000};

static uint32_t word_at(const std::string &bytes, uint32_t at)
{
    uint32_t w = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

static void put(std::string &bytes, uint32_t at, uint32_t value, uint32_t size)
{
    if (at + size <= bytes.size())
        std::memcpy(&bytes[at], &value, size);
}

static Original read_original(const std::string &name, const std::string &gauge)
{
    Original o;
    o.file_name = name;
    o.gauge = gauge;
    std::ifstream in(module_path(name), std::ios::binary);
    o.bytes.assign(std::istreambuf_iterator<char>(in), {});
    ModuleImage image(module_path(name));
    EXPECT_EQ(image.problem(), "") << name;
    o.nt_at = word_at(o.bytes, 0x3C);
    o.sections_at = o.nt_at + 24 + image.file_header().SizeOfOptionalHeader;
    o.sections = image.file_header().NumberOfSections;
    for (const ImageSection &s : image.sections())
        if (s.executable())
            o.code_ranges.insert(o.code_ranges.end(), {s.raw_at, s.raw_at + s.raw_size});
    /* Every absolute pointer the image holds is a word the base
    ** relocations adjust; those outside the code are the records'. */
    for (uint32_t rva : image.relocated_words()) {
        const ImageSection *s = image.section_at(rva);
        int64_t at = image.file_offset(image.base() + rva);
        if (s && !s->executable() && at >= 0)
            o.pointers.emplace_back((uint32_t)at, rva);
    }
    /* The export address table holds the records' RVAs. */
    IMAGE_EXPORT_DIRECTORY e{};
    uint32_t dir = image.directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress;
    if (dir && image.read(image.base() + dir, e))
        for (uint32_t k = 0; k < e.NumberOfFunctions && k < 16; k++)
            if (int64_t at = image.file_offset(image.base() + e.AddressOfFunctions + 4 * k); at >= 0)
                o.pointers.emplace_back((uint32_t)at, e.AddressOfFunctions + 4 * k);
    EXPECT_GT(o.pointers.size(), 10u) << name << ": the records' pointers were found";
    return o;
}

static bool in_code(const Original &o, uint32_t at)
{
    for (size_t k = 0; k + 1 < o.code_ranges.size(); k += 2)
        if (at >= o.code_ranges[k] && at < o.code_ranges[k + 1])
            return true;
    return false;
}

static std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

/* The preferred base and image size, from the original's header. */
static uint32_t image_base(const Original &o)
{
    return word_at(o.bytes, o.nt_at + 0x34);
}
static uint32_t image_size(const Original &o)
{
    return word_at(o.bytes, o.nt_at + 0x50);
}

static Mutant mutate(const Original &o, FuzzRandom &random)
{
    Mutant m{"", o.bytes};
    switch (random.below(4)) {
    case 0: {
        uint32_t length = random.below(o.bytes.size());
        m.bytes.resize(length);
        m.what = "truncated to " + std::to_string(length) + " bytes";
        break;
    }
    case 1: {
        int flips = 1 + (int)random.below(8);
        m.what = "bytes flipped at";
        for (int k = 0; k < flips; k++) {
            uint32_t at = random.below(o.bytes.size());
            if (in_code(o, at))
                continue;
            m.bytes[at] = (char)(m.bytes[at] ^ (1 + random.below(255)));
            m.what += " " + hex(at);
        }
        break;
    }
    case 2: {
        uint32_t value = random.below(3) ? extremes[random.below(std::size(extremes))] : (uint32_t)random.next();
        bool section = random.below(3) == 0 && o.sections > 0;
        const HeaderField &f = section ? section_fields[random.below(std::size(section_fields))]
                                       : header_fields[random.below(std::size(header_fields))];
        uint32_t s = section ? random.below(o.sections) : 0;
        uint32_t at = section ? o.sections_at + 40 * s + f.at : f.from_dos ? f.at : o.nt_at + f.at;
        put(m.bytes, at, value, f.size);
        m.what = std::string(section ? "section " + std::to_string(s) + " " : "") + f.name + " set to " + hex(value);
        break;
    }
    default: {
        auto [at, rva] = o.pointers[random.below(o.pointers.size())];
        uint32_t old = word_at(o.bytes, at), base = image_base(o), size = image_size(o);
        /* Past the end, before the start, the top of memory, off by a
        ** little, onto the word itself (a loop), null. */
        const uint32_t choices[] = {
            base + size + random.below(0x10000), base - 4 - random.below(0x1000), 0xFFFFFFF0, 0x80000000,
            old + 1 + random.below(64),          old - 1 - random.below(64),      base + rva, 0};
        uint32_t value = choices[random.below(std::size(choices))];
        put(m.bytes, at, value, 4);
        m.what = "pointer word at " + hex(at) + " moved from " + hex(old) + " to " + hex(value);
        break;
    }
    }
    return m;
}

/* The three commands on one mutant; the failures, each with its case. */
static std::vector<std::string> run_case(const Original &o, long index, const Mutant &m, FuzzTally &tally)
{
    std::string dir = fuzz_folder(o.file_name + "_" + std::to_string(index));
    std::string module = dir + "/fz.gau";
    fuzz_write(module, m.bytes);
    fuzz_write(dir + "/s.txt", "module " + module + "\ninstall\ninitialize\nupdate 2\nkill\n");
    fuzz_write(dir + "/panel.cfg", "[Window00]\nsize_mm=100\ngauge00=fz!" + o.gauge + ", 0, 0, 100\n");
    // clang-format off
    const std::vector<std::string> commands[] = {
        {"list", module},
        {"run", "--out", dir, dir + "/s.txt"},
        {"panel", dir + "/panel.cfg", "--gauges", dir, "--out", dir},
    };
    // clang-format on
    std::vector<std::string> failures;
    for (const std::vector<std::string> &args : commands) {
        FuzzRun run = fuzz_panelhost(args);
        std::string verdict = fuzz_verdict(run);
        tally.count(run, !verdict.empty());
        if (fuzz_shown(run))
            std::printf("--- %s case %ld (%s), %s: status %lu\n%s\n", o.file_name.c_str(), index, m.what.c_str(),
                        args[0].c_str(), run.status, run.output.c_str());
        if (!verdict.empty())
            failures.push_back(o.file_name + " case " + std::to_string(index) + " (" + m.what + "), " + args[0] + ": " +
                               verdict + "\n" + run.output.substr(0, 2000));
    }
    return failures;
}

} // namespace

TEST(ModuleFuzz, MutatedModulesEndCleanlyInListRunAndPanel)
{
    const Original originals[] = {read_original("qorvand", "QOR.vand"), read_original("velkaro", "velkaro")};
    uint64_t seed = fuzz_seed(0x6D6F64756C65ull);
    long only = fuzz_only_case();
    bool long_tier = fuzz_long_tier();
    auto deadline = fuzz_deadline();
    unsigned workers = fuzz_workers(long_tier);

    /* Case k of module o always gets the same mutant: its own stream. */
    std::vector<std::string> failures;
    FuzzTally total;
    std::mutex lock;
    std::vector<std::thread> threads;
    std::atomic<long> next{only >= 0 ? only : 0};
    for (unsigned w = 0; w < workers; w++) {
        threads.emplace_back([&] {
            for (;;) {
                long k = next++;
                bool past = long_tier ? std::chrono::steady_clock::now() >= deadline : k >= 2 * SHORT_TIER_CASES;
                if ((only >= 0 && k != only) || past)
                    return;
                const Original &o = originals[k % 2];
                FuzzRandom random(seed ^ (0x9E3779B97F4A7C15ull * (uint64_t)(k + 1)));
                Mutant m = mutate(o, random);
                FuzzTally tally;
                std::vector<std::string> found = run_case(o, k, m, tally);
                std::lock_guard<std::mutex> held(lock);
                total.cases++;
                total.runs += tally.runs;
                total.failures += tally.failures;
                for (const auto &[status, n] : tally.statuses)
                    total.statuses[status] += n;
                failures.insert(failures.end(), found.begin(), found.end());
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    std::printf("module fuzz, seed 0x%llX, %s tier: %s\n", (unsigned long long)seed, long_tier ? "long" : "short",
                total.text().c_str());
    for (const std::string &f : failures)
        ADD_FAILURE() << f << "\n(repeat with FUZZ_SEED=" << seed << " FUZZ_CASE=N)";
}

/* ---------------------------------------------------------------------
** What the fuzz test found, as fixed cases: each mutation of qorvand.gau
** through one command, with its status and what it says.
*/
namespace {

struct FoundCase {
    const char *name;
    /* The mutation: image and records of the original, its bytes to change. */
    void (*mutate)(const ModuleImage &image, const ModuleRecords &records, std::string &bytes);
    const char *command; /* list, run, module (a script's line), panel, live */
    unsigned long status;
    const char *says;
};

static void put_at(const ModuleImage &image, std::string &bytes, uint32_t address, uint32_t value)
{
    int64_t at = image.file_offset(address);
    ASSERT_GE(at, 0) << "the word at " << hex(address) << " is in the file";
    put(bytes, (uint32_t)at, value, 4);
}

static const RecordGauge &first_gauge(const ModuleRecords &records)
{
    return records.gauges.at(0);
}

/* The root's first child pointer moved past the image's end. */
static void child_past_end(const ModuleImage &i, const ModuleRecords &r, std::string &b)
{
    uint32_t children = 0;
    i.read(first_gauge(r).elements.at(0).address + 4 * GAUGE_WORD_AT(ElementHeader, children), children);
    put_at(i, b, children, i.base() + i.size() + 0x100);
}

// clang-format off
static const FoundCase found_cases[] = {
    {"null update routine: the host's call is named, never the host",
     [](const ModuleImage &i, const ModuleRecords &r, std::string &b) {
         put_at(i, b, first_gauge(r).header_address + 4 * 6, 0); },
     "run", 4, "the host called the gauge's update routine, whose pointer in the gauge's records is null"},
    {"the root's gauge word outside the module: the host reads the gauge's name through it",
     [](const ModuleImage &i, const ModuleRecords &r, std::string &b) {
         put_at(i, b, first_gauge(r).elements.at(0).address + 32, i.base() - 0x4000); },
     "list", 2, "not a gauge module: gauge QOR.vand: element 1 (static image): its gauge word is"},
    {"a child pointer past the image's end, given with --module",
     child_past_end,
     "run", 2, "element 1 (static image) child 1: " },
    {"the same in a script's module line: a step that fails",
     child_past_end,
     "module", 1, "is not an element record in the module's data"},
    {"the same in a panel: the line's placeholder",
     child_past_end,
     "panel", 1, "not a gauge module: gauge QOR.vand: element 1 (static image) child 1"},
    {"an import its DLL does not have: refused as Windows refuses it (Wine would bind a stub)",
     [](const ModuleImage &, const ModuleRecords &, std::string &b) {
         size_t at = b.find("wsprintfA");
         ASSERT_NE(at, std::string::npos);
         b[at + 8] = 'Z'; },
     "list", 2, "it imports USER32.dll!wsprintfZ, which USER32.dll does not have"},
    {"a child pointer past the image's end, in live: refused before any window opens",
     child_past_end,
     "live", 2, "not a gauge module: gauge QOR.vand: element 1 (static image) child 1"},
    {"a TLS directory outside the image (the system loader hung on it now and then): refused before it runs",
     [](const ModuleImage &i, const ModuleRecords &, std::string &b) {
         uint32_t nt = word_at(b, 0x3C);
         put(b, nt + 0xC0, i.size() + 0x1000, 4); },
     "list", 2, "not a gauge module: TLS directory: RVA"},
    {"a library entry that never returns: the system loader is given five seconds",
     [](const ModuleImage &i, const ModuleRecords &, std::string &b) {
         int64_t at = i.file_offset(i.base() + i.optional_header().AddressOfEntryPoint);
         ASSERT_GE(at, 0);
         b[(size_t)at] = (char)0xEB; b[(size_t)at + 1] = (char)0xFE; /* jmp $ */ },
     "list", 2, "loading it did not end within 5 seconds"},
};
// clang-format on

} // namespace

TEST(ModuleFuzz, FoundCasesEndAsTheySay)
{
    ModuleImage image(module_path("qorvand"));
    ModuleRecords records = read_module_records(image, "", false);
    ASSERT_FALSE(records.gauges.empty());
    std::ifstream in(module_path("qorvand"), std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (const FoundCase &c : found_cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = original;
        c.mutate(image, records, bytes);
        std::string dir = fuzz_folder("found_" + std::to_string(n++));
        std::string module = dir + "/fz.gau";
        fuzz_write(module, bytes);
        fuzz_write(dir + "/plain.txt", "install\nupdate\n");
        fuzz_write(dir + "/named.txt", "module " + module + "\ninstall\nupdate\n");
        fuzz_write(dir + "/panel.cfg", "[Window00]\nsize_mm=100\ngauge00=fz!QOR.vand, 0, 0, 100\n");
        std::string command = c.command;
        std::vector<std::string> args =
            command == "list"  ? std::vector<std::string>{"list", module}
            : command == "run" ? std::vector<std::string>{"run", "--module", module, "--out", dir, dir + "/plain.txt"}
            : command == "module" ? std::vector<std::string>{"run", "--out", dir, dir + "/named.txt"}
            : command == "live"   ? std::vector<std::string>{"live", module}
                                : std::vector<std::string>{"panel", dir + "/panel.cfg", "--gauges", dir, "--out", dir};
        auto started = std::chrono::steady_clock::now();
        FuzzRun run = fuzz_panelhost(args);
        EXPECT_FALSE(run.hung) << run.output;
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("panelhost.exe+"), std::string::npos) << "never blames the host\n" << run.output;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "no hang behind it";
    }
}
