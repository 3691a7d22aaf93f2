/* module_file_test.cpp: each built module, read as a file, has the shape
** that the simulators' loaders of the late 1990s accept: a relocatable
** PE32 DLL for i386 marked for Windows 4.0, two exported data records in
** a data section, no imports beyond the formatters, no thread-local
** storage and no section both writable and executable. */
#include "loaded_module.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// One module and the complete list of what it may import. ImportsOnlyTheFormatters compares for
// equality, so an import that disappears fails just as a new one does.
struct ModuleCase {
    const char *name;
    std::set<std::string> imports; /* DLL in lower case, "!", function */
};

// Write the DLL part in lower case here: the file's side goes through lower_dll before the
// comparison, this side does not. Function names keep their case on both sides.
const ModuleCase module_cases[] = {
    {"qorvand", {"user32.dll!wsprintfA"}},
    {"velkaro", {"user32.dll!wsprintfA", "msvcrt.dll!sprintf"}},
};

// GoogleTest appends this to the test names, so a case's name must be unique and made of letters,
// digits and underscores.
std::string module_name(const ::testing::TestParamInfo<ModuleCase> &info) { return info.param.name; }
void PrintTo(const ModuleCase &c, std::ostream *os) { *os << c.name; }

/* DLL names compare without case, as the loader does. */
std::string lower_dll(const std::string &import)
{
    std::string out = import;
    size_t bang = out.find('!');
    // Lowers the part before the "!": for "USER32.dll!wsprintfA" bang is 10 and the result is
    // "user32.dll!wsprintfA". Without a "!" find gives npos, which min cuts to the length, so the
    // whole string is lowered.
    std::transform(out.begin(), out.begin() + (std::ptrdiff_t)std::min(bang, out.size()), out.begin(),
                   [](unsigned char c) { return (char)std::tolower(c); });
    return out;
}

class ModuleFile : public ::testing::TestWithParam<ModuleCase> {
protected:
    // A fatal failure here keeps the test body from running. That matters because file_header()
    // and optional_header() dereference a pointer that is null when the image is not valid.
    void SetUp() override { ASSERT_TRUE(pe.valid()) << "not a PE image: " << pe_path; }

    // Must stay declared before pe: members are initialised in declaration order, and pe opens
    // this path.
    std::string pe_path = module_path(GetParam().name);
    PeImage pe{pe_path};
};

INSTANTIATE_TEST_SUITE_P(Modules, ModuleFile, ::testing::ValuesIn(module_cases), module_name);

TEST_P(ModuleFile, IsARelocatablePe32DllForI386)
{
    const IMAGE_FILE_HEADER &fh = pe.file_header();
    EXPECT_EQ(fh.Machine, IMAGE_FILE_MACHINE_I386);
    // valid() does not look at the magic, and PeImage lays the 32-bit header structure over the
    // bytes whatever they are, so this check is what gives the other optional header fields their
    // meaning.
    EXPECT_EQ(pe.optional_header().Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_TRUE(fh.Characteristics & IMAGE_FILE_DLL);
    EXPECT_TRUE(fh.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE);
    EXPECT_TRUE(fh.Characteristics & IMAGE_FILE_32BIT_MACHINE);
    // Relocatable is tested three ways: the flag, a directory that is not empty, and at least one
    // entry that is not padding. A directory of padding entries alone passes the first two and
    // fails the third.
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
    // The set above would hide a name exported twice, so the list's length is checked too;
    // unnamed_exports() then covers exports by ordinal alone.
    EXPECT_EQ(exports.size(), 2u);
    EXPECT_EQ(pe.unnamed_exports(), 0u);
    for (const PeImage::Export &e : exports) {
        const IMAGE_SECTION_HEADER *s = pe.section_of(e.rva);
        // Fatal, since s is dereferenced below.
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
    if (modules_instrumented())
        GTEST_SKIP() << "instrumented modules carry the C runtime";
    // A set, so the order of the import table does not matter; the size check below catches what
    // the set merges.
    std::set<std::string> imports;
    for (const std::string &i : pe.imports())
        imports.insert(lower_dll(i));
    EXPECT_EQ(imports, GetParam().imports);
    EXPECT_EQ(pe.imports().size(), GetParam().imports.size()) << "an import is listed twice";
}

TEST_P(ModuleFile, HasNoThreadLocalStorage)
{
    if (modules_instrumented())
        GTEST_SKIP() << "instrumented modules carry the C runtime";
    // directory() gives zeros when the header has no such entry, so a short directory table counts
    // as no thread-local storage.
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
        // A section marked as code counts as executable even if its execute flag is missing.
        bool executable = s.Characteristics & (IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_CNT_CODE);
        EXPECT_FALSE(writable && executable) << PeImage::section_name(s);
    }
}

TEST_P(ModuleFile, EntryPointLiesInCode)
{
    const IMAGE_SECTION_HEADER *s = pe.section_of(pe.optional_header().AddressOfEntryPoint);
    // Also fails a module without an entry point: its address is 0, which lies below the first
    // section of an ordinary image.
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Characteristics & IMAGE_SCN_MEM_EXECUTE) << PeImage::section_name(*s);
}

} // namespace
