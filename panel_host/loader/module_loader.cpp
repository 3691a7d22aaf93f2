/* module_loader.cpp: the module's reading, its trial load, LoadLibrary
** and the exported records. */
#include "loader/module_loader.h"
#include "base/fault_report.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "loader/module_records.h"
#include "loader/module_trial.h"

#include <cstdlib>
#include <map>
#include <set>

/* Why LoadLibrary failed, in a gauge maker's words for the errors a
** module file meets; the system's own text for any other. */
struct LoadErrorText {
    DWORD code;
    const char *says;
};
static const LoadErrorText load_error_texts[] = {
    /* code                    what it means for a module file */
    {ERROR_BAD_EXE_FORMAT,  "it is not a Windows library (a 32-bit DLL such as a .gau)"  },
    {ERROR_MOD_NOT_FOUND,   "it needs a DLL that is not on this system"                  },
    {ERROR_PROC_NOT_FOUND,  "it imports a function that its DLLs do not have"            },
    {ERROR_DLL_INIT_FAILED, "its library entry point refused to load"                    },
    {ERROR_ACCESS_DENIED,   "it cannot be opened (a folder, or no permission to read it)"},
};

static std::string windows_error_text(DWORD code)
{
    for (const LoadErrorText &row : load_error_texts)
        if (row.code == code)
            return std::string(row.says) + "; Windows error " + std::to_string(code);
    char text[256] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    std::string out(text, n);
    /* Inserts stay unfilled with IGNORE_INSERTS: "%1 is not ..." reads as "the file is not ...". */
    for (size_t at; (at = out.find("%1")) != std::string::npos;)
        out.replace(at, 2, "the file");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return "Windows error " + std::to_string(code) + (out.empty() ? "" : ": " + out);
}

static FaultFrame module_frame(const char *routine)
{
    FaultFrame frame;
    frame.what = routine;
    return frame;
}

void LoadedModule::fail(const std::string &what) const
{
    throw HostError(path_ + ": " + what);
}

/* The records of a module's file; "" when a host can load it, else what
** is wrong. */
static std::string refusal_of(const ModuleImage &image)
{
    return module_refusal(read_module_records(image, "", false));
}

/* The placed images of the modules open, by handle: a second
** LoadedModule of a file already loaded gets the same handle, and shares
** the image walked at its first load.  A module that was in the process
** before (loaded by other code) is not walked again: its records in
** memory may hold what the host wrote into them. */
struct PlacedModule {
    explicit PlacedModule(HMODULE module) : image(module) {}
    ModuleImage image;
    std::map<uint32_t, std::string> gauge_refusals; /* by header address: "" or why it is refused */
    std::set<uint32_t> roots;                       /* of the trees walked */
    bool walked = false;
};
static std::map<HMODULE, std::shared_ptr<const PlacedModule>> placed_images;

/* "DLL!NAME" of each import address-table slot of the modules open, for
** the fault report of a call through a null import. */
static std::map<uintptr_t, std::string> import_slots;

static const char *import_at(uintptr_t slot)
{
    auto found = import_slots.find(slot);
    return found == import_slots.end() ? nullptr : found->second.c_str();
}

static void keep_import_slots(const ModuleImage &image, bool keep)
{
    for (const ModuleImport &i : image.imports()) {
        if (keep)
            import_slots[image.base() + i.slot_rva] = i.dll + "!" + i.function;
        else
            import_slots.erase(image.base() + i.slot_rva);
    }
}

const ModuleImage *LoadedModule::placed_image(HMODULE module)
{
    auto found = placed_images.find(module);
    return found == placed_images.end() ? nullptr : &found->second->image;
}

std::shared_ptr<const PlacedModule> LoadedModule::placed_walk(HMODULE module, bool fresh) const
{
    std::shared_ptr<const PlacedModule> &kept = placed_images[module];
    if (!kept) {
        auto placed = std::make_shared<PlacedModule>(module);
        if (fresh) {
            ModuleRecords records = read_module_records(placed->image, "", false);
            if (std::string refusal = module_refusal(records); !refusal.empty()) {
                placed_images.erase(module);
                fail(refusal + " (once loaded)");
            }
            for (const RecordGauge &g : records.gauges) {
                placed->gauge_refusals[g.header_address] = gauge_refusal(records, g.name);
                if (!g.elements.empty())
                    placed->roots.insert(g.elements[0].address);
            }
            placed->walked = true;
        }
        set_fault_import_namer(import_at);
        keep_import_slots(placed->image, true);
        kept = placed;
    }
    return kept;
}

/* Drops this module's share of its placed image; the last share of a
** handle removes it. */
void LoadedModule::release_placed()
{
    placed_.reset();
    auto found = placed_images.find(handle_);
    if (found != placed_images.end() && found->second.use_count() == 1) {
        keep_import_slots(found->second->image, false);
        placed_images.erase(found);
    }
}

std::string LoadedModule::vet(const std::string &path)
{
    auto fail = [&](const std::string &what) { throw HostError(path + ": " + what); };
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        fail("no such file");
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full)
        fail("path is too long");
    /* Read and walked before the system loader sees the file; then loaded
    ** once in a child, where a loader that faults or hangs costs nothing. */
    if (std::string refusal = refusal_of(ModuleImage(path)); !refusal.empty())
        fail(refusal);
    try {
        module_trial_load(full);
    } catch (const HostError &e) {
        fail(e.what());
    }
    return full;
}

LoadedModule::LoadedModule(const std::string &path) : path_(path)
{
    std::string full = vet(path);
    /* The library's entry reports errors through message boxes otherwise. */
    UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DWORD error = 0;
    bool fresh = GetModuleHandleA(full.c_str()) == nullptr;
    {
        ModuleLoadWatch watch(path);
        FaultScope in_entry(module_frame("library entry point"));
        handle_ = LoadLibraryA(full.c_str());
        error = GetLastError();
    }
    SetErrorMode(old_mode);
    if (!handle_)
        fail("cannot be loaded as a library: " + windows_error_text(error));

    try {
        /* Walked again where the system placed it: relocated pointers are
        ** checked as they are, and the entry point has had its turn. */
        placed_ = placed_walk(handle_, fresh);
        check_imports_resolved(placed_->image);
        linkage_ = (Linkage *)(uintptr_t)placed_->image.export_address("Linkage");
        import_table_ = (ImportTable *)(uintptr_t)placed_->image.export_address("ImportTable");
        /* The list runs until its {0, 0} entry, past the two entries that
        ** the record type declares, so walk it by pointer; the walk above
        ** found it ended, with one entry of this id. */
        ImportEntry *entries = import_table_->entries;
        for (unsigned k = 0; k < RECORD_MAX_IMPORT_ENTRIES && !services_entry_; k++)
            if ((entries + k)->import_id == GAUGE_IMPORT_ID)
                services_entry_ = entries + k;
        if (!services_entry_)
            fail("not a gauge module: ImportTable has no entry with import_id " + host_hex(GAUGE_IMPORT_ID));
        check_header(gauge());
    } catch (...) {
        release_placed();
        FreeLibrary(handle_);
        throw;
    }
}

/* Windows refuses a module whose import its DLL does not export; Wine
** binds a stub that stops the program when called.  Refused as Windows
** would refuse it. */
void LoadedModule::check_imports_resolved(const ModuleImage &image) const
{
    for (const ModuleImport &i : image.imports()) {
        HMODULE dll = GetModuleHandleA(i.dll.c_str());
        bool ordinal = !i.function.empty() && i.function[0] == '#';
        LPCSTR name = ordinal ? MAKEINTRESOURCEA(std::atoi(i.function.c_str() + 1)) : i.function.c_str();
        if (!dll || !GetProcAddress(dll, name))
            fail("cannot be loaded as a library: it imports " + i.dll + "!" + i.function + ", which " + i.dll +
                 " does not have (Windows refuses to load it)");
    }
}

void LoadedModule::check_gauge(const GaugeHeader *header) const
{
    auto found = placed_->gauge_refusals.find((uint32_t)(uintptr_t)header);
    if (found != placed_->gauge_refusals.end() && !found->second.empty())
        fail(found->second);
    check_header(header);
}

void LoadedModule::check_tree(const ElementHeader *root, const GaugeHeader *gauge) const
{
    /* The trees of the gauge headers were walked at load. */
    if (!placed_->walked || placed_->roots.count((uint32_t)(uintptr_t)root))
        return;
    ModuleImage now(handle_);
    RecordGauge walked;
    walked.header_address = (uint32_t)(uintptr_t)gauge;
    std::vector<RecordNote> notes;
    RecordNotes out(notes, "");
    read_element_tree(now, (uint32_t)(uintptr_t)root, walked, out);
    for (const RecordNote &n : notes)
        if (n.unsafe)
            throw HostError("the tree is not one the host can walk: " + n.where + ": " + n.detail);
}

void LoadedModule::check_header(const GaugeHeader *header) const
{
    if (header->version != GAUGE_VERSION)
        fail("gauge header version is " + std::to_string(header->version) + ", not " + std::to_string(GAUGE_VERSION));
    if (!header->element_list || !header->element_list[0])
        fail("gauge header has no root element");
}

/* The list runs until its null entry, past the two entries the record
** type declares, so it is walked by pointer, as the import table is. */
std::vector<GaugeHeader *> LoadedModule::gauges() const
{
    std::vector<GaugeHeader *> list;
    GaugeHeader *const *entries = linkage_->gauge_headers;
    for (unsigned k = 0; k < RECORD_MAX_GAUGES && *(entries + k); k++)
        list.push_back(*(entries + k));
    return list;
}

GaugeHeader *LoadedModule::gauge_named(const std::string &name) const
{
    for (GaugeHeader *header : gauges()) {
        if (header->name && name == header->name) {
            check_gauge(header);
            return header;
        }
    }
    return nullptr;
}

LoadedModule::~LoadedModule()
{
    if (connected_ && linkage_->module_deinit) {
        FaultScope in_deinit(module_frame("module_deinit routine"));
        linkage_->module_deinit();
    }
    release_placed();
    FaultScope in_detach(module_frame("library entry point"));
    FreeLibrary(handle_);
}

void LoadedModule::connect(PanelServices *services)
{
    services_entry_->services = services;
    connected_ = true;
    if (linkage_->module_init) {
        FaultScope in_init(module_frame("module_init routine"));
        linkage_->module_init();
    }
}
