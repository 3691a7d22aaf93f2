/* check_report.h: the HTML report of `panelhost check`: one
** self-contained page with each checked gauge drawn from its own records
** and bitmaps (no code of the module runs), the elements that findings
** name outlined and numbered, and the list of findings.
*/
#ifndef PANEL_HOST_CHECK_REPORT_H
#define PANEL_HOST_CHECK_REPORT_H

#include "check/check_output.h"
#include "check/check_shape.h"
#include "loader/module_image.h"

#include <string>
#include <vector>

/* The page; throws HostError when the file cannot be written. */
void check_write_report(const std::string &path, const ModuleImage &image, const std::vector<CheckGauge> &gauges,
                        const CheckOutcome &outcome);

/* The gauge drawn at rest from its records, with the listed elements
** (1-based indexes) outlined; 0 x 0 when it has no drawable background. */
RenderImage check_draw_gauge(const ModuleImage &image, const CheckGauge &gauge, const std::vector<int> &outlined);

#endif
