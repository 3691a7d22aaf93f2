/* check_shape_module.cpp: the static checks in their order: what the
** file is, the module's records and each selected gauge (the loader's
** walk, each of its notes a finding), the PE form, the imports and the
** code. */
#include "check/check_shape.h"

#include "base/host_text.h"

void ShapeFindings::add(CheckSeverity severity, const char *code, std::string where, uint32_t module_offset,
                        std::string detail, std::string why, int element_index)
{
    CheckFinding f;
    f.severity = severity;
    f.code = code;
    f.gauge = gauge_;
    f.where = std::move(where);
    f.module_offset = module_offset;
    f.element_index = element_index;
    f.detail = std::move(detail);
    f.why = std::move(why);
    findings_.add(std::move(f));
}

std::string check_offset_text(uint32_t module_offset)
{
    return host_hex(module_offset);
}

/* ORDER: NoteSeverity and CheckSeverity list the same three levels. */
static CheckSeverity severity_of(NoteSeverity s)
{
    return s == NoteSeverity::Error     ? CheckSeverity::Error
           : s == NoteSeverity::Warning ? CheckSeverity::Warning
                                        : CheckSeverity::Note;
}

CheckShapeResult check_shape(const ModuleImage &image, const std::string &gauge_name,
                             const std::vector<std::string> &allowed_imports, CheckFindings &findings)
{
    ModuleRecords records = read_module_records(image, gauge_name, true);
    CheckShapeResult result;
    result.not_a_module = records.not_a_module;
    result.all_names = records.all_names;
    result.unknown_gauge = records.unknown_gauge;
    result.gauges = std::move(records.gauges);
    if (!result.not_a_module.empty() || result.unknown_gauge)
        return result;
    for (RecordNote &n : records.notes) {
        ShapeFindings out(findings, std::move(n.gauge));
        out.add(severity_of(n.severity), n.code.c_str(), std::move(n.where), n.module_offset, std::move(n.detail),
                std::move(n.why), n.element_index);
    }
    check_pe_form(image, findings);
    check_imports(image, allowed_imports, findings);
    check_instructions(image, findings);
    return result;
}
