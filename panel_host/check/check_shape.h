/* check_shape.h: the static half of `panelhost check`: what the module's
** file and records say, before any of its code runs.
**
**   check_linkage      exports, Linkage and ImportTable form, the list of
**                      gauge headers (gives the gauges and their names)
**   check_gauge        one gauge: its header, its element tree, every
**                      bitmap an element needs
**   check_pe_form      TLS, relocations, versions, sections, imports, and
**                      instructions beyond the Pentium II
**
** Each adds findings; none throws for anything the module holds.  Every
** pointer is followed through CheckImage, so a record pointing outside
** the module, into a loop or at garbage ends in a finding.
*/
#ifndef PANEL_HOST_CHECK_SHAPE_H
#define PANEL_HOST_CHECK_SHAPE_H

#include "check/check_finding.h"
#include "check/check_pe_image.h"
#include "render/render_scene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/* An element as the walk met it, in tree order (each element once). */
struct CheckElement {
    uint32_t address = 0;
    uint32_t kind = 0;
    int index = 0;                  /* 1-based in tree order, as findings name it */
    int depth = 0;                  /* the root is 0 */
    int parent = 0;                 /* index of the element whose children first reached it; 0 for the root */
    int x = 0, y = 0, w = 0, h = 0; /* its box on the background, w = 0: unknown */
    bool known_kind = false;
};

struct CheckGauge {
    std::string name;
    uint32_t header_address = 0;
    std::vector<CheckElement> elements;
    int background_w = 0, background_h = 0; /* the root's bitmap; 0: none */
    /* False when the records cannot be followed safely by a host (a loop,
    ** an unknown kind, a pointer outside the module): not run. */
    bool followable = true;
};

/* Adds findings for one gauge (empty name: the module as a whole). */
class ShapeFindings {
public:
    ShapeFindings(CheckFindings &findings, std::string gauge) : findings_(findings), gauge_(std::move(gauge)) {}
    void add(CheckSeverity severity, const char *code, std::string where, uint32_t module_offset, std::string detail,
             std::string why, int element_index = 0);
    int errors() const { return errors_; }

private:
    CheckFindings &findings_;
    std::string gauge_;
    int errors_ = 0;
};

/* Exports, Linkage and ImportTable.  Returns the gauges the Linkage
** lists, in order, with their names ("" where unreadable).  Sets
** followable to false when the Linkage itself cannot be trusted. */
std::vector<CheckGauge> check_linkage(const CheckImage &image, CheckFindings &findings, bool &followable);

/* The gauge header, the element tree and its bitmaps. */
void check_gauge(const CheckImage &image, CheckGauge &gauge, CheckFindings &findings);
/* The tree walk (check_shape_tree.cpp); fills gauge.elements. */
void check_element_tree(const CheckImage &image, uint32_t root, CheckGauge &gauge, ShapeFindings &out);
/* The bitmaps of every element walked (check_shape_bitmaps.cpp). */
void check_element_bitmaps(const CheckImage &image, CheckGauge &gauge, ShapeFindings &out);

/* The bitmaps element e needs, decoded as the host decodes them (an
** empty slot for one the host could not load); adds the findings to out
** unless it is null. */
std::vector<std::optional<HostBitmap>> check_load_element_bitmaps(const CheckImage &image, const CheckElement &e,
                                                                  ShapeFindings *out);

/* PE form, imports (allowed: DLL!NAME, on top of the default list) and
** the instruction scan. */
void check_pe_form(const CheckImage &image, CheckFindings &findings);
void check_imports(const CheckImage &image, const std::vector<std::string> &allowed, CheckFindings &findings);
void check_instructions(const CheckImage &image, CheckFindings &findings);

/* What the static checks give the command. */
struct CheckShapeResult {
    std::string not_a_module;           /* non-empty: what the file is instead (exit 2) */
    std::vector<std::string> all_names; /* every gauge the Linkage lists */
    bool unknown_gauge = false;         /* --gauge named none of them (exit 2) */
    std::vector<CheckGauge> gauges;     /* the gauges checked */
};

/* Every static check of the module, for every gauge or the one named
** (gauge_name non-empty). */
CheckShapeResult check_shape(const CheckImage &image, const std::string &gauge_name,
                             const std::vector<std::string> &allowed_imports, CheckFindings &findings);

/* "element 3 (needle)": how findings name an element. */
std::string check_element_label(const CheckElement &e);

/* "0x1A2B" as a finding's place reads, for a module offset. */
std::string check_offset_text(uint32_t module_offset);

#endif
