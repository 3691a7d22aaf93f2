/* module_records_tree.cpp: the walk of one gauge's element tree from its
** root: each record a known kind, whole in the module's data, its
** pointers (children, failures, callbacks) inside the module, no element
** reached twice (a loop back to an ancestor, or a child shared by two
** parents), the depth and size bounded as the host bounds them.  The walk
** never follows a pointer it has not checked, so it always ends. */
#include "loader/module_records.h"

#include "base/host_text.h"
#include "element_kinds.h"
#include "gauge_records.h"

#include <algorithm>
#include <set>

// A kind missing from the table is shown by its number, as in \"element 4 (kind 5)\", so a label
// can be made for any record.
std::string element_label(const RecordElement &e)
{
    const ElementKindInfo *kind = element_kind_info(e.kind);
    return "element " + std::to_string(e.index) + " (" + (kind ? kind->name : "kind " + std::to_string(e.kind)) + ")";
}

/* "0, 1, 2, 3, 4 and 6": the numbers of the element-kind table's rows. */
static std::string known_kind_numbers()
{
    // The numbers are collected first because the joining below has to know which one is last.
    // Taking them from the table keeps the message right when a kind is added.
    std::vector<std::string> numbers;
    for (uint32_t kind = 0; kind < ELEMENT_KIND_COUNT; kind++)
        if (element_kind_info(kind))
            numbers.push_back(std::to_string(kind));
    std::string text;
    for (size_t n = 0; n < numbers.size(); n++)
        text += (n == 0 ? "" : n + 1 == numbers.size() ? " and " : ", ") + numbers[n];
    return text;
}

/* A callback's name in findings: "value callback", "value callback (y)",
** "string callback". */
static std::string callback_name(const ElementCallbackInfo &cb)
{
    // The axis is added only for a value callback on some other axis, where an element may have
    // several and the plain name would not tell them apart.
    if (cb.kind == CALLBACK_STRING || cb.axis == AXIS_VALUE)
        return element_callback_name(cb);
    return std::string("value callback (") + element_axis_table[cb.axis].label + ")";
}

namespace {

// Walks depth first and writes the elements to gauge_.elements, each parent before its children.
// An element's index is its position there plus one, and parent 0 means it has none. walk and
// walk_children call each other; seen_ and path_ decide whether an address reached again is a loop
// or a shared child.
class TreeWalk {
public:
    TreeWalk(const ModuleImage &image, RecordGauge &gauge, RecordNotes &out) : image_(image), gauge_(gauge), out_(out)
    {
    }
    void walk(uint32_t address, int parent, const std::string &reached_from, uint32_t from_offset, int depth);

private:
    void check_record(const RecordElement &e, const uint32_t *words, const ElementKindInfo &kind);
    void check_string(const RecordElement &e, const std::string &label);
    void check_failures(const RecordElement &e, uint32_t failures, const std::string &label);
    void walk_children(const RecordElement &e, uint32_t children, int depth);
    // Takes a module address and turns it into an offset for the note. Without an element, as when
    // the root itself cannot be reached, the note gets index 0.
    void error(const char *code, const RecordElement *e, std::string where, uint32_t address, std::string detail,
               std::string why)
    {
        out_.add(NoteSeverity::Error, code, std::move(where), image_.offset_of(address), std::move(detail),
                 std::move(why), e ? e->index : 0);
    }

    const ModuleImage &image_;
    RecordGauge &gauge_;
    RecordNotes &out_;
    std::vector<uint32_t> path_; /* the records from the root to here */
    // Every address accepted so far in this gauge. Unlike path_, it is never shortened, so a
    // record is entered once at most.
    std::set<uint32_t> seen_;
    // Set at the first limit reached. The calls still open go on to their next children and are
    // turned back without adding the same error again.
    bool too_large_ = false;
};

} // namespace

// address is the record to enter; reached_from and from_offset describe the pointer that led to
// it. Problems with the address itself are reported at that pointer, because that is the word in
// the file that is wrong.
void TreeWalk::walk(uint32_t address, int parent, const std::string &reached_from, uint32_t from_offset, int depth)
{
    // error() takes an address and converts it itself, so the offset is turned back into one here.
    uint32_t from = image_.base() + from_offset;
    const RecordElement *parent_element = parent ? &gauge_.elements[(size_t)parent - 1] : nullptr;
    // Tested before anything is read, which bounds both the recursion and the list. The root has
    // depth 0, and a depth equal to RECORD_MAX_TREE_DEPTH still passes.
    if (gauge_.elements.size() >= RECORD_MAX_TREE_ELEMENTS || depth > RECORD_MAX_TREE_DEPTH) {
        if (!too_large_)
            error("tree-depth", parent_element, reached_from, from,
                  depth > RECORD_MAX_TREE_DEPTH
                      ? "the tree is deeper than " + std::to_string(RECORD_MAX_TREE_DEPTH)
                      : "the tree has more than " + std::to_string(RECORD_MAX_TREE_ELEMENTS) + " elements",
                  "the host's walk of the tree has to end somewhere; this one goes on too long");
        too_large_ = true;
        return;
    }
    if (!image_.in_data(address, sizeof(ElementHeader))) {
        error("pointer-outside", parent_element, reached_from, from,
              host_hex(address) + " is not an element record in the module's data",
              "the host reads every element of the tree in place and would read outside the module");
        return;
    }
    // If element 1 has child 2, whose children lead back to 1, then 1 is still on path_ and it is
    // a loop. If 2 and 3 both list 4, the second arrival finds 4 in seen_ but no longer on path_,
    // so it is shared. Either way the record is not entered again.
    if (seen_.count(address)) {
        bool loop = std::find(path_.begin(), path_.end(), address) != path_.end();
        // The search always finds a match, since an address put into seen_ is also added to the
        // elements in the same call.
        auto first = std::find_if(gauge_.elements.begin(), gauge_.elements.end(),
                                  [&](const RecordElement &e) { return e.address == address; });
        std::string which = "element " + std::to_string(first->index);
        if (loop)
            error("tree-loop", parent_element, reached_from, from,
                  reached_from + " leads back to its ancestor " + which,
                  "the host walks the tree from the root on every update and would never come back");
        else
            error("shared-child", parent_element, reached_from, from,
                  reached_from + " leads to " + which + ", which another element already has as its child",
                  "each element lies in exactly one children array; a shared one is installed, updated and drawn "
                  "twice");
        return;
    }
    seen_.insert(address);
    RecordElement e;
    e.address = address;
    // Taken before the push: with three elements in the list, this one gets index 4.
    e.index = (int)gauge_.elements.size() + 1;
    e.depth = depth;
    e.parent = parent;
    uint32_t words[GAUGE_WORDS(ElementHeader)] = {};
    image_.read(address, words); /* in the module's data: checked above */
    e.kind = words[0];
    const ElementKindInfo *kind = element_kind_info(e.kind);
    e.known_kind = kind != nullptr;
    // The list holds a copy. The recursion below adds more elements and may move the vector's
    // storage, so the later steps use the local e and not a reference into the list.
    gauge_.elements.push_back(e);
    std::string label = element_label(e);
    // Only the fields that depend on the kind are skipped for an unknown one. Failures and
    // children lie in the common header, so they are still checked and followed.
    if (!kind)
        error("unknown-kind", &e, label, address, "element_kind is " + std::to_string(e.kind),
              "the host knows kinds " + known_kind_numbers() + " only and cannot tell this record's size or fields");
    else
        check_record(e, words, *kind);
    check_failures(e, words[GAUGE_WORD_AT(ElementHeader, failures)], label);
    // On path_ only while its children are walked. Left there afterwards, it would make a child
    // shared with a later branch look like a loop.
    path_.push_back(address);
    walk_children(e, words[GAUGE_WORD_AT(ElementHeader, children)], depth);
    path_.pop_back();
}

void TreeWalk::check_record(const RecordElement &e, const uint32_t *words, const ElementKindInfo &kind)
{
    std::string label = element_label(e);
    // walk has checked only the common header. The whole record has to fit before the callbacks,
    // text fields and image count are read, as these lie beyond it.
    if (!image_.in_data(e.address, kind.words * 4u)) {
        error("element-size", &e, label, e.address,
              std::string("a ") + kind.name + " record is " + std::to_string(kind.words * 4u) +
                  " bytes, more than the module's data holds from here",
              "the host reads the whole record in place and would read past the module");
        return;
    }
    uint32_t gauge = words[GAUGE_WORD_AT(ElementHeader, gauge)], name = 0;
    bool named = false;
    // named becomes true only when the header lies in data, its name pointer can be read and the
    // text has an end. Any earlier failure leaves it false.
    if (gauge && image_.in_data(gauge, sizeof(GaugeHeader)) &&
        image_.read(gauge + RECORD_BYTE(GaugeHeader, name), name))
        image_.text_at(name, RECORD_MAX_NAME_LENGTH, &named);
    /* The host names the tree's elements by the root's gauge: it reads
    ** the header there and its name. */
    if (e.index == 1 && gauge && !named)
        error("element-gauge", &e, label, e.address + 4 * GAUGE_WORD_AT(ElementHeader, gauge),
              "its gauge word is " + host_hex(gauge) + ", not a gauge header with a name in the module's data",
              "the host reads the gauge's name through the root's gauge word");
    else if (gauge != gauge_.header_address)
        out_.add(NoteSeverity::Warning, "element-gauge", label,
                 image_.offset_of(e.address) + 4 * GAUGE_WORD_AT(ElementHeader, gauge),
                 "its gauge word is " + host_hex(gauge) + ", not the gauge header " + host_hex(gauge_.header_address),
                 "the host may find the element's gauge through this word", e.index);
    // A null callback is accepted as absent; only one that points outside the code is an error.
    for (unsigned c = 0; c < kind.callback_count; c++) {
        uint32_t at = e.address + 4 * kind.callbacks[c].callback_at, callback = 0;
        if (!image_.read(at, callback) || callback == 0 || image_.in_code(callback))
            continue;
        std::string name = callback_name(kind.callbacks[c]);
        error("pointer-outside", &e, label + " " + name, at,
              name + " is " + host_hex(callback) + ", not an address in the module's code",
              "the host calls it on every update");
    }
    if (element_shows_text(kind))
        check_string(e, label);
    int32_t images = 0;
    // The lower bound alone is tested here. A count that is too high is held to RECORD_MAX_BITMAPS
    // where the bitmap ids are listed.
    if (kind.bitmap_count_at && image_.read(e.address + 4 * kind.bitmap_count_at, images) && images < 1)
        error("element-size", &e, label, e.address + 4 * kind.bitmap_count_at,
              "image_count is " + std::to_string(images), "an icon shows one of its images; it needs at least one");
}

// Called from check_record after its size test, so the full StringElement is known to lie in data
// and the read is not tested again.
void TreeWalk::check_string(const RecordElement &e, const std::string &label)
{
    StringElement s;
    image_.read(e.address, s);
    // Both ends are allowed: 0 and RECORD_MAX_TEXT_LENGTH pass, -1 does not.
    if (s.max_length < 0 || s.max_length > RECORD_MAX_TEXT_LENGTH)
        error("element-size", &e, label + " max_length", e.address + 4 * GAUGE_WORD_AT(StringElement, max_length),
              "max_length is " + std::to_string(s.max_length),
              "the host gives the text a buffer of max_length + 1 bytes; this is no length");
    if (s.box_width <= 0 || s.box_height <= 0)
        out_.add(NoteSeverity::Warning, "element-size", label + " box",
                 image_.offset_of(e.address) + 4 * GAUGE_WORD_AT(StringElement, box_width),
                 "the text box is " + std::to_string(s.box_width) + " x " + std::to_string(s.box_height),
                 "a text drawn in an empty box never shows", e.index);
    if (!std::memchr(s.font_face, 0, sizeof s.font_face))
        error("font-face", &e, label + " font_face", e.address + 4 * GAUGE_WORD_AT(StringElement, font_face),
              "font_face has no terminating zero in its 32 bytes",
              "the host reads it as a NUL-terminated face name and would read on into the next fields");
}

void TreeWalk::check_failures(const RecordElement &e, uint32_t failures, const std::string &label)
{
    // failures does not change in the loop; the condition only skips an element with no list. The
    // walk ends at (0, 0) or at the first pair it cannot read.
    for (uint32_t k = 0; failures; k++) {
        uint32_t pair[2];
        if (k == RECORD_MAX_FAILURES || !image_.in_data(failures + 8 * k, 8) || !image_.read(failures + 8 * k, pair)) {
            error("failure-list", &e, label + " failures", e.address + 4 * GAUGE_WORD_AT(ElementHeader, failures),
                  "the failure list at " + host_hex(failures) + " has no (0, 0) end in the module's data",
                  "the host reads failure pairs until (0, 0) and would read past the list");
            return;
        }
        // Both words have to be zero, so a pair such as (0, 5) is an ordinary entry.
        if (pair[0] == 0 && pair[1] == 0)
            return;
    }
}

void TreeWalk::walk_children(const RecordElement &e, uint32_t children, int depth)
{
    std::string label = element_label(e);
    // As with failures, a null array means no children. A child that walk refuses does not stop
    // the loop, so its siblings are still visited.
    for (uint32_t k = 0; children; k++) {
        uint32_t child = 0, at = children + 4 * k;
        // The count is limited as well as the data range, so a long array of bad or repeated
        // pointers also comes to an end.
        if (k == RECORD_MAX_TREE_ELEMENTS || !image_.in_data(at, 4) || !image_.read(at, child)) {
            error("pointer-outside", &e, label + " children", e.address + 4 * GAUGE_WORD_AT(ElementHeader, children),
                  "the children array at " + host_hex(children) + " has no null end in the module's data",
                  "the host reads children until a null pointer and would read past the array");
            return;
        }
        if (child == 0)
            return;
        // Passes the offset of the array slot, not of the child, so a bad child is reported where
        // its pointer is stored. Children are counted from one in the text: k = 1 gives \"child
        // 2\".
        walk(child, e.index, label + " child " + std::to_string(k + 1), image_.offset_of(at), depth + 1);
    }
}

// Expects gauge.elements to be empty on entry, because indexes are counted from its size and index
// 1 stands for the root.
void read_element_tree(const ModuleImage &image, uint32_t root, RecordGauge &gauge, RecordNotes &out)
{
    TreeWalk walk(image, gauge, out);
    walk.walk(root, 0, "gauge header element_list",
              image.offset_of(gauge.header_address) + RECORD_BYTE(GaugeHeader, element_list), 0);
    // The list is empty when the root was refused, which walk has already reported. Otherwise the
    // first element is the root, since walk adds a record before its children.
    if (!gauge.elements.empty() && gauge.elements[0].kind != ELEMENT_STATIC_IMAGE)
        out.add(
            NoteSeverity::Warning, "root-kind", element_label(gauge.elements[0]), image.offset_of(root),
            "the root is not a static image",
            "the records allow it, but the root's first bitmap is drawn as the gauge's opaque background, unturned, "
            "and a root without an image record has none to hand to install_mouse_rects",
            1);
}
