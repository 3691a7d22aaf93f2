/* module_records.cpp: the walk of a whole module in its order (what the
** file is, its exports, Linkage and ImportTable, each gauge), and the
** refusal made of its first unsafe note. */
#include "loader/module_records.h"

static std::string exports_text(const ModuleImage &image)
{
    std::string names;
    for (const ImageExport &e : image.exports())
        names += (names.empty() ? "" : ", ") + (e.name.empty() ? "\"\"" : e.name);
    return names.empty() ? "it exports nothing" : "its exports: " + names;
}

ModuleRecords read_module_records(const ModuleImage &image, const std::string &gauge_name, bool with_bitmaps)
{
    ModuleRecords records;
    if (!image.problem().empty()) {
        records.not_a_module = image.problem();
        return records;
    }
    if (!image.export_address("Linkage")) {
        bool named = false;
        for (const ImageExport &e : image.exports())
            named = named || e.name == "Linkage";
        records.not_a_module = named ? "a DLL whose Linkage export leads to no address in the module"
                                     : "it exports no Linkage (" + exports_text(image) + ")";
        return records;
    }
    bool followable = true;
    std::vector<RecordGauge> gauges = read_linkage(image, records.notes, followable);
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
