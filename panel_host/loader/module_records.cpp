/* module_records.cpp: the walk of a whole module in its order (what the
** file is, its exports, Linkage and ImportTable, each gauge), and the
** refusal made of its first unsafe note. */
#include "loader/module_records.h"

#include "base/host_text.h"

/* The directories the system loader follows when it loads the module,
** and their names for a note. */
struct LoaderDirectory {
    // This is passed to ModuleImage::directory() to pick the entry; the IMAGE_DIRECTORY_ENTRY_
    // constants fill it, so rows may stand in any order.
    unsigned index;
    const char *name;
};
// Notes come out in row order, and a refusal quotes the first unsafe one, so the order here
// decides which of several bad directories is named.
static const LoaderDirectory loader_directories[] = {
    /* index                              name */
    {IMAGE_DIRECTORY_ENTRY_EXPORT,       "export"        },
    {IMAGE_DIRECTORY_ENTRY_IMPORT,       "import"        },
    {IMAGE_DIRECTORY_ENTRY_RESOURCE,     "resource"      },
    {IMAGE_DIRECTORY_ENTRY_BASERELOC,    "relocation"    },
    {IMAGE_DIRECTORY_ENTRY_TLS,          "TLS"           },
    {IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG,  "load config"   },
    {IMAGE_DIRECTORY_ENTRY_IAT,          "import address"},
    {IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, "delay import"  },
};

/* Each directory within the image, each section within the image's size,
** and a TLS directory whose addresses lie in the module: the system
** loader follows them all before any check of ours could. */
static void read_loader_tables(const ModuleImage &image, std::vector<RecordNote> &notes)
{
    // The empty gauge name files these notes under the module as a whole, so one unsafe note here
    // refuses the module whatever its gauges are like.
    RecordNotes out(notes, "");
    const char *why = "the system loader follows it while it loads the module and would read outside it";
    for (const LoaderDirectory &d : loader_directories) {
        IMAGE_DATA_DIRECTORY dir = image.directory(d.index);
        // A zero VirtualAddress means the directory is absent. The sum is made in 64 bits because
        // in 32 bits an RVA of 0xFFFFF000 with size 0x2000 would wrap to 0x1000 and pass. Ending
        // exactly at the image's size is allowed.
        if (dir.VirtualAddress && (uint64_t)dir.VirtualAddress + dir.Size > image.size())
            out.add(NoteSeverity::Error, "directory", std::string(d.name) + " directory", 0,
                    "RVA " + host_hex(dir.VirtualAddress) + ", " + std::to_string(dir.Size) +
                        " bytes, lies outside the " + std::to_string(image.size()) + "-byte image",
                    why);
    }
    for (const ImageSection &s : image.sections())
        if ((uint64_t)s.rva + s.size > image.size())
            out.add(NoteSeverity::Error, "section", "section " + s.name, 0,
                    "RVA " + host_hex(s.rva) + ", " + std::to_string(s.size) + " bytes, lies outside the " +
                        std::to_string(image.size()) + "-byte image",
                    why);
    IMAGE_DATA_DIRECTORY tls = image.directory(IMAGE_DIRECTORY_ENTRY_TLS);
    IMAGE_TLS_DIRECTORY32 t{};
    // The directory entry holds an RVA while read() takes an address, hence the added base. The
    // fields inside the TLS directory are addresses already and are used below as they stand.
    if (!tls.VirtualAddress || !image.read(image.base() + tls.VirtualAddress, t))
        return;
    const std::pair<const char *, uint32_t> addresses[] = {
        {"StartAddressOfRawData", t.StartAddressOfRawData},
        {"EndAddressOfRawData",   t.EndAddressOfRawData  },
        {"AddressOfIndex",        t.AddressOfIndex       },
        {"AddressOfCallBacks",    t.AddressOfCallBacks   },
    };
    for (const auto &[name, address] : addresses)
        if (address && !image.holds(address, 4))
            out.add(NoteSeverity::Error, "directory", std::string("TLS directory ") + name, tls.VirtualAddress,
                    host_hex(address) + " is not an address in the module", why);
    // A callback list that starts outside the module was noted by the loop above, so it is not
    // entered here.
    for (uint32_t k = 0; t.AddressOfCallBacks && image.holds(t.AddressOfCallBacks, 4); k++) {
        uint32_t callback = 0;
        // The limit is tested before the read, so slots 0 to 63 are read at most: 63 callbacks and
        // their null end pass, while a list with no null by slot 63 is refused.
        if (k == RECORD_MAX_GAUGES || !image.read(t.AddressOfCallBacks + 4 * k, callback)) {
            out.add(NoteSeverity::Error, "directory", "TLS callbacks", tls.VirtualAddress,
                    "the list of TLS callbacks has no null end in the module", why);
            break;
        }
        if (callback == 0)
            break;
        // The walk stops at the first bad callback, so a garbage list yields one note rather than
        // dozens.
        if (!image.in_code(callback)) {
            out.add(NoteSeverity::Error, "directory", "TLS callback " + std::to_string(k + 1), tls.VirtualAddress,
                    host_hex(callback) + " is not an address in the module's code",
                    "the system loader calls it when it loads the module");
            break;
        }
    }
}

static std::string exports_text(const ModuleImage &image)
{
    std::string names;
    for (const ImageExport &e : image.exports())
        names += (names.empty() ? "" : ", ") + (e.name.empty() ? "\"\"" : e.name);
    return names.empty() ? "it exports nothing" : "its exports: " + names;
}

// The steps go from the file to the module's tables to each gauge, and notes keep that order,
// which the refusals rely on when they take the first unsafe one.
ModuleRecords read_module_records(const ModuleImage &image, const std::string &gauge_name, bool with_bitmaps)
{
    ModuleRecords records;
    // Returning here leaves notes and gauges empty; module_refusal() therefore looks at
    // not_a_module before anything else.
    if (!image.problem().empty()) {
        records.not_a_module = image.problem();
        return records;
    }
    // A name that is listed but gives no address is told apart from a missing one, so the refusal
    // can say which it is.
    if (!image.export_address("Linkage")) {
        bool named = false;
        for (const ImageExport &e : image.exports())
            named = named || e.name == "Linkage";
        records.not_a_module = named ? "a DLL whose Linkage export leads to no address in the module"
                                     : "it exports no Linkage (" + exports_text(image) + ")";
        return records;
    }
    read_loader_tables(image, records.notes);
    bool followable = true;
    std::vector<RecordGauge> gauges = read_linkage(image, records.notes, followable);
    // Names are gathered before the loop below, which skips gauges not asked for and moves the
    // others out of this vector.
    for (const RecordGauge &g : gauges)
        records.all_names.push_back(g.name);
    for (RecordGauge &g : gauges) {
        if (!gauge_name.empty() && g.name != gauge_name)
            continue;
        read_gauge(image, g, records.notes);
        if (with_bitmaps) {
            RecordNotes out(records.notes, g.name);
            read_element_bitmaps(image, g, out);
        }
        // Combined after read_gauge(), which works on g itself: a gauge counts as followable only
        // if both its own records and the Linkage are.
        g.followable = g.followable && followable;
        records.gauges.push_back(std::move(g));
    }
    records.unknown_gauge = !gauge_name.empty() && records.gauges.empty();
    return records;
}

/* The refusal made of note n. */
static std::string refusal_text(const RecordNote &n)
{
    std::string gauge = n.gauge.empty() ? "" : "gauge " + n.gauge + ": ";
    return "not a gauge module: " + gauge + n.where + ": " + n.detail;
}

// An empty gauge_name selects the notes on the module as a whole. Warnings and tolerated errors
// are not marked unsafe and so never refuse.
std::string gauge_refusal(const ModuleRecords &records, const std::string &gauge_name)
{
    for (const RecordNote &n : records.notes)
        if (n.unsafe && n.gauge == gauge_name)
            return refusal_text(n);
    return "";
}

std::string module_refusal(const ModuleRecords &records)
{
    if (!records.not_a_module.empty())
        return "not a gauge module: " + records.not_a_module;
    if (std::string whole = gauge_refusal(records, ""); !whole.empty())
        return whole;
    // One gauge without an unsafe note is enough to accept the module: if the first is bad and the
    // second good, the result is "", and the first must still be refused through gauge_refusal()
    // before use. If both are bad, the first one's words are returned. With no gauges walked the
    // result is also "", so a caller that asked for one by name has to look at unknown_gauge.
    std::string first;
    for (const RecordGauge &g : records.gauges) {
        std::string refusal = gauge_refusal(records, g.name);
        if (refusal.empty())
            return "";
        if (first.empty())
            first = refusal;
    }
    return first;
}
