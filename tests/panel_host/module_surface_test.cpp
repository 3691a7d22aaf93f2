/* module_surface_test.cpp: the built qorvand.gau exports exactly Linkage
** and ImportTable and imports exactly USER32.dll!wsprintfA, read from the
** file's own PE export and import tables. */
#include "torque_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include <windows.h>

/* The parts of a PE image file that say what it exports and imports. */
class PeFile {
public:
    explicit PeFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        if (bytes_.size() < 0x40)
            return;
        const IMAGE_NT_HEADERS32 *nt = (const IMAGE_NT_HEADERS32 *)at(u32(0x3C), sizeof(IMAGE_NT_HEADERS32));
        if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
            return;
        nt_ = nt;
        sections_ = (const IMAGE_SECTION_HEADER *)((const uint8_t *)&nt->OptionalHeader +
                                                   nt->FileHeader.SizeOfOptionalHeader);
    }

    bool valid() const { return nt_ != nullptr; }
    const IMAGE_DATA_DIRECTORY &directory(int k) const { return nt_->OptionalHeader.DataDirectory[k]; }

    std::vector<std::string> export_names() const
    {
        std::vector<std::string> names;
        const IMAGE_DATA_DIRECTORY &dir = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
        const IMAGE_EXPORT_DIRECTORY *e = (const IMAGE_EXPORT_DIRECTORY *)rva(dir.VirtualAddress, sizeof *e);
        if (!e)
            return names;
        exported_functions_ = e->NumberOfFunctions;
        for (DWORD k = 0; k < e->NumberOfNames; k++) {
            const DWORD *name_rva = (const DWORD *)rva(e->AddressOfNames + 4 * k, 4);
            names.push_back(name_rva ? text(*name_rva) : "?");
        }
        return names;
    }
    DWORD exported_functions() const { return exported_functions_; }

    /* "DLL!function" for every import. */
    std::vector<std::string> imports() const
    {
        std::vector<std::string> out;
        const IMAGE_DATA_DIRECTORY &dir = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        for (DWORD k = 0;; k++) {
            const IMAGE_IMPORT_DESCRIPTOR *d =
                (const IMAGE_IMPORT_DESCRIPTOR *)rva(dir.VirtualAddress + k * sizeof *d, sizeof *d);
            if (!d || d->Name == 0)
                break;
            std::string dll = text(d->Name);
            DWORD thunks = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
            for (DWORD t = 0;; t++) {
                const DWORD *thunk = (const DWORD *)rva(thunks + 4 * t, 4);
                if (!thunk || *thunk == 0)
                    break;
                if (*thunk & IMAGE_ORDINAL_FLAG32)
                    out.push_back(dll + "!#" + std::to_string(*thunk & 0xFFFF));
                else
                    out.push_back(dll + "!" + text(*thunk + 2));
            }
        }
        return out;
    }

private:
    uint32_t u32(size_t offset) const
    {
        uint32_t v = 0;
        if (offset + 4 <= bytes_.size())
            std::memcpy(&v, &bytes_[offset], 4);
        return v;
    }
    const void *at(size_t offset, size_t size) const
    {
        return offset + size <= bytes_.size() ? &bytes_[offset] : nullptr;
    }
    const void *rva(DWORD address, size_t size) const
    {
        for (WORD s = 0; s < nt_->FileHeader.NumberOfSections; s++) {
            const IMAGE_SECTION_HEADER &h = sections_[s];
            DWORD extent = std::max(h.Misc.VirtualSize, h.SizeOfRawData);
            if (address >= h.VirtualAddress && address < h.VirtualAddress + extent)
                return at(h.PointerToRawData + (address - h.VirtualAddress), size);
        }
        return nullptr;
    }
    std::string text(DWORD address) const
    {
        std::string s;
        for (const char *p = (const char *)rva(address, 1); p && *p && s.size() < 256; p++)
            s += *p;
        return s;
    }

    std::vector<char> bytes_;
    const IMAGE_NT_HEADERS32 *nt_ = nullptr;
    const IMAGE_SECTION_HEADER *sections_ = nullptr;
    mutable DWORD exported_functions_ = 0;
};

TEST(TorqueModuleSurface, ExactlyTheTwoRecordsExported)
{
    PeFile pe(built_file("qorvand.gau"));
    ASSERT_TRUE(pe.valid());
    EXPECT_EQ(pe.export_names(), (std::vector<std::string>{"ImportTable", "Linkage"}));
    EXPECT_EQ(pe.exported_functions(), 2u) << "no exports by ordinal only";
}

TEST(TorqueModuleSurface, OnlyWsprintfImported)
{
    PeFile pe(built_file("qorvand.gau"));
    ASSERT_TRUE(pe.valid());
    std::vector<std::string> imports = pe.imports();
    for (std::string &name : imports)
        std::transform(name.begin(), name.begin() + (std::ptrdiff_t)name.find('!'), name.begin(), ::toupper);
    EXPECT_EQ(imports, (std::vector<std::string>{"USER32.DLL!wsprintfA"}));
    EXPECT_EQ(pe.directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress, 0u) << "no delayed imports";
    EXPECT_EQ(pe.directory(IMAGE_DIRECTORY_ENTRY_TLS).VirtualAddress, 0u) << "no thread-local data (no runtime)";
}
