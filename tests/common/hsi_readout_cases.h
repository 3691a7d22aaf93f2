/* hsi_readout_cases.h: readout cases that hold alike whether the values
** reach the gauge code directly (unit level) or as the host's variables
** (host level), kept once and run at both.
**
** The inputs are the values the readout's callback sees: for these three
** readouts the host hands its variables through unchanged.
*/
#ifndef TESTS_HSI_READOUT_CASES_H
#define TESTS_HSI_READOUT_CASES_H

#include <limits>

struct SourceCase {
    double gps, localizer; /* gps_drives_nav, nav_is_localizer */
    const char *text;
};

// clang-format off
inline constexpr SourceCase source_cases[] = {
    /* gps  localizer  text */
    {1.0,   0.0,       "GPS "},
    {1.0,   1.0,       "GPS "}, /* GPS mode before the localizer */
    {0.0,   1.0,       "LOC1"},
    {0.0,   0.0,       "VOR1"},
    {0.5,   1.0,       "LOC1"}, /* 0.5 and 2.0 are not GPS mode */
    {0.5,   0.0,       "VOR1"},
    {2.0,   1.0,       "LOC1"},
    {2.0,   0.0,       "VOR1"},
    {0.0,   0.99,      "VOR1"}, /* only 1 is the localizer */
    {0.0,   2.0,       "VOR1"},
};
// clang-format on

struct WindCase {
    double direction, speed; /* degrees, knots */
    const char *text;
};

// clang-format off
inline constexpr WindCase wind_cases[] = {
    /* direction  speed   text */
    {270.6,       7.6,    "270/15"},
    {270.0,       49.5,   "270/99"}, /* doubled: 99 */
    {270.0,       49.6,   "270/99"}, /* doubled: 99.2, capped */
    {270.0,       0.4,    "270/00"},
    {5.0,         0.0,    "005/00"},
    {359.9,       1e300,  "359/99"},
    {1e300,       1.0,    "214748"}, /* 2147483647/02, cut to six */
};
// clang-format on

struct HeadingCase {
    double heading; /* degrees */
    const char *text;
};

// clang-format off
inline constexpr HeadingCase heading_cases[] = {
    /* heading                                  text */
    {0.4,                                       "000"},
    {359.99,                                    "359"},
    {360.0,                                     "360"},
    {1e10,                                      "214"},
    {std::numeric_limits<double>::quiet_NaN(),  "000"},
};
// clang-format on

#endif
