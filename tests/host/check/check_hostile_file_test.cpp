/* check_hostile_file_test.cpp: the static checks on damaged copies of a
** shipped module, in this process: every cut of the file is "truncated"
** (or what it is instead), and random bytes changed in its sections end
** in findings, never in a fault or a hang of the checker, also when the
** report draws the damaged gauge. */
#include "build_paths.h"
#include "check/check_report.h"
#include "check/check_shape.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

std::string read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void write_bytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/* Where the last section's bytes end: the loaded part of the file (a
** symbol table may follow, which no loader reads). */
size_t loaded_part(const std::string &module)
{
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32 nt;
    std::memcpy(&dos, module.data(), sizeof dos);
    std::memcpy(&nt, module.data() + dos.e_lfanew, sizeof nt);
    size_t table =
        (size_t)dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    size_t end = 0;
    for (unsigned k = 0; k < nt.FileHeader.NumberOfSections; k++) {
        IMAGE_SECTION_HEADER s;
        std::memcpy(&s, module.data() + table + k * sizeof s, sizeof s);
        end = std::max<size_t>(end, s.PointerToRawData + s.SizeOfRawData);
    }
    return end;
}

const std::string damaged_path = std::string(CHECK_FIXTURE_DIR) + "/damaged.gau";

TEST(CheckDamagedFile, EveryCutIsNoGaugeModule)
{
    std::string module = read_bytes(module_path("qorvand"));
    ASSERT_GT(module.size(), 1000u);
    ASSERT_LE(loaded_part(module), module.size());
    for (size_t n = 2; n < loaded_part(module); n += 61) {
        write_bytes(damaged_path, module.substr(0, n));
        ModuleImage image(damaged_path);
        EXPECT_EQ(image.problem().rfind("truncated: the file is " + std::to_string(n) + " bytes", 0), 0u)
            << n << " bytes: " << image.problem();
    }
}

TEST(CheckDamagedFile, ChangedBytesEndInFindings)
{
    std::string module = read_bytes(module_path("velkaro"));
    std::mt19937 random(12345);
    size_t with_findings = 0;
    for (int variant = 0; variant < 300; variant++) {
        std::string damaged = module;
        int changes = 1 << (variant % 7);
        for (int k = 0; k < changes; k++)
            damaged[0x400 + random() % (damaged.size() - 0x400)] = (char)(random() & 0xFF);
        write_bytes(damaged_path, damaged);
        ModuleImage image(damaged_path);
        CheckFindings findings;
        CheckShapeResult shape = check_shape(image, "", {}, findings);
        for (const CheckGauge &g : shape.gauges)
            check_draw_gauge(image, g, {1, 2, 3});
        with_findings += findings.items.size() > 2 || !shape.not_a_module.empty();
    }
    EXPECT_GT(with_findings, 30u) << "the changes should be seen now and then";
}

} // namespace
