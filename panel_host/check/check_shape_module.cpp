/* check_shape_module.cpp: the static checks in their order: what the
** file is, the module's records, each selected gauge, the PE form, the
** imports and the code. */
#include "check/check_shape.h"

static std::string exports_text(const CheckImage &image)
{
    std::string names;
    for (const CheckExport &e : image.exports())
        names += (names.empty() ? "" : ", ") + (e.name.empty() ? "\"\"" : e.name);
    return names.empty() ? "it exports nothing" : "its exports: " + names;
}

CheckShapeResult check_shape(const CheckImage &image, const std::string &gauge_name,
                             const std::vector<std::string> &allowed_imports, CheckFindings &findings)
{
    CheckShapeResult result;
    if (!image.problem().empty()) {
        result.not_a_module = image.problem();
        return result;
    }
    if (!image.export_address("Linkage")) {
        bool named = false;
        for (const CheckExport &e : image.exports())
            named = named || e.name == "Linkage";
        result.not_a_module =
            named ? "a DLL whose Linkage export leads to no address in the module"
                  : "a DLL, but not a gauge module: it exports no Linkage (" + exports_text(image) + ")";
        return result;
    }
    bool followable = true;
    std::vector<CheckGauge> gauges = check_linkage(image, findings, followable);
    for (const CheckGauge &g : gauges)
        result.all_names.push_back(g.name);
    for (CheckGauge &g : gauges) {
        if (!gauge_name.empty() && g.name != gauge_name)
            continue;
        check_gauge(image, g, findings);
        g.followable = g.followable && followable;
        result.gauges.push_back(std::move(g));
    }
    if (!gauge_name.empty() && result.gauges.empty()) {
        result.unknown_gauge = true;
        return result;
    }
    check_pe_form(image, findings);
    check_imports(image, allowed_imports, findings);
    check_instructions(image, findings);
    return result;
}
