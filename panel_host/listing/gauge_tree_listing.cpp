/* gauge_tree_listing.cpp: a gauge's element tree as `panelhost list` shows
** it, from the module's reading (loader/module_records.h): nothing is
** loaded, no pointer of the module followed.
**
** Elements are numbered as the host numbers them (1 for the root, each
** element before its children), so the numbers are those a script uses.
** A tree the reader found unsafe never comes here: the module is refused.
*/
#include "listing/module_listing.h"

#include "base/host_text.h"
#include "services/element_names.h"
#include "services/element_services.h"
#include "services/var_catalogue.h"
#include "services/variable_store.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

/* The largest element record; a record is copied from the image whole
** (the reader has found it whole in the module's data). */
#define LISTED_RECORD_BYTES 1024

/* Element e's record, copied out of the image: its fields are read from
** the copy, its pointers never followed. */
struct RecordCopy {
    alignas(8) uint8_t bytes[LISTED_RECORD_BYTES] = {};
    RecordCopy(const ModuleImage &image, const RecordElement &e)
    {
        uint32_t at = image.offset_of(e.address);
        uint32_t n = image.size() - at < LISTED_RECORD_BYTES ? image.size() - at : LISTED_RECORD_BYTES;
        if (const uint8_t *p = image.bytes_at_rva(at, n))
            std::memcpy(bytes, p, n);
    }
    ElementHeader *record() { return (ElementHeader *)(void *)bytes; }
};

/* What source n of a kind is for: the label of the shift or turn its
** callback moves ("y"); else, of a kind with several sources, its number
** from 1; else nothing (a lone source of the value). */
static std::string source_label(const ElementKindInfo &kind, unsigned n)
{
    for (unsigned c = 0; c < kind.callback_count; c++)
        if (kind.callbacks[c].source == n && kind.callbacks[c].axis != AXIS_VALUE)
            return element_axis_table[kind.callbacks[c].axis].label;
    return kind.source_count > 1 ? std::to_string(n + 1) : "";
}

std::string variable_text(uint32_t token)
{
    const VariableInfo *info = variable_by_token(token);
    if (!info)
        return host_hex(token) + " (in no variable catalogue)";
    return std::string(info->name) + " (" + host_hex(token) + ", " + var_kind_name(info->kind) + ")";
}

static std::string element_details(ElementHeader *record)
{
    std::ostringstream line;
    line << "at (" << record->position_x << "," << record->position_y << ")";
    if (record->offset_x || record->offset_y)
        line << " offset (" << record->offset_x << "," << record->offset_y << ")";
    const ElementKindInfo *kind = element_kind_info(record->element_kind);
    if (kind && element_shows_text(*kind)) {
        const StringElement *s = (const StringElement *)record;
        line << " box " << s->box_width << "x" << s->box_height << ", " << s->max_length << " chars, font \""
             << std::string(s->font_face, strnlen(s->font_face, sizeof s->font_face)) << "\"";
    }
    std::vector<int> bitmaps = element_bitmap_ids(record);
    for (size_t n = 0; n < bitmaps.size(); n++)
        line << (n ? ", " : bitmaps.size() > 1 ? " bitmaps " : " bitmap ") << host_hex((unsigned)bitmaps[n]);
    std::vector<ModuleVar *> vars = element_module_vars(record);
    bool any = false;
    for (size_t n = 0; n < vars.size(); n++) {
        if (!vars[n]->token)
            continue;
        std::string label = source_label(*element_kind_info(record->element_kind), (unsigned)n);
        line << (any ? "; " : "; sources ") << label << (label.empty() ? "" : " ") << variable_text(vars[n]->token);
        any = true;
    }
    if (record->image_flags & IMAGE_HIDDEN)
        line << "; hidden";
    return line.str();
}

void list_gauge_elements(const ModuleImage &image, const RecordGauge &gauge, std::ostream &out)
{
    if (gauge.elements.empty()) {
        out << "  no root element\n";
        return;
    }
    const CatalogueGauge *named = catalogue_element_names(gauge.name.c_str());
    std::vector<std::string> names = named ? named->names : std::vector<std::string>();
    if (!names.empty() && names.size() != gauge.elements.size()) {
        out << "  (" << named->file << " names " << names.size() << " elements for this gauge, this tree has "
            << gauge.elements.size() << ": numbers only)\n";
        names.clear();
    }
    size_t name_width = 4;
    for (const std::string &name : names)
        name_width = std::max(name_width, name.size());
    out << "  elements, numbered in tree order (each element before its children):\n";
    out << "    " << std::left << std::setw(4) << "#" << std::setw(7) << "parent" << std::setw((int)name_width + 2)
        << "name" << std::setw(14) << "kind"
        << "position, bitmaps, sources\n";
    for (size_t k = 0; k < gauge.elements.size(); k++) {
        const RecordElement &e = gauge.elements[k];
        RecordCopy copy(image, e);
        std::string parent = e.parent ? std::to_string(e.parent) : "-";
        out << "    " << std::setw(4) << (k + 1) << std::setw(7) << parent << std::setw((int)name_width + 2)
            << (names.empty() ? "-" : names[k]) << std::setw(14) << element_kind_name(e.kind)
            << element_details(copy.record()) << "\n";
    }
    out << std::right;
}
