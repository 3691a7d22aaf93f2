/* module_image.h: a gauge module as the host reads it before anything
** runs: from its file, laid out in memory as the system loader would place
** it at its preferred base, without running a byte of it.  Every command
** reads a module through this (loader/module_records.h walks its records);
** the checker reports on the same reading.
**
** The module's own pointers (in Linkage, the gauge headers, the element
** trees) hold addresses at the preferred base, since the file is not
** relocated; read<T>(address) and text_at(address) follow them with every
** access bounds-checked, so a record pointing anywhere at all reads as
** "not in the module", never as a fault of the checker.
**
**     ModuleImage image(path);
**     if (!image.problem().empty()) ... // not a gauge module: say what it is
**     uint32_t word; if (image.read(image.export_address("Linkage"), word)) ...
*/
#ifndef PANEL_HOST_MODULE_IMAGE_H
#define PANEL_HOST_MODULE_IMAGE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

/* No gauge module comes near these: a larger file or image is taken as
** garbage and never read whole into memory; a longer export, import,
** resource or relocation table as damaged, and cut there. */
#define MODULE_MAX_FILE_BYTES    (64u << 20)
#define MODULE_MAX_IMAGE_BYTES   (64u << 20)
#define MODULE_MAX_TABLE_ENTRIES 4096u

struct ImageSection {
    std::string name;
    uint32_t rva = 0, size = 0;        /* in memory */
    uint32_t raw_at = 0, raw_size = 0; /* in the file */
    uint32_t characteristics = 0;
    bool executable() const { return characteristics & (IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_CNT_CODE); }
    bool writable() const { return characteristics & IMAGE_SCN_MEM_WRITE; }
};

struct ImageExport {
    std::string name;
    uint32_t rva;
};

struct ModuleImport {
    std::string dll;
    std::string function;  /* "#n" for one imported by ordinal */
    uint32_t slot_rva = 0; /* its word in the import address table */
};

/* One language's copy of a resource. */
struct ImageResource {
    uint16_t language;
    uint32_t rva, size;
};

class ModuleImage {
public:
    explicit ModuleImage(const std::string &path);
    /* The image of a module the system loader has placed in this process
    ** (a DLL, or a program: this one), copied page by page (a page that
    ** cannot be read stays zero), with base() where it was placed: its
    ** pointers are then the relocated ones, and the same record walk
    ** checks them.  Everything that reads a loaded module's headers reads
    ** them through this. */
    explicit ModuleImage(HMODULE loaded);

    /* Empty for a readable 32-bit x86 DLL; else what the file is instead
    ** ("not a file: a directory", "a PE program, not a DLL", ...). */
    const std::string &problem() const { return problem_; }

    const IMAGE_FILE_HEADER &file_header() const { return file_header_; }
    const IMAGE_OPTIONAL_HEADER32 &optional_header() const { return optional_; }
    IMAGE_DATA_DIRECTORY directory(unsigned k) const;
    const std::vector<ImageSection> &sections() const { return sections_; }

    uint32_t base() const { return base_; }
    uint32_t size() const { return (uint32_t)image_.size(); }
    /* The module offset of an address the module holds. */
    uint32_t offset_of(uint32_t address) const { return address - base(); }

    /* address .. address + bytes lies in the image (in a section, for the
    ** two below: code, or data that is not code). */
    bool holds(uint32_t address, uint32_t bytes) const;
    bool in_code(uint32_t address) const;
    bool in_data(uint32_t address, uint32_t bytes) const;
    const ImageSection *section_at(uint32_t rva) const;
    /* Where the bytes at address come from in the file; -1 for bytes the
    ** file does not hold (beyond a section's raw data, or not in one). */
    int64_t file_offset(uint32_t address) const;

    /* Copies the bytes at address into out; false when they are not all
    ** in the image. */
    template <typename T> bool read(uint32_t address, T &out) const
    {
        if (!holds(address, sizeof(T)))
            return false;
        std::memcpy(&out, image_.data() + offset_of(address), sizeof(T));
        return true;
    }

    /* The NUL-terminated text at address, at most max_chars long;
    ** terminated says whether its zero was found in time. */
    std::string text_at(uint32_t address, size_t max_chars, bool *terminated) const;
    /* bytes bytes at rva, or null when not all in the image. */
    const uint8_t *bytes_at_rva(uint32_t rva, uint32_t bytes) const;

    std::vector<ImageExport> exports() const;
    /* The address (at the preferred base) of a named export; 0 if none. */
    uint32_t export_address(const std::string &name) const;
    std::vector<ModuleImport> imports() const;
    size_t relocation_count() const;
    /* The RVAs of the words the base relocations adjust, in order. */
    std::vector<uint32_t> relocated_words() const;
    /* Every language's copy of resource (type, id). */
    std::vector<ImageResource> resources(uint16_t type, uint16_t id) const;

private:
    void read_file(const std::string &path);
    bool read_headers(const std::vector<uint8_t> &file, uint64_t &table_at, bool dll_only);
    bool read_sections(const std::vector<uint8_t> &file, uint64_t table_at);
    void lay_out(const std::vector<uint8_t> &file);
    void read_placed_sections(uint64_t table_at);
    std::string text_at_rva(uint32_t rva) const;

    std::string problem_;
    IMAGE_FILE_HEADER file_header_{};
    IMAGE_OPTIONAL_HEADER32 optional_{};
    std::vector<ImageSection> sections_;
    uint32_t base_ = 0;
    std::vector<uint8_t> image_; /* SizeOfImage bytes, sections at their RVAs */
};

#endif
