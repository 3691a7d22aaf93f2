/* version_resource_test.cpp: each built module carries the version
** resource Windows shows in the file's properties, read back the way
** Explorer reads it (GetFileVersionInfoA, VerQueryValueA), with the
** project's version number.
*/
#include "build_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

/* One string of the resource's US English, Western European block. */
static std::string version_string(const std::vector<char> &info, const char *key)
{
    // For the key FileVersion the query becomes \StringFileInfo\040904E4\FileVersion.
    std::string query = "\\StringFileInfo\\040904E4\\";
    query += key;
    char *value = nullptr;
    UINT length = 0;
    // The placeholder makes a missing string fail the caller's comparison with readable text. A
    // found value points into info, so it is returned as a copy.
    if (!VerQueryValueA(info.data(), query.c_str(), (void **)&value, &length) || !value)
        return "(missing)";
    return std::string(value);
}

struct ModuleVersion {
    const char *file;
    const char *description_word; /* the description names the gauge */
};

TEST(VersionResource, EachModuleNamesItselfAndTheProjectVersion)
{
    const ModuleVersion modules[] = {
        {"qorvand.gau", "QOR.vand"},
        {"velkaro.gau", "velkaro" }
    };
    for (const ModuleVersion &m : modules) {
        std::string path = built_file(m.file);
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        // Fatal because a size of 0 would leave no buffer to query.
        ASSERT_GT(size, 0u) << path << ": no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data())) << path;

        // VerQueryValueA points fixed into info rather than filling a copy, so info must stay
        // alive and unresized while fixed is read.
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT fixed_size = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", (void **)&fixed, &fixed_size)) << path;
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileType, (DWORD)VFT_DLL);
        // Each DWORD packs two 16-bit numbers, high word first: MS 0x00010002 and LS 0x00030000
        // give "1.2.3". The fourth number, the low word of LS, is left out of the text.
        std::string numeric = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
        EXPECT_EQ(numeric, GAUGE_PROJECT_VERSION) << path;
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

        // The strings are stored apart from the binary numbers above, so one can be right while
        // the other is stale.
        EXPECT_EQ(version_string(info, "FileVersion"), GAUGE_PROJECT_VERSION) << path;
        EXPECT_EQ(version_string(info, "ProductVersion"), GAUGE_PROJECT_VERSION) << path;
        EXPECT_EQ(version_string(info, "OriginalFilename"), m.file);
        // Only a part of the text has to match. A missing string fails too, since "(missing)"
        // contains none of the words looked for.
        EXPECT_NE(version_string(info, "FileDescription").find(m.description_word), std::string::npos) << path;
        EXPECT_NE(version_string(info, "ProductName").find("Flight Simulator"), std::string::npos) << path;
    }
}
