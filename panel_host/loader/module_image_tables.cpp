/* module_image_tables.cpp: the export, import, relocation and resource tables
** of a laid-out module, each entry read through bounds-checked copies so
** that a damaged table ends early instead of reading astray. */
#include "loader/module_image.h"

#include <algorithm>

/* Reads a T at rva; false when it is not all in the image. */
template <typename T> static bool read_rva(const ModuleImage &image, uint32_t rva, T &out)
{
    // Copied with memcpy since a table in a module may lie at any alignment. On failure out keeps
    // its value, which exports() relies on.
    const uint8_t *p = image.bytes_at_rva(rva, sizeof(T));
    if (!p)
        return false;
    std::memcpy(&out, p, sizeof(T));
    return true;
}

std::vector<ImageExport> ModuleImage::exports() const
{
    std::vector<ImageExport> out;
    IMAGE_EXPORT_DIRECTORY e{};
    uint32_t at = directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress;
    if (!at || !read_rva(*this, at, e))
        return out;
    for (DWORD k = 0; k < e.NumberOfNames && k < MODULE_MAX_TABLE_ENTRIES; k++) {
        DWORD name = 0, address = 0;
        WORD ordinal = 0;
        // The name and ordinal tables run in parallel. The ordinal is an index into the address
        // table, without Base added: 5 means the word at AddressOfFunctions + 20.
        if (!read_rva(*this, e.AddressOfNames + 4 * k, name) ||
            !read_rva(*this, e.AddressOfNameOrdinals + 2 * k, ordinal))
            break;
        // If the word cannot be read, address stays 0 and the name is still listed; export_address
        // passes over such an entry.
        read_rva(*this, e.AddressOfFunctions + 4u * ordinal, address);
        out.push_back({text_at_rva(name), address});
    }
    /* Entries of the address table that no name reaches. */
    for (DWORD k = e.NumberOfNames; k < e.NumberOfFunctions && k < MODULE_MAX_TABLE_ENTRIES; k++)
        out.push_back({"#" + std::to_string(e.Base + k), 0});
    return out;
}

uint32_t ModuleImage::export_address(const std::string &name) const
{
    // Each call walks the whole export table again, so a caller that needs an address often should
    // keep it.
    for (const ImageExport &e : exports())
        if (e.name == name && e.rva)
            return base() + e.rva;
    return 0;
}

std::vector<ModuleImport> ModuleImage::imports() const
{
    std::vector<ModuleImport> out;
    uint32_t table = directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress;
    // The list has no count: it ends at a descriptor without a name, or at one that is not wholly
    // in the image.
    for (uint32_t k = 0; table && k < MODULE_MAX_TABLE_ENTRIES; k++) {
        IMAGE_IMPORT_DESCRIPTOR d{};
        if (!read_rva(*this, table + k * (uint32_t)sizeof d, d) || d.Name == 0)
            break;
        std::string dll = text_at_rva(d.Name);
        // The loader overwrites the words at FirstThunk with addresses, while OriginalFirstThunk
        // keeps the names, so it is preferred. The slot is still counted from FirstThunk, where
        // calls go through.
        uint32_t thunks = d.OriginalFirstThunk ? d.OriginalFirstThunk : d.FirstThunk;
        for (uint32_t j = 0; j < MODULE_MAX_TABLE_ENTRIES; j++) {
            DWORD thunk = 0;
            if (!read_rva(*this, thunks + 4 * j, thunk) || thunk == 0)
                break;
            // The top bit marks an import by ordinal, held in the low 16 bits: 0x8000000C becomes
            // "#12".
            if (thunk & IMAGE_ORDINAL_FLAG32)
                out.push_back({dll, "#" + std::to_string(thunk & 0xFFFF), d.FirstThunk + 4 * j});
            else
                out.push_back({dll, text_at_rva(thunk + 2), d.FirstThunk + 4 * j}); /* past the hint */
        }
    }
    return out;
}

std::vector<uint32_t> ModuleImage::relocated_words() const
{
    IMAGE_DATA_DIRECTORY dir = directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
    std::vector<uint32_t> words;
    for (uint32_t off = 0; off + sizeof(IMAGE_BASE_RELOCATION) <= dir.Size;) {
        IMAGE_BASE_RELOCATION block{};
        // A block size smaller than the block's own header ends the walk; a size of 0 would
        // otherwise keep off in place forever.
        if (!read_rva(*this, dir.VirtualAddress + off, block) || block.SizeOfBlock < sizeof block)
            break;
        for (uint32_t e = sizeof block; e + 2 <= block.SizeOfBlock; e += 2) {
            WORD entry = 0;
            // The top 4 bits are the type and the low 12 the offset in the block's page: 0x3010 in
            // the block for 0x1000 gives 0x1010. Entries of the ABSOLUTE type are padding that
            // adjusts nothing.
            if (read_rva(*this, dir.VirtualAddress + off + e, entry) && (entry >> 12) != IMAGE_REL_BASED_ABSOLUTE)
                words.push_back(block.VirtualAddress + (entry & 0xFFF));
        }
        off += block.SizeOfBlock;
    }
    // The blocks may come in any order in the table. Duplicates are kept.
    std::sort(words.begin(), words.end());
    return words;
}

size_t ModuleImage::relocation_count() const
{
    return relocated_words().size();
}

/* The entries of the resource directory at offset `at` in the resource
** section, each as (id or name offset, data or subdirectory offset). */
static std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY> resource_entries(const ModuleImage &image, uint32_t root,
                                                                    uint32_t at)
{
    std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY> out;
    IMAGE_RESOURCE_DIRECTORY dir{};
    if (!read_rva(image, root + at, dir))
        return out;
    // Named entries come first and numbered ones follow directly, so both are read as one array.
    unsigned n = (unsigned)dir.NumberOfNamedEntries + dir.NumberOfIdEntries;
    for (unsigned k = 0; k < n && k < MODULE_MAX_TABLE_ENTRIES; k++) {
        IMAGE_RESOURCE_DIRECTORY_ENTRY e{};
        if (!read_rva(image, root + at + (uint32_t)sizeof dir + k * (uint32_t)sizeof e, e))
            break;
        out.push_back(e);
    }
    return out;
}

/* The subdirectory of `at` whose numeric id is id; 0 if none. */
static uint32_t resource_subdirectory(const ModuleImage &image, uint32_t root, uint32_t at, uint16_t id)
{
    // An entry with a string name holds an offset where the id would be, so it must not be
    // compared. Offset 0 is the root directory itself, which leaves 0 free to mean none.
    for (const IMAGE_RESOURCE_DIRECTORY_ENTRY &e : resource_entries(image, root, at))
        if (!e.NameIsString && e.Id == id && e.DataIsDirectory)
            return e.OffsetToDirectory;
    return 0;
}

std::vector<ImageResource> ModuleImage::resources(uint16_t type, uint16_t id) const
{
    std::vector<ImageResource> out;
    uint32_t root = directory(IMAGE_DIRECTORY_ENTRY_RESOURCE).VirtualAddress;
    if (!root)
        return out;
    // The tree has three levels: type, then id, then language. Directory offsets count from root,
    // not from the image base.
    uint32_t of_type = resource_subdirectory(*this, root, 0, type);
    uint32_t of_id = of_type ? resource_subdirectory(*this, root, of_type, id) : 0;
    if (!of_id)
        return out;
    for (const IMAGE_RESOURCE_DIRECTORY_ENTRY &e : resource_entries(*this, root, of_id)) {
        IMAGE_RESOURCE_DATA_ENTRY data{};
        // An entry that cannot be used is passed over, and the other languages are still returned.
        if (e.DataIsDirectory || e.NameIsString || !read_rva(*this, root + e.OffsetToData, data))
            continue;
        // Unlike the offsets in the tree, this OffsetToData is an RVA. The range is not checked
        // here, so callers should fetch it through bytes_at_rva and expect null.
        out.push_back({e.Id, data.OffsetToData, data.Size});
    }
    return out;
}
