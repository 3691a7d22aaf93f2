/* module_records.h: the walk of a module's records (Linkage, ImportTable,
** the gauge headers, each gauge's element tree and the bitmaps its
** elements need) over its ModuleImage, before any of its code runs.
**
** Every pointer is followed through ModuleImage, so a record pointing
** outside the module, into a loop or at garbage ends the walk there with
** a note; every list and count is bounded by the limits below, written
** here once.  Each rule that is broken is one RecordNote; an error that
** leaves the records unsafe for a host to follow (a host walking them
** would read outside the module or never end) is marked unsafe, and
** module_refusal() turns the first of them into the words every command
** refuses the module with:
**
**     ModuleImage image(path);
**     ModuleRecords records = read_module_records(image, "", false);
**     std::string refusal = module_refusal(records);  // "" when safe
**     ... gauge_refusal(records, name) before a gauge is used
**
** The checker (check/check_shape.h) reports every note; `list` prints the
** gauges and trees from the same walk.
*/
#ifndef PANEL_HOST_MODULE_RECORDS_H
#define PANEL_HOST_MODULE_RECORDS_H

#include "gauge_records.h"
#include "loader/module_image.h"
#include "render/render_scene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/* The limits of every walk of a module's records, the host's own and the
** checker's alike. */
/* Word and byte offsets of a record's fields, from the structs. */
#define RECORD_WORD(type, field) ((unsigned)GAUGE_WORD_AT(type, field))
#define RECORD_BYTE(type, field) (4u * RECORD_WORD(type, field))

#define RECORD_MAX_GAUGES         64u  /* gauge headers in Linkage */
#define RECORD_MAX_IMPORT_ENTRIES 64u  /* ImportTable entries */
#define RECORD_MAX_TREE_DEPTH     64   /* an element's depth below the root */
#define RECORD_MAX_TREE_ELEMENTS  1024 /* elements in one tree */
#define RECORD_MAX_FAILURES       64u  /* failure pairs of one element */
#define RECORD_MAX_TEXT_LENGTH    4096 /* a string element's max_length */
#define RECORD_MAX_NAME_LENGTH    63   /* a gauge's name */
#define RECORD_MAX_BITMAPS        64   /* bitmaps one element needs */

enum class NoteSeverity {
    Error,   /* would crash or corrupt in the simulator */
    Warning, /* works, but is fragile */
    Note,    /* worth knowing, not a fault */
};

/* One broken rule of the records. */
struct RecordNote {
    NoteSeverity severity = NoteSeverity::Error;
    std::string code;           /* short, stable: "tree-loop", "linkage", ... */
    std::string gauge;          /* the gauge's name, empty for the module as a whole */
    std::string where;          /* "gauge header element_list", "element 3 (needle) child 1", ... */
    uint32_t module_offset = 0; /* of the record, 0 = none */
    int element_index = 0;      /* 1-based in tree order, 0 = none */
    std::string detail;         /* what was seen */
    std::string why;            /* one sentence: why it matters in the simulator */
    bool unsafe = false;        /* a host following the records would go astray */
};

/* Adds notes for one gauge (empty name: the module as a whole).  Errors
** are unsafe unless tolerate_last() says the host copes with this one. */
class RecordNotes {
public:
    RecordNotes(std::vector<RecordNote> &notes, std::string gauge) : notes_(notes), gauge_(std::move(gauge)) {}
    void add(NoteSeverity severity, const char *code, std::string where, uint32_t module_offset, std::string detail,
             std::string why, int element_index = 0);
    /* The error just added leaves the walk safe: the host meets it as a
    ** fault of the gauge's own code (a null routine it calls), not by
    ** reading astray. */
    void tolerate_last();
    int errors() const { return errors_; }

private:
    std::vector<RecordNote> &notes_;
    std::string gauge_;
    int errors_ = 0;
};

/* An element as the walk met it, in tree order (each element once). */
struct RecordElement {
    uint32_t address = 0;
    uint32_t kind = 0;
    int index = 0;                  /* 1-based in tree order, as notes name it */
    int depth = 0;                  /* the root is 0 */
    int parent = 0;                 /* index of the element whose children first reached it; 0 for the root */
    int x = 0, y = 0, w = 0, h = 0; /* its box on the background, w = 0: unknown */
    bool known_kind = false;
};

struct RecordGauge {
    std::string name;
    uint32_t header_address = 0;
    std::vector<RecordElement> elements;
    int background_w = 0, background_h = 0; /* the root's bitmap; 0: none */
    /* False when the records cannot be followed safely by a host (a loop,
    ** an unknown kind, a pointer outside the module): not run. */
    bool followable = true;
};

/* Exports, Linkage and ImportTable.  Returns the gauges the Linkage
** lists, in order, with their names ("" where unreadable).  Sets
** followable to false when the Linkage itself cannot be trusted. */
std::vector<RecordGauge> read_linkage(const ModuleImage &image, std::vector<RecordNote> &notes, bool &followable);

/* The gauge header and its element tree (not yet its bitmaps). */
void read_gauge(const ModuleImage &image, RecordGauge &gauge, std::vector<RecordNote> &notes);
/* The tree walk (module_records_tree.cpp); fills gauge.elements. */
void read_element_tree(const ModuleImage &image, uint32_t root, RecordGauge &gauge, RecordNotes &out);
/* The bitmaps of every element walked, and each element's box
** (module_records_bitmaps.cpp). */
void read_element_bitmaps(const ModuleImage &image, RecordGauge &gauge, RecordNotes &out);

/* The bitmaps element e needs, decoded as the host decodes them (an
** empty slot for one the host could not load); adds the notes to out
** unless it is null. */
std::vector<std::optional<HostBitmap>> load_element_bitmaps(const ModuleImage &image, const RecordElement &e,
                                                            RecordNotes *out);

/* Bitmap resource id of the image, as FindResource would pick it among
** its languages; nothing when there is none; throws HostError when its
** data lies outside the module or does not decode. */
std::optional<HostBitmap> image_bitmap_resource(const ModuleImage &image, int id);

/* "element 3 (needle)": how notes name an element. */
std::string element_label(const RecordElement &e);

/* The whole walk of a module. */
struct ModuleRecords {
    std::string not_a_module;           /* non-empty: what the file is instead */
    std::vector<std::string> all_names; /* every gauge the Linkage lists */
    bool unknown_gauge = false;         /* the gauge asked for is none of them */
    std::vector<RecordGauge> gauges;    /* the gauges walked */
    std::vector<RecordNote> notes;
};

/* Walks every gauge, or the one named (gauge_name non-empty); with
** bitmaps, decodes every bitmap each element needs as well. */
ModuleRecords read_module_records(const ModuleImage &image, const std::string &gauge_name, bool with_bitmaps);

/* "not a gauge module: ..." for a module whose records are unsafe to
** follow (its file, Linkage or ImportTable, or every gauge it lists), with
** the first unsafe note's words; "" for one a host can load. */
std::string module_refusal(const ModuleRecords &records);
/* The same for one gauge of a module that can be loaded; "" when a host
** can follow its header and tree. */
std::string gauge_refusal(const ModuleRecords &records, const std::string &gauge_name);

#endif
