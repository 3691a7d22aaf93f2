/* pe_image.h: a small reader of a PE image file, enough to see what an
** old loader sees in a gauge module: the headers, the sections, the
** export and import tables and the data directories.
**
** It reads the file's bytes, not a loaded image, so it shows the module
** as built.  Every read is bounds-checked; a malformed file reads as
** not valid() or as empty tables, which the tests then report.
*/
#ifndef PE_IMAGE_H
#define PE_IMAGE_H

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class PeImage {
public:
    explicit PeImage(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        const IMAGE_DOS_HEADER *dos = at<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE)
            return;
        const IMAGE_NT_HEADERS32 *nt = at<IMAGE_NT_HEADERS32>((uint32_t)dos->e_lfanew);
        if (!nt || nt->Signature != IMAGE_NT_SIGNATURE)
            return;
        uint32_t table = (uint32_t)dos->e_lfanew + 4 + sizeof(IMAGE_FILE_HEADER) + nt->FileHeader.SizeOfOptionalHeader;
        for (unsigned k = 0; k < nt->FileHeader.NumberOfSections; k++) {
            const IMAGE_SECTION_HEADER *s = at<IMAGE_SECTION_HEADER>(table + k * sizeof(IMAGE_SECTION_HEADER));
            if (!s)
                return;
            sections_.push_back(*s);
        }
        nt_ = nt;
    }

    bool valid() const { return nt_ != nullptr; }
    const IMAGE_FILE_HEADER &file_header() const { return nt_->FileHeader; }
    const IMAGE_OPTIONAL_HEADER32 &optional_header() const { return nt_->OptionalHeader; }
    const std::vector<IMAGE_SECTION_HEADER> &sections() const { return sections_; }

    IMAGE_DATA_DIRECTORY directory(unsigned k) const
    {
        if (k >= optional_header().NumberOfRvaAndSizes)
            return IMAGE_DATA_DIRECTORY{0, 0};
        return optional_header().DataDirectory[k];
    }

    static std::string section_name(const IMAGE_SECTION_HEADER &s)
    {
        return std::string((const char *)s.Name, strnlen((const char *)s.Name, IMAGE_SIZEOF_SHORT_NAME));
    }

    /* The section whose memory holds rva, or null. */
    const IMAGE_SECTION_HEADER *section_of(uint32_t rva) const
    {
        for (const IMAGE_SECTION_HEADER &s : sections_) {
            uint32_t size = s.Misc.VirtualSize ? s.Misc.VirtualSize : s.SizeOfRawData;
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < size)
                return &s;
        }
        return nullptr;
    }

    struct Export {
        std::string name;
        uint32_t rva;
    };

    /* Named exports with the RVA each name leads to; unnamed_exports()
    ** counts the entries of the address table that no name reaches. */
    std::vector<Export> exports() const
    {
        std::vector<Export> out;
        const IMAGE_EXPORT_DIRECTORY *e =
            at_rva<IMAGE_EXPORT_DIRECTORY>(directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
        if (!e)
            return out;
        for (DWORD k = 0; k < e->NumberOfNames; k++) {
            const DWORD *name = at_rva<DWORD>(e->AddressOfNames + 4 * k);
            const WORD *ordinal = at_rva<WORD>(e->AddressOfNameOrdinals + 2 * k);
            const DWORD *address = ordinal ? at_rva<DWORD>(e->AddressOfFunctions + 4 * *ordinal) : nullptr;
            out.push_back({name ? text(*name) : "?", address ? *address : 0});
        }
        return out;
    }

    size_t unnamed_exports() const
    {
        const IMAGE_EXPORT_DIRECTORY *e =
            at_rva<IMAGE_EXPORT_DIRECTORY>(directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
        return e && e->NumberOfFunctions > e->NumberOfNames ? e->NumberOfFunctions - e->NumberOfNames : 0;
    }

    /* "DLL!function" for every import; "DLL!#n" for one by ordinal. */
    std::vector<std::string> imports() const
    {
        std::vector<std::string> out;
        uint32_t table = directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress;
        for (uint32_t k = 0;; k++) {
            const IMAGE_IMPORT_DESCRIPTOR *d =
                at_rva<IMAGE_IMPORT_DESCRIPTOR>(table + k * sizeof(IMAGE_IMPORT_DESCRIPTOR));
            if (!d || d->Name == 0)
                break;
            std::string dll = text(d->Name);
            uint32_t thunks = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
            for (uint32_t j = 0;; j++) {
                const DWORD *thunk = at_rva<DWORD>(thunks + 4 * j);
                if (!thunk || *thunk == 0)
                    break;
                if (*thunk & IMAGE_ORDINAL_FLAG32)
                    out.push_back(dll + "!#" + std::to_string(*thunk & 0xFFFF));
                else
                    out.push_back(dll + "!" + text(*thunk + 2)); /* past the hint */
            }
        }
        return out;
    }

    /* Number of relocations of any kind but the padding ones. */
    size_t relocation_count() const
    {
        IMAGE_DATA_DIRECTORY dir = directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
        size_t count = 0;
        for (uint32_t off = 0; off + sizeof(IMAGE_BASE_RELOCATION) <= dir.Size;) {
            const IMAGE_BASE_RELOCATION *block = at_rva<IMAGE_BASE_RELOCATION>(dir.VirtualAddress + off);
            if (!block || block->SizeOfBlock < sizeof(IMAGE_BASE_RELOCATION))
                break;
            for (uint32_t e = sizeof(IMAGE_BASE_RELOCATION); e + 2 <= block->SizeOfBlock; e += 2) {
                const WORD *entry = at_rva<WORD>(dir.VirtualAddress + off + e);
                if (entry && (*entry >> 12) != IMAGE_REL_BASED_ABSOLUTE)
                    count++;
            }
            off += block->SizeOfBlock;
        }
        return count;
    }

private:
    template <typename T> const T *at(uint32_t offset) const
    {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            return nullptr;
        return (const T *)(bytes_.data() + offset);
    }

    /* File offset of rva through the section table; ~0 if none. */
    uint32_t offset_of(uint32_t rva) const
    {
        const IMAGE_SECTION_HEADER *s = section_of(rva);
        if (!s || rva - s->VirtualAddress >= s->SizeOfRawData)
            return ~0u;
        return s->PointerToRawData + (rva - s->VirtualAddress);
    }

    template <typename T> const T *at_rva(uint32_t rva) const { return rva ? at<T>(offset_of(rva)) : nullptr; }

    std::string text(uint32_t rva) const
    {
        uint32_t offset = offset_of(rva);
        if (offset >= bytes_.size())
            return "?";
        const char *start = (const char *)bytes_.data() + offset;
        return std::string(start, strnlen(start, bytes_.size() - offset));
    }

    std::vector<uint8_t> bytes_;
    const IMAGE_NT_HEADERS32 *nt_ = nullptr;
    std::vector<IMAGE_SECTION_HEADER> sections_;
};

#endif
