/* module_surface_test.cpp: the built qorvand.gau exports exactly Linkage
** and ImportTable and imports exactly USER32.dll!wsprintfA, read from the
** file's own PE export and import tables. */
#include "pe_image.h"
#include "torque_fixture.h"

#include <algorithm>

TEST(TorqueModuleSurface, ExactlyTheTwoRecordsExported)
{
    PeImage pe(built_file("qorvand.gau"));
    ASSERT_TRUE(pe.valid());
    std::vector<std::string> names;
    for (const PeImage::Export &e : pe.exports())
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ImportTable", "Linkage"}));
    EXPECT_EQ(pe.unnamed_exports(), 0u) << "no exports by ordinal only";
}

TEST(TorqueModuleSurface, OnlyWsprintfImported)
{
    PeImage pe(built_file("qorvand.gau"));
    ASSERT_TRUE(pe.valid());
    std::vector<std::string> imports = pe.imports();
    for (std::string &name : imports)
        std::transform(name.begin(), name.begin() + (std::ptrdiff_t)name.find('!'), name.begin(), ::toupper);
    EXPECT_EQ(imports, (std::vector<std::string>{"USER32.DLL!wsprintfA"}));
    EXPECT_EQ(pe.directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress, 0u) << "no delayed imports";
    EXPECT_EQ(pe.directory(IMAGE_DIRECTORY_ENTRY_TLS).VirtualAddress, 0u) << "no thread-local data (no runtime)";
}
