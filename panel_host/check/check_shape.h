/* check_shape.h: the static half of `panelhost check`: what the module's
** file and records say, before any of its code runs.
**
**   the records       exports, Linkage and ImportTable form, the list of
**                     gauge headers, each gauge's header, element tree and
**                     bitmaps (loader/module_records.h)
**   check_pe_form      TLS, relocations, versions, sections, imports, and
**                      instructions beyond the Pentium II
**
** Each adds findings; none throws for anything the module holds.  The
** records are walked by the loader's reader (loader/module_records.h),
** whose every note becomes a finding here.
*/
#ifndef PANEL_HOST_CHECK_SHAPE_H
#define PANEL_HOST_CHECK_SHAPE_H

#include "check/check_finding.h"
#include "loader/module_image.h"
#include "loader/module_records.h"
#include "render/render_scene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/* The record walk is the loader's (loader/module_records.h), the one
** every command reads a module with; the checker reports its notes. */
using CheckElement = RecordElement;
using CheckGauge = RecordGauge;

/* Adds findings for one gauge (empty name: the module as a whole), made
** as the loader's notes are and handed over as findings at the end of
** its scope. */
class ShapeFindings {
public:
    ShapeFindings(CheckFindings &findings, std::string gauge) : findings_(findings), out_(notes_, std::move(gauge)) {}
    ~ShapeFindings();
    ShapeFindings(const ShapeFindings &) = delete;
    ShapeFindings &operator=(const ShapeFindings &) = delete;
    void add(CheckSeverity severity, const char *code, std::string where, uint32_t module_offset, std::string detail,
             std::string why, int element_index = 0);

private:
    CheckFindings &findings_;
    std::vector<RecordNote> notes_;
    RecordNotes out_;
};

/* The finding a note of the loader's walk makes. */
CheckFinding check_finding_of(RecordNote note);

/* PE form, imports (allowed: DLL!NAME, on top of the default list) and
** the instruction scan. */
void check_pe_form(const ModuleImage &image, CheckFindings &findings);
void check_imports(const ModuleImage &image, const std::vector<std::string> &allowed, CheckFindings &findings);
void check_instructions(const ModuleImage &image, CheckFindings &findings);

/* What the static checks give the command. */
struct CheckShapeResult {
    std::string not_a_module;           /* non-empty: what the file is instead (exit 2) */
    std::vector<std::string> all_names; /* every gauge the Linkage lists */
    bool unknown_gauge = false;         /* --gauge named none of them (exit 2) */
    std::vector<CheckGauge> gauges;     /* the gauges checked */
};

/* Every static check of the module, for every gauge or the one named
** (gauge_name non-empty). */
CheckShapeResult check_shape(const ModuleImage &image, const std::string &gauge_name,
                             const std::vector<std::string> &allowed_imports, CheckFindings &findings);

/* "0x1A2B" as a finding's place reads, for a module offset. */
std::string check_offset_text(uint32_t module_offset);

#endif
