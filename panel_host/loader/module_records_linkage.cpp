/* module_records_linkage.cpp: the module's exports and its two records,
** Linkage (module id, module routines, reserved words, the null-ended
** list of gauge headers) and ImportTable (entries ended by two zero
** words, one of id 0x0F whose services word is null in the file). */
#include "loader/module_records.h"

#include "base/host_text.h"
#include "gauge_records.h"

// Every finding of the record readers is built here. It goes to the end of the caller's note list,
// stamped with the gauge name this RecordNotes was made with; read_linkage uses an empty name for
// findings on the module as a whole.
void RecordNotes::add(NoteSeverity severity, const char *code, std::string where, uint32_t module_offset,
                      std::string detail, std::string why, int element_index)
{
    // The count belongs to this RecordNotes object, while notes_ may already hold findings added
    // through others. A caller can therefore ask about its own errors without searching the shared
    // list.
    if (severity == NoteSeverity::Error)
        errors_++;
    RecordNote n;
    n.severity = severity;
    n.code = code;
    n.gauge = gauge_;
    n.where = std::move(where);
    n.module_offset = module_offset;
    n.element_index = element_index;
    n.detail = std::move(detail);
    n.why = std::move(why);
    // An error starts out unsafe and a warning does not; tolerate_last can take the mark off
    // again.
    n.unsafe = severity == NoteSeverity::Error;
    notes_.push_back(std::move(n));
}

// Has to be called straight after the add it is meant for, since it changes whichever note is
// last. The note stays an error and errors_ keeps its count; only the unsafe mark goes.
void RecordNotes::tolerate_last()
{
    if (!notes_.empty())
        notes_.back().unsafe = false;
}

// Other exports only warn and leave followable alone. A missing ImportTable is reported by
// check_import_table, not here.
static void check_exports(const ModuleImage &image, RecordNotes &out)
{
    for (const ImageExport &e : image.exports()) {
        if (e.name == "Linkage" || e.name == "ImportTable")
            continue;
        out.add(NoteSeverity::Warning, "exports", "export " + e.name, e.rva, "the module exports " + e.name,
                "a gauge module exports only its Linkage and ImportTable records; anything else is unused by the "
                "simulator and widens what can go wrong");
    }
}

/* Module routine word k of Linkage, named name: null or in the module's
** code. */
static void check_module_routine(const ModuleImage &image, uint32_t linkage, const uint32_t *words, unsigned k,
                                 const char *name, RecordNotes &out)
{
    // Null is allowed here, unlike in the gauge's seven routines: a module may have no init or
    // deinit routine.
    if (words[k] == 0 || image.in_code(words[k]))
        return;
    out.add(NoteSeverity::Error, "linkage", std::string("Linkage ") + name, image.offset_of(linkage) + 4u * k,
            std::string(name) + " is " + host_hex(words[k]) + ", not an address in the module's code",
            "the simulator calls it when it loads or unloads the module and would jump into data or nowhere");
}

/* The gauge_headers list of Linkage. */
static std::vector<RecordGauge> read_gauge_list(const ModuleImage &image, uint32_t linkage, RecordNotes &out,
                                                bool &followable)
{
    // On a broken list the loop stops but keeps the gauges found before the break, so they can
    // still be reported on.
    std::vector<RecordGauge> gauges;
    for (uint32_t k = 0;; k++) {
        uint32_t at = linkage + RECORD_BYTE(Linkage, gauge_headers) + 4 * k, header = 0;
        // The limit is tested before the read, which bounds the loop whatever the file holds. The
        // null has to come within the first RECORD_MAX_GAUGES entries. If the very first entry
        // cannot be read, the text says \"within 0 entries\".
        if (k == RECORD_MAX_GAUGES || !image.read(at, header)) {
            out.add(NoteSeverity::Error, "linkage", "Linkage gauge_headers",
                    image.offset_of(linkage) + RECORD_BYTE(Linkage, gauge_headers),
                    "the list of gauge headers has no null end within " + std::to_string(k) + " entries",
                    "the simulator reads gauge headers until a null pointer and would run off the list");
            followable = false;
            break;
        }
        if (header == 0)
            break;
        // The whole header has to lie in data, not just its first word, because the name is read
        // from inside it next.
        if (!image.in_data(header, sizeof(GaugeHeader))) {
            out.add(NoteSeverity::Error, "linkage", "Linkage gauge_headers[" + std::to_string(k) + "]",
                    image.offset_of(at),
                    "entry " + std::to_string(k) + " is " + host_hex(header) +
                        ", not a gauge header in the module's data (or the list lacks its null end)",
                    "the simulator takes every entry up to a null as a gauge header and would read garbage");
            followable = false;
            break;
        }
        RecordGauge g;
        g.header_address = header;
        uint32_t name = 0;
        bool terminated = false;
        if (image.read(header + RECORD_BYTE(GaugeHeader, name), name))
            g.name = image.text_at(name, RECORD_MAX_NAME_LENGTH, &terminated);
        // A gauge whose name cannot be read is called by its place, so entry 2 becomes \"gauge 3\"
        // and its findings still have a name to stand under. An empty name that does end is kept
        // as it is, and read_gauge reports it.
        if (!terminated)
            g.name = "gauge " + std::to_string(k + 1);
        gauges.push_back(g);
    }
    // followable is tested too, so that a list already reported as broken, or a Linkage already
    // refused, does not get a second error for having no gauges.
    if (gauges.empty() && followable) {
        out.add(NoteSeverity::Error, "linkage", "Linkage gauge_headers",
                image.offset_of(linkage) + RECORD_BYTE(Linkage, gauge_headers), "the list of gauge headers is empty",
                "the simulator finds no gauge in the module");
        followable = false;
    }
    return gauges;
}

static void check_linkage_record(const ModuleImage &image, uint32_t linkage, RecordNotes &out, bool &followable)
{
    // The record is copied as plain words up to the size of the Linkage structure; the rest of the
    // gauge list is read entry by entry in read_gauge_list.
    uint32_t words[GAUGE_WORDS(Linkage)];
    if (!image.in_data(linkage, sizeof words) || !image.read(linkage, words)) {
        out.add(NoteSeverity::Error, "linkage", "Linkage", image.offset_of(linkage),
                "Linkage does not lie in the module's data", "the simulator reads the record in place");
        followable = false;
        return;
    }
    // A wrong id makes the module not followable, but the checks below still run, so all faults of
    // the record come out in one pass.
    if (words[RECORD_WORD(Linkage, module_id)] != GAUGE_MODULE_ID) {
        out.add(NoteSeverity::Error, "linkage", "Linkage module_id", image.offset_of(linkage),
                "module_id is " + host_hex(words[RECORD_WORD(Linkage, module_id)]) + ", not " +
                    host_hex(GAUGE_MODULE_ID),
                "the simulator takes this word as the mark of a gauge module of this form");
        followable = false;
    }
    check_module_routine(image, linkage, words, RECORD_WORD(Linkage, module_init), "module_init", out);
    check_module_routine(image, linkage, words, RECORD_WORD(Linkage, module_deinit), "module_deinit", out);
    // Covers the words from reserved_a up to, but not including, the first gauge header pointer.
    for (unsigned k = RECORD_WORD(Linkage, reserved_a); k < RECORD_WORD(Linkage, gauge_headers); k++)
        if (words[k] != 0)
            out.add(NoteSeverity::Warning, "reserved-word", "Linkage word " + std::to_string(k + 1),
                    image.offset_of(linkage) + 4u * k, "reserved word is " + host_hex(words[k]) + ", not 0",
                    "reserved words belong to the simulator, which may read or write them");
}

// Sets followable to false where the table cannot be used and never back to true, so the result of
// an earlier check is kept.
static void check_import_table(const ModuleImage &image, RecordNotes &out, bool &followable)
{
    uint32_t table = image.export_address("ImportTable");
    if (!table) {
        out.add(NoteSeverity::Error, "import-table", "ImportTable", 0, "the module exports no ImportTable",
                "the simulator hands the module its services through this record");
        followable = false;
        return;
    }
    const ImageSection *section = image.section_at(image.offset_of(table));
    // The order matters: section is used only after in_data has accepted the table's first 8
    // bytes.
    if (!image.in_data(table, 8) || !section->writable()) {
        out.add(NoteSeverity::Error, "import-table", "ImportTable", image.offset_of(table),
                "ImportTable does not lie in writable data of the module",
                "the simulator writes the services pointer into it and would fault");
        followable = false;
        return;
    }
    int services_entries = 0;
    for (uint32_t k = 0;; k++) {
        uint32_t entry[GAUGE_WORDS(ImportEntry)];
        uint32_t at = table + (uint32_t)sizeof entry * k;
        // Each entry is checked before it is read, and the count limit ends the walk even when the
        // data goes on without two zero words.
        if (k == RECORD_MAX_IMPORT_ENTRIES || !image.in_data(at, sizeof entry) || !image.read(at, entry)) {
            out.add(NoteSeverity::Error, "import-table", "ImportTable", image.offset_of(table),
                    "no entry of two zero words ends the table within " + std::to_string(k) + " entries",
                    "the simulator walks the entries until two zero words and would run past the record");
            followable = false;
            return;
        }
        uint32_t id = entry[RECORD_WORD(ImportEntry, import_id)], services = entry[RECORD_WORD(ImportEntry, services)];
        // Both words have to be zero. An entry with id 0 and a services word that is not null does
        // not end the table; it is passed over as another id.
        if (id == 0 && services == 0)
            break;
        if (id != GAUGE_IMPORT_ID)
            continue;
        services_entries++;
        if (services != 0)
            out.add(NoteSeverity::Warning, "import-table", "ImportTable entry " + std::to_string(k + 1),
                    image.offset_of(at) + RECORD_BYTE(ImportEntry, services),
                    "the services word is " + host_hex(services) + " in the file, not null",
                    "the simulator fills it before any routine runs; a value there is a pointer nobody gave");
    }
    // No entry and several entries are both errors, but only the first clears followable: with two
    // entries it keeps the value it had.
    if (services_entries != 1) {
        out.add(NoteSeverity::Error, "import-table", "ImportTable", image.offset_of(table),
                std::to_string(services_entries) + " entries have import_id " + host_hex(GAUGE_IMPORT_ID) + ", not one",
                "the simulator gives its services through the one entry of that id; without it every service "
                "call of the gauge goes through a null pointer");
        followable = followable && services_entries > 0;
    }
}

// The start of the reading: it fills followable for the module and returns one RecordGauge per
// usable list entry, with its header address and name set for read_gauge.
std::vector<RecordGauge> read_linkage(const ModuleImage &image, std::vector<RecordNote> &notes, bool &followable)
{
    RecordNotes out(notes, "");
    followable = true;
    check_exports(image, out);
    check_import_table(image, out, followable);
    uint32_t linkage = image.export_address("Linkage");
    check_linkage_record(image, linkage, out, followable);
    // A module that is not followable still has its gauge list read as long as the start of
    // Linkage lies in data, so a bad ImportTable does not hide findings about the gauges.
    if (!followable && !image.in_data(linkage, 32))
        return {};
    std::vector<RecordGauge> gauges = read_gauge_list(image, linkage, out, followable);
    // Each pair is compared once, and the note goes to the later gauge. Three gauges of one name
    // give three notes: one at the second and two at the third.
    for (size_t a = 0; a < gauges.size(); a++)
        for (size_t b = 0; b < a; b++)
            if (gauges[a].name == gauges[b].name)
                out.add(NoteSeverity::Warning, "gauge-name", "gauge header " + std::to_string(a + 1),
                        image.offset_of(gauges[a].header_address), "two gauges are named \"" + gauges[a].name + "\"",
                        "a panel places a gauge by its name, so only one of them can be placed");
    return gauges;
}
