/* check_shape_module.cpp: the static checks in their order: what the
** file is, the module's records and each selected gauge (the loader's
** walk, each of its notes a finding), the PE form, the imports and the
** code. */
#include "check/check_shape.h"

#include "base/host_text.h"

/* ORDER: NoteSeverity and CheckSeverity list the same three levels. */
static NoteSeverity note_severity(CheckSeverity s)
{
    return s == CheckSeverity::Error     ? NoteSeverity::Error
           : s == CheckSeverity::Warning ? NoteSeverity::Warning
                                         : NoteSeverity::Note;
}

// The way back from note_severity: the two must pair the same levels, or a severity sent through
// both would come back changed. A value that is neither Error nor Warning becomes Note.
static CheckSeverity severity_of(NoteSeverity s)
{
    return s == NoteSeverity::Error     ? CheckSeverity::Error
           : s == NoteSeverity::Warning ? CheckSeverity::Warning
                                        : CheckSeverity::Note;
}

// Takes the note by value so that its strings can be moved on, not copied; a caller that passes
// std::move(n) must not read n's texts afterwards.
CheckFinding check_finding_of(RecordNote note)
{
    CheckFinding f;
    f.severity = severity_of(note.severity);
    f.code = std::move(note.code);
    f.gauge = std::move(note.gauge);
    f.where = std::move(note.where);
    f.module_offset = note.module_offset;
    f.element_index = note.element_index;
    f.detail = std::move(note.detail);
    f.why = std::move(note.why);
    return f;
}

void ShapeFindings::add(CheckSeverity severity, const char *code, std::string where, uint32_t module_offset,
                        std::string detail, std::string why, int element_index)
{
    out_.add(note_severity(severity), code, std::move(where), module_offset, std::move(detail), std::move(why),
             element_index);
}

// The notes in notes_ become findings only here, in their order, so findings_ lacks them as long
// as the object lives.
ShapeFindings::~ShapeFindings()
{
    for (RecordNote &n : notes_)
        findings_.add(check_finding_of(std::move(n)));
}

std::string check_offset_text(uint32_t module_offset)
{
    return host_hex(module_offset);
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
    // Both cases return before the notes are handed over, so findings gets nothing from this call:
    // the caller must look at not_a_module and unknown_gauge before it takes an empty list for a
    // pass.
    if (!result.not_a_module.empty() || result.unknown_gauge)
        return result;
    for (RecordNote &n : records.notes)
        findings.add(check_finding_of(std::move(n)));
    check_pe_form(image, findings);
    check_imports(image, allowed_imports, findings);
    check_instructions(image, findings);
    return result;
}
