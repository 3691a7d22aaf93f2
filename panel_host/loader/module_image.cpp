/* module_image.cpp: reading a module's file, saying what it is when it
** is not a 32-bit x86 DLL, and laying its sections out at their RVAs; or
** copying the image of a module already placed in this process. */
#include "loader/module_image.h"

#include "base/host_text.h"

#include <algorithm>
#include <fstream>
#include <iterator>

/* What a file that is not a PE module starts like, for the message. */
static std::string describe_start(const std::vector<uint8_t> &file)
{
    // Called only for a file that is not empty, so the text test below always has at least one
    // byte to judge.
    if (file.size() >= 4 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' && file[3] == 'F')
        return "an ELF file (a Linux program or library), not a Windows module";
    // Up to 24 bytes decide whether the file is text, but the message quotes at most 16 of them.
    // One byte outside tab, line ends and printable ASCII makes it binary.
    size_t n = std::min<size_t>(file.size(), 24);
    bool text = true;
    for (size_t k = 0; k < n; k++)
        text = text && (file[k] == '\t' || file[k] == '\n' || file[k] == '\r' || (file[k] >= 0x20 && file[k] < 0x7F));
    if (text)
        return "a text file (it starts \"" + std::string(file.begin(), file.begin() + (long)std::min<size_t>(n, 16)) +
               "\"), not a Windows module";
    std::string bytes;
    for (size_t k = 0; k < std::min<size_t>(n, 4); k++)
        bytes += (k ? " " : "") + host_hex(file[k]).substr(2);
    return "not a Windows module: it starts with bytes " + bytes + ", not \"MZ\"";
}

/* One section table row as the reader keeps it, from a file or a placed image. */
static ImageSection section_of(const IMAGE_SECTION_HEADER &s)
{
    ImageSection section;
    section.name = std::string((const char *)s.Name, strnlen((const char *)s.Name, 8));
    section.rva = s.VirtualAddress;
    section.size = s.Misc.VirtualSize ? s.Misc.VirtualSize : s.SizeOfRawData;
    section.raw_at = s.PointerToRawData;
    section.raw_size = s.SizeOfRawData;
    section.characteristics = s.Characteristics;
    return section;
}

ModuleImage::ModuleImage(const std::string &path)
{
    // Asked before opening, so that a missing path and a directory each get a message of their own
    // instead of a failed open.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        problem_ = "no such file";
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        problem_ = "not a file: a directory";
    else
        read_file(path);
}

void ModuleImage::read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        problem_ = "cannot be opened for reading";
        return;
    }
    std::streamoff length = in.tellg();
    if (length > (std::streamoff)MODULE_MAX_FILE_BYTES) {
        problem_ = "a file of " + std::to_string((long long)length) + " bytes, larger than any module (" +
                   std::to_string(MODULE_MAX_FILE_BYTES >> 20) + " MiB)";
        return;
    }
    in.seekg(0);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    uint64_t table_at = 0;
    if (read_headers(file, table_at, true) && read_sections(file, table_at))
        lay_out(file);
}

/* The MS-DOS, PE and optional headers; false (with problem_ set) for a
** file that is not a whole 32-bit x86 DLL (or program, when a placed one
** may be).  table_at: the section table. */
bool ModuleImage::read_headers(const std::vector<uint8_t> &file, uint64_t &table_at, bool dll_only)
{
    std::string size_text = "the file is " + std::to_string(file.size()) + " bytes";
    IMAGE_DOS_HEADER dos{};
    if (file.empty())
        problem_ = "an empty file";
    else if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z')
        problem_ = describe_start(file);
    else if (file.size() < sizeof dos)
        problem_ = "truncated: " + size_text + ", shorter than its MS-DOS header";
    if (!problem_.empty())
        return false;
    std::memcpy(&dos, file.data(), sizeof dos);
    uint64_t nt_at = (uint32_t)dos.e_lfanew;
    uint64_t optional_at = nt_at + 4 + sizeof file_header_;
    if (nt_at + 4 > file.size())
        problem_ = "truncated: " + size_text + ", its PE header would be at " + host_hex(nt_at);
    else if (std::memcmp(file.data() + nt_at, "PE\0\0", 4) != 0)
        problem_ = "an MS-DOS program, not a PE module";
    else if (optional_at > file.size())
        problem_ = "truncated: " + size_text + ", shorter than its PE header";
    if (!problem_.empty())
        return false;
    std::memcpy(&file_header_, file.data() + nt_at + 4, sizeof file_header_);
    uint16_t magic = 0;
    if (optional_at + 2 <= file.size())
        std::memcpy(&magic, file.data() + optional_at, 2);
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC || file_header_.Machine != IMAGE_FILE_MACHINE_I386)
        problem_ = "a PE module for machine " + host_hex(file_header_.Machine) +
                   (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC ? " (64-bit)" : "") + ", not a 32-bit x86 one";
    else if (file_header_.SizeOfOptionalHeader < sizeof optional_ || optional_at + sizeof optional_ > file.size())
        problem_ = "truncated: " + size_text + ", shorter than its PE optional header";
    if (!problem_.empty())
        return false;
    std::memcpy(&optional_, file.data() + optional_at, sizeof optional_);
    base_ = optional_.ImageBase;
    if (dll_only && !(file_header_.Characteristics & IMAGE_FILE_DLL))
        problem_ = "a PE program (an .exe), not a DLL";
    else if (optional_.SizeOfImage > MODULE_MAX_IMAGE_BYTES || optional_.SizeOfImage < optional_.SizeOfHeaders)
        problem_ = "a DLL whose image size " + std::to_string(optional_.SizeOfImage) + " is not a module's";
    table_at = optional_at + file_header_.SizeOfOptionalHeader;
    return problem_.empty();
}

/* The section table; false (with problem_ set) when it or a section's
** bytes lie beyond the end of the file. */
bool ModuleImage::read_sections(const std::vector<uint8_t> &file, uint64_t table_at)
{
    std::string size_text = "the file is " + std::to_string(file.size()) + " bytes";
    for (unsigned k = 0; k < file_header_.NumberOfSections; k++) {
        IMAGE_SECTION_HEADER s{};
        if (table_at + (uint64_t)(k + 1) * sizeof s > file.size()) {
            problem_ = "truncated: " + size_text + ", shorter than its section table";
            return false;
        }
        std::memcpy(&s, file.data() + table_at + (uint64_t)k * sizeof s, sizeof s);
        ImageSection section = section_of(s);
        if ((uint64_t)s.PointerToRawData + s.SizeOfRawData > file.size() && s.SizeOfRawData) {
            problem_ = "truncated: " + size_text + ", its section " + section.name + " needs " +
                       std::to_string((uint64_t)s.PointerToRawData + s.SizeOfRawData);
            return false;
        }
        sections_.push_back(section);
    }
    return true;
}

/* Headers, then each section's raw bytes at its RVA; the rest stays zero,
** as the loader leaves it. */
void ModuleImage::lay_out(const std::vector<uint8_t> &file)
{
    image_.assign(optional_.SizeOfImage, 0);
    std::copy_n(file.begin(), std::min<size_t>({file.size(), optional_.SizeOfHeaders, image_.size()}), image_.begin());
    IMAGE_DOS_HEADER dos{};
    std::memcpy(&dos, file.data(), sizeof dos);
    // The same sum as in read_headers, which has already found it to lie within the file.
    // read_sections kept one entry for each header, in order, so k indexes both the table and
    // sections_.
    uint64_t table_at = (uint32_t)dos.e_lfanew + 4 + sizeof file_header_ + file_header_.SizeOfOptionalHeader;
    for (unsigned k = 0; k < sections_.size(); k++) {
        IMAGE_SECTION_HEADER s{};
        std::memcpy(&s, file.data() + table_at + k * sizeof s, sizeof s);
        // Without this, the subtraction for room would wrap for a section that starts beyond the
        // image.
        if (s.VirtualAddress >= image_.size())
            continue;
        uint32_t room = (uint32_t)image_.size() - s.VirtualAddress;
        // Raw data is padded to the file's alignment, so the smaller size counts: of 0x200 raw
        // bytes for a size of 0x123, 0x123 are copied. With a size of 0x1000 all 0x200 are, and
        // the rest stays zero.
        uint32_t n = std::min({(uint32_t)s.SizeOfRawData, sections_[k].size, room});
        std::copy_n(file.begin() + s.PointerToRawData, n, image_.begin() + s.VirtualAddress);
    }
}

IMAGE_DATA_DIRECTORY ModuleImage::directory(unsigned k) const
{
    // The count comes from the file and may exceed the array, so both limits are needed. Callers
    // take a zero VirtualAddress or Size as no such table.
    if (k >= optional_.NumberOfRvaAndSizes || k >= IMAGE_NUMBEROF_DIRECTORY_ENTRIES)
        return IMAGE_DATA_DIRECTORY{0, 0};
    return optional_.DataDirectory[k];
}

bool ModuleImage::holds(uint32_t address, uint32_t bytes) const
{
    // Summed in 64 bits, so an address near the top of memory cannot wrap back into the image. For
    // an image of 0x5000 bytes, 4 bytes at offset 0x4FFE end at 0x5002 and are refused.
    uint64_t rva = (uint64_t)address - base();
    return address >= base() && rva + bytes <= image_.size();
}

int64_t ModuleImage::file_offset(uint32_t address) const
{
    if (!holds(address, 1))
        return -1;
    uint32_t rva = offset_of(address);
    // The headers lie at the same offset in the file as in memory.
    if (rva < optional_.SizeOfHeaders)
        return rva;
    const ImageSection *s = section_at(rva);
    // The zero-filled tail of a section has no file bytes. With rva 0x1000, raw_at 0x400 and
    // raw_size 0x200, offset 0x11FF comes from 0x5FF, and 0x1200 gives -1.
    if (!s || rva - s->rva >= s->raw_size)
        return -1;
    return (int64_t)s->raw_at + (rva - s->rva);
}

const ImageSection *ModuleImage::section_at(uint32_t rva) const
{
    // Comparing the distance from the start avoids a sum of rva and size that could wrap. Where
    // sections overlap, the first in the table wins.
    for (const ImageSection &s : sections_)
        if (rva >= s.rva && rva - s.rva < s.size)
            return &s;
    return nullptr;
}

bool ModuleImage::in_code(uint32_t address) const
{
    const ImageSection *s = holds(address, 1) ? section_at(offset_of(address)) : nullptr;
    return s && s->executable();
}

bool ModuleImage::in_data(uint32_t address, uint32_t bytes) const
{
    if (!holds(address, bytes))
        return false;
    // The range must end in the section it starts in. Headers and gaps between sections belong to
    // no section and so are not data.
    const ImageSection *s = section_at(offset_of(address));
    return s && !s->executable() && offset_of(address) + (uint64_t)bytes <= (uint64_t)s->rva + s->size;
}

const uint8_t *ModuleImage::bytes_at_rva(uint32_t rva, uint32_t bytes) const
{
    // The pointer leads into image_, so it lasts no longer than this ModuleImage.
    if ((uint64_t)rva + bytes > image_.size())
        return nullptr;
    return image_.data() + rva;
}

std::string ModuleImage::text_at(uint32_t address, size_t max_chars, bool *terminated) const
{
    std::string out;
    *terminated = false;
    // One step more than max_chars, to look for the zero after a text of full length: with
    // max_chars 4, "abcd" is returned as terminated, while "abcde" gives "abcd" with terminated
    // false.
    for (size_t k = 0; k <= max_chars; k++) {
        char c;
        // The text runs off the image: what was read so far is returned, with terminated still
        // false.
        if (!read(address + (uint32_t)k, c))
            return out;
        if (c == '\0') {
            *terminated = true;
            return out;
        }
        if (k < max_chars)
            out += c;
    }
    return out;
}

std::string ModuleImage::text_at_rva(uint32_t rva) const
{
    bool terminated;
    // A longer name comes back cut at 256 characters without notice. If the sum wraps, it lands
    // below base(), where read() refuses it and the text is empty.
    return text_at(base() + rva, 256, &terminated);
}

/* ---------------------------------------------------------------------
** A module already placed by the system loader
*/
ModuleImage::ModuleImage(HMODULE loaded)
{
    MEMORY_BASIC_INFORMATION info;
    if (!loaded || !VirtualQuery(loaded, &info, sizeof info)) {
        problem_ = "not a module placed in this process";
        return;
    }
    std::vector<uint8_t> headers(info.RegionSize < 4096 ? info.RegionSize : 4096);
    SIZE_T got = 0;
    if (!ReadProcessMemory(GetCurrentProcess(), loaded, headers.data(), headers.size(), &got) ||
        got != headers.size()) {
        problem_ = "its headers cannot be read in memory";
        return;
    }
    uint64_t table_at = 0;
    if (!read_headers(headers, table_at, false))
        return;
    base_ = (uint32_t)(uintptr_t)loaded;
    image_.assign(optional_.SizeOfImage, 0);
    for (uint32_t at = 0; at < image_.size(); at += 4096) {
        SIZE_T n = image_.size() - at < 4096 ? image_.size() - at : 4096;
        if (!ReadProcessMemory(GetCurrentProcess(), (const uint8_t *)loaded + at, image_.data() + at, n, &got))
            std::fill_n(image_.begin() + at, n, 0);
    }
    read_placed_sections(table_at);
}

/* The section table of a placed image, whose sections already lie at
** their RVAs. */
void ModuleImage::read_placed_sections(uint64_t table_at)
{
    for (unsigned k = 0; k < file_header_.NumberOfSections; k++) {
        IMAGE_SECTION_HEADER s{};
        if (table_at + (uint64_t)(k + 1) * sizeof s > image_.size()) {
            problem_ = "its section table lies outside its image";
            return;
        }
        std::memcpy(&s, image_.data() + table_at + (uint64_t)k * sizeof s, sizeof s);
        sections_.push_back(section_of(s));
    }
}
