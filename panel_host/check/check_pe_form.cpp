/* check_pe_form.cpp: what the loaders of Windows 95 and 98 need of a
** module's file: no thread-local storage, base relocations, a version
** mark they accept, and no section both writable and executable; and the
** scan of the code for instructions a Pentium II lacks. */
#include "check/check_pe_x86.h"
#include "check/check_shape.h"

#include "base/host_text.h"

#include <algorithm>
#include <map>
#include <tuple>

/* Sites of one instruction form that a finding lists before "and n more". */
#define CHECK_LISTED_SITES 6u

void check_pe_form(const ModuleImage &image, CheckFindings &findings)
{
    ShapeFindings out(findings, "");
    IMAGE_DATA_DIRECTORY tls = image.directory(IMAGE_DIRECTORY_ENTRY_TLS);
    if (tls.VirtualAddress || tls.Size)
        out.add(CheckSeverity::Error, "tls", "TLS directory", tls.VirtualAddress,
                "the module has a thread-local storage directory (" + std::to_string(tls.Size) + " bytes)",
                "Windows 98 gives no thread-local storage to a module loaded by LoadLibrary: its TLS variables "
                "and callbacks would use memory that is not there");
    if ((image.file_header().Characteristics & IMAGE_FILE_RELOCS_STRIPPED) || image.relocation_count() == 0)
        out.add(CheckSeverity::Error, "no-relocations", "base relocations", 0, "the module has no base relocations",
                "its records hold absolute addresses; when its preferred base "
                "is taken the loader cannot move it, and the simulator fails to load the gauge");
    const IMAGE_OPTIONAL_HEADER32 &oh = image.optional_header();
    if (oh.MajorOperatingSystemVersion > 4 || oh.MajorSubsystemVersion > 4)
        out.add(CheckSeverity::Warning, "os-version", "PE optional header", 0,
                "marked for Windows " + std::to_string(oh.MajorSubsystemVersion) + "." +
                    std::to_string(oh.MinorSubsystemVersion) + " (operating system " +
                    std::to_string(oh.MajorOperatingSystemVersion) + "." +
                    std::to_string(oh.MinorOperatingSystemVersion) + ")",
                "the loaders of Windows 95 and 98 refuse a module marked for a later Windows than 4.0");
    for (const ImageSection &s : image.sections())
        if (s.writable() && s.executable())
            out.add(CheckSeverity::Warning, "section", "section " + s.name, s.rva,
                    "section " + s.name + " is both writable and executable",
                    "code that can be written over is what data-execution prevention refuses on later Windows");
}

/* "F2 0F 10", "0F 38 00", "VEX 0F 58" for an instruction's form. */
static std::string encoding_text(const X86Instruction &in)
{
    static const char *const maps[] = {"", "0F ", "0F 38 ", "0F 3A "};
    std::string text;
    if (in.isa == X86Isa::Avx || in.isa == X86Isa::Avx512)
        text = in.isa == X86Isa::Avx ? "VEX " : "EVEX ";
    else if (in.mandatory_prefix)
        text = host_hex(in.mandatory_prefix).substr(2) + " ";
    text += in.map < 4 ? maps[in.map] : "map " + std::to_string(in.map) + " ";
    std::string op = host_hex(in.opcode).substr(2);
    return text + (op.size() < 2 ? "0" + op : op);
}

void check_instructions(const ModuleImage &image, CheckFindings &findings)
{
    struct Sites {
        X86Instruction first;
        std::vector<uint32_t> offsets;
    };
    /* Keyed by extension, then encoding, so that the findings come in order. */
    std::map<std::tuple<int, std::string>, Sites> found;
    /* No instruction starts with a relocated word: one where the sweep
    ** would start an instruction is data in the code (a jump table), and
    ** is stepped over. */
    std::vector<uint32_t> relocated = image.relocated_words();
    for (const ImageSection &s : image.sections()) {
        const uint8_t *code = s.executable() ? image.bytes_at_rva(s.rva, s.size) : nullptr;
        for (uint32_t at = 0; code && at < s.size;) {
            if (std::binary_search(relocated.begin(), relocated.end(), s.rva + at)) {
                at += 4;
                continue;
            }
            X86Instruction in = x86_decode(code + at, s.size - at);
            if (in.length == 0) {
                at++;
                continue;
            }
            if (in.isa != X86Isa::Base) {
                Sites &sites = found[{(int)in.isa, encoding_text(in)}];
                if (sites.offsets.empty())
                    sites.first = in;
                sites.offsets.push_back(s.rva + at);
            }
            at += in.length;
        }
    }
    ShapeFindings out(findings, "");
    for (const auto &[key, sites] : found) {
        std::string list;
        for (size_t k = 0; k < sites.offsets.size() && k < CHECK_LISTED_SITES; k++)
            list += (k ? ", " : "") + check_offset_text(sites.offsets[k]);
        if (sites.offsets.size() > CHECK_LISTED_SITES)
            list += " and " + std::to_string(sites.offsets.size() - CHECK_LISTED_SITES) + " more";
        std::string isa = x86_isa_name(sites.first.isa);
        out.add(CheckSeverity::Error, "instruction", "code", sites.offsets[0],
                isa + " " + sites.first.name + " (" + std::get<1>(key) + ") at " + list + " (" +
                    std::to_string(sites.offsets.size()) + " in all)",
                "a Pentium II lacks this instruction and stops the simulator with an illegal-instruction fault "
                "when it runs");
    }
}
