/* module_file_test.cpp: each built module, read as a file, has the shape
** that the simulators' loaders of the late 1990s accept: a relocatable
** PE32 DLL for i386 marked for Windows 4.0, exactly the two data records
** Linkage and ImportTable exported, from a data section, none by ordinal
** only, no imports beyond the formatters (module_form.h), none delayed,
** no thread-local storage and no section both writable and executable.
** The one check of the modules' form; CTest label module-form. */
#include "build_paths.h"
#include "module_form.h"
#include "pe_image.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

/* DLL names compare without case, as the loader does. */
std::string lower_dll(const std::string &import)
{
    std::string out = import;
    size_t bang = out.find('!');
    std::transform(out.begin(), out.begin() + (std::ptrdiff_t)std::min(bang, out.size()), out.begin(),
                   [](unsigned char c) { return (char)std::tolower(c); });
    return out;
}

/* The module's allowed imports: DLL in lower case, "!", function. */
std::set<std::string> allowed_imports_of(const std::string &module)
{
    std::set<std::string> out;
    for (const AllowedImport &row : allowed_imports)
        if (module == row.module)
            out.insert(lower_dll(std::string(row.dll) + "!" + row.function));
    return out;
}

/* "qorvand.gau" -> "qorvand", the test's name. */
std::string module_name(const ::testing::TestParamInfo<const char *> &info)
{
    std::string name = info.param;
    return name.substr(0, name.find('.'));
}

class ModuleFile : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { ASSERT_TRUE(pe.valid()) << "not a PE image: " << pe_path; }

    std::string pe_path = built_file(GetParam());
    PeImage pe{pe_path};
};

INSTANTIATE_TEST_SUITE_P(Modules, ModuleFile, ::testing::ValuesIn(shipped_modules), module_name);

TEST_P(ModuleFile, IsARelocatablePe32DllForI386)
{
    const IMAGE_FILE_HEADER &fh = pe.file_header();
    EXPECT_EQ(fh.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(pe.optional_header().Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_TRUE(fh.Characteristics & IMAGE_FILE_DLL);
    EXPECT_TRUE(fh.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE);
    EXPECT_TRUE(fh.Characteristics & IMAGE_FILE_32BIT_MACHINE);
    EXPECT_FALSE(fh.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
    EXPECT_GT(pe.directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u);
    EXPECT_GT(pe.relocation_count(), 0u) << "the records hold absolute addresses: without relocations "
                                            "the module only works at its preferred base";
}

TEST_P(ModuleFile, MarkedForWindows40)
{
    const IMAGE_OPTIONAL_HEADER32 &oh = pe.optional_header();
    EXPECT_EQ(oh.MajorOperatingSystemVersion, 4);
    EXPECT_EQ(oh.MinorOperatingSystemVersion, 0);
    EXPECT_EQ(oh.MajorSubsystemVersion, 4);
    EXPECT_EQ(oh.MinorSubsystemVersion, 0);
}

TEST_P(ModuleFile, ExportsExactlyTheTwoRecordsFromWritableData)
{
    std::vector<PeImage::Export> exports = pe.exports();
    std::set<std::string> names;
    for (const PeImage::Export &e : exports)
        names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::string>{"ImportTable", "Linkage"}));
    EXPECT_EQ(exports.size(), 2u);
    EXPECT_EQ(pe.unnamed_exports(), 0u);
    for (const PeImage::Export &e : exports) {
        const IMAGE_SECTION_HEADER *s = pe.section_of(e.rva);
        ASSERT_NE(s, nullptr) << e.name << " at RVA " << e.rva << " lies in no section";
        EXPECT_FALSE(s->Characteristics & (IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_CNT_CODE))
            << e.name << " lies in executable section " << PeImage::section_name(*s);
        EXPECT_TRUE(s->Characteristics & IMAGE_SCN_CNT_INITIALIZED_DATA) << e.name;
        /* The host writes ImportTable's services word, and Linkage sits
        ** beside the records whose words the host writes. */
        EXPECT_TRUE(s->Characteristics & IMAGE_SCN_MEM_WRITE)
            << e.name << " lies in read-only section " << PeImage::section_name(*s);
    }
}

TEST_P(ModuleFile, ImportsOnlyTheFormatters)
{
    std::set<std::string> imports;
    for (const std::string &i : pe.imports())
        imports.insert(lower_dll(i));
    std::set<std::string> allowed = allowed_imports_of(GetParam());
    EXPECT_EQ(imports, allowed);
    EXPECT_EQ(pe.imports().size(), allowed.size()) << "an import is listed twice";
    EXPECT_EQ(pe.directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress, 0u) << "no delayed imports";
}

TEST_P(ModuleFile, HasNoThreadLocalStorage)
{
    IMAGE_DATA_DIRECTORY tls = pe.directory(IMAGE_DIRECTORY_ENTRY_TLS);
    EXPECT_EQ(tls.VirtualAddress, 0u);
    EXPECT_EQ(tls.Size, 0u);
    for (const IMAGE_SECTION_HEADER &s : pe.sections())
        EXPECT_NE(PeImage::section_name(s), ".tls");
}

TEST_P(ModuleFile, NoSectionIsBothWritableAndExecutable)
{
    for (const IMAGE_SECTION_HEADER &s : pe.sections()) {
        bool writable = s.Characteristics & IMAGE_SCN_MEM_WRITE;
        bool executable = s.Characteristics & (IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_CNT_CODE);
        EXPECT_FALSE(writable && executable) << PeImage::section_name(s);
    }
}

TEST_P(ModuleFile, EntryPointLiesInCode)
{
    const IMAGE_SECTION_HEADER *s = pe.section_of(pe.optional_header().AddressOfEntryPoint);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Characteristics & IMAGE_SCN_MEM_EXECUTE) << PeImage::section_name(*s);
}

} // namespace
