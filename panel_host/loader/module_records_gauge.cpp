/* module_records_gauge.cpp: one gauge header (version, name, element list,
** the seven routines, size_mm, reserved words), then its tree and the
** tree's bitmaps. */
#include "loader/module_records.h"

#include "base/host_text.h"
#include "gauge_records.h"

/* A default width beyond this is taken as a mistake (a metre). */
#define RECORD_SIZE_MM_WARNED 1000u

// These are word positions in GaugeHeader, not byte offsets. They index the flat words array that
// read_gauge fills in one read, and 4 times a position is the byte distance from the header that a
// finding reports. Byte offsets come from RECORD_BYTE instead.
#define FIRST_ROUTINE RECORD_WORD(GaugeHeader, query_routine)
#define NAME_WORD     RECORD_WORD(GaugeHeader, name)
#define LIST_WORD     RECORD_WORD(GaugeHeader, element_list)
#define SIZE_WORD     RECORD_WORD(GaugeHeader, size_mm)
#define HEADER_WORDS  GAUGE_WORDS(GaugeHeader)

/* Keep in the order of GaugeHeader's routine words. */
static const char *const routine_names[] = {"query", "install", "initialize", "update", "generate", "draw", "kill"};
// The count follows the name table, and the assert below ties both ends to GaugeHeader: with seven
// names, FIRST_ROUTINE + 6 has to be kill_routine. It catches a missing or extra name but not two
// names swapped, so the order has to be kept by hand.
#define ROUTINES (sizeof routine_names / sizeof routine_names[0])
static_assert(FIRST_ROUTINE + ROUTINES - 1 == RECORD_WORD(GaugeHeader, kill_routine), "one name per routine word");

// Takes the words already read by read_gauge and goes on past a bad routine, so one pass reports
// every bad pointer in the header.
static void check_routines(const ModuleImage &image, const uint32_t *words, uint32_t header, RecordNotes &out)
{
    for (unsigned k = 0; k < ROUTINES; k++) {
        uint32_t routine = words[FIRST_ROUTINE + k];
        if (image.in_code(routine))
            continue;
        out.add(NoteSeverity::Error, "routine", std::string(routine_names[k]) + " routine",
                image.offset_of(header) + 4u * (FIRST_ROUTINE + k),
                std::string(routine_names[k]) + "_routine is " + host_hex(routine) +
                    (routine ? ", not an address in the module's code" : " (null)"),
                "the simulator calls each of the seven routines without testing the pointer");
        /* The host calls a null one too, and its fault report names it. */
        if (routine == 0)
            out.tolerate_last();
    }
}

// Findings here do not stop read_gauge. A wrong version is an error and so ends with the gauge not
// followable; the width and the reserved words only warn.
static void check_words(const ModuleImage &image, const uint32_t *words, uint32_t header, RecordNotes &out)
{
    if (words[0] != GAUGE_VERSION)
        out.add(NoteSeverity::Error, "version", "gauge header", image.offset_of(header),
                "version is " + std::to_string(words[0]) + ", not " + std::to_string(GAUGE_VERSION),
                "the simulator reads the header's fields by this version's layout");
    uint32_t size_mm = words[SIZE_WORD];
    // Widths of 1 to 1000 pass; 0 and 1001 are both noted.
    if (size_mm == 0 || size_mm > RECORD_SIZE_MM_WARNED)
        out.add(NoteSeverity::Warning, "size-mm", "gauge header size_mm",
                image.offset_of(header) + RECORD_BYTE(GaugeHeader, size_mm),
                "size_mm is " + std::to_string(size_mm) + " mm",
                "a panel line without a width shows the gauge this wide; 0 or more than a metre is no width");
    // size_mm is left out because it has its own test above. The text counts words from one while
    // the offset counts from zero: k = 12 is reported as word 13, 48 bytes into the header.
    for (unsigned k = RECORD_WORD(GaugeHeader, reserved_a); k < HEADER_WORDS; k++)
        if (k != SIZE_WORD && words[k] != 0)
            out.add(NoteSeverity::Warning, "reserved-word", "gauge header word " + std::to_string(k + 1),
                    image.offset_of(header) + 4u * k, "reserved word is " + host_hex(words[k]) + ", not 0",
                    "reserved words belong to the simulator, which may read or write them");
}

/* The root from the element list; 0 when there is none to follow. */
static uint32_t root_of(const ModuleImage &image, const uint32_t *words, uint32_t header, RecordNotes &out)
{
    // Both entries start at 0, so a failed read looks the same as an empty entry.
    uint32_t list = words[LIST_WORD], list_words[2] = {0, 0};
    // The tests run in this order so that the list pointer is known to lie in data before it is
    // read, and the entry is read before it is compared with null.
    if (!image.in_data(list, 4) || !image.read(list, list_words[0]) || list_words[0] == 0) {
        out.add(NoteSeverity::Error, "element-list", "gauge header element_list",
                image.offset_of(header) + RECORD_BYTE(GaugeHeader, element_list),
                "element_list " + host_hex(list) + " leads to no root element in the module's data",
                "every element service is given the list's first entry, the root");
        // Each return of 0 has added an error first, so the caller need not report it again.
        return 0;
    }
    // A second entry that cannot be read is passed over without a finding. One that is not null
    // only warns, and the first is still used as the root.
    if (image.read(list + 4, list_words[1]) && list_words[1] != 0)
        out.add(NoteSeverity::Warning, "element-list", "gauge header element_list", image.offset_of(list) + 4,
                "the list holds more than the root (its second entry is " + host_hex(list_words[1]) + ")",
                "the simulator hands only the root to its services; further entries are never drawn");
    return list_words[0];
}

// Expects header_address and name as read_gauge_list set them. Clears gauge.followable on failure
// but does not set it to true.
void read_gauge(const ModuleImage &image, RecordGauge &gauge, std::vector<RecordNote> &notes)
{
    // These notes carry the gauge's name, and the error count tested at the end covers this
    // gauge's records alone.
    RecordNotes out(notes, gauge.name);
    uint32_t header = gauge.header_address, words[HEADER_WORDS];
    if (!image.read(header, words)) {
        gauge.followable = false;
        return;
    }
    // The flag tells an empty name from one without an end, since the text alone could not.
    bool terminated = false;
    std::string name = image.text_at(words[NAME_WORD], RECORD_MAX_NAME_LENGTH, &terminated);
    if (!terminated || name.empty())
        out.add(NoteSeverity::Error, "gauge-name", "gauge header name",
                image.offset_of(header) + RECORD_BYTE(GaugeHeader, name),
                "the name at " + host_hex(words[NAME_WORD]) + " is " +
                    (terminated ? "empty"
                                : "not a NUL-terminated text of at most " + std::to_string(RECORD_MAX_NAME_LENGTH) +
                                      " characters in the module"),
                "a panel places a gauge by its name");
    check_words(image, words, header, out);
    check_routines(image, words, header, out);
    uint32_t root = root_of(image, words, header, out);
    if (root)
        read_element_tree(image, root, gauge, out);
    /* A fault in the records keeps the run-time checks off the gauge; a
    ** bad bitmap does not, the host's install reports it. */
    if (!root || out.errors() > 0)
        gauge.followable = false;
}
