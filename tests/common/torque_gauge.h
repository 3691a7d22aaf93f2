/* torque_gauge.h: the torque-hold gauge's facts as its tests write them
** out, once for both levels: the variable tokens it reads, the key events
** it sends, its elements in tree order and the hold's bands.
**
** The values are written from the gauge's documented behaviour, not taken
** from its headers, so that a changed constant in the gauge fails here.
*/
#ifndef TESTS_TORQUE_GAUGE_H
#define TESTS_TORQUE_GAUGE_H

#include <cstdint>
#include <ostream>

/* Host variable tokens: the two engines' torque. */
#define TORQUE_1 0x88u
#define TORQUE_2 0xABu

/* Key events: throttle up by a big step, up and down by a small one. */
#define KEY_UP_FAST 65598u /* 0x1003E */
#define KEY_UP      65600u /* 0x10040 */
#define KEY_DOWN    65602u /* 0x10042 */

/* Element indexes in tree order (0 is the gauge's root list). */
enum { PANEL_BACKGROUND = 1, TARGET_READOUT = 2, ARM_LAMP = 3, ON_LAMP = 4 };

/* The hold's bands at the target 95 after loading: the first torque of
** engine 1 (percent) at which each band starts or ends, the event an
** engaged step sends there (0: the dead band) and the countdown it
** reloads, after which the next event comes reload + 1 steps later. */
struct TorqueBandRow {
    double p1;
    uint32_t event;
    int reload;
};

inline std::ostream &operator<<(std::ostream &os, const TorqueBandRow &r)
{
    return os << "p1=" << r.p1 << " event=" << r.event << " reload=" << r.reload;
}

// clang-format off
inline constexpr TorqueBandRow torque_band_rows[] = {
    /* p1 (target 95)  event        reload */
    {0.0,              KEY_UP_FAST, 1},  /* band 1 */
    {64.99,            KEY_UP_FAST, 1},
    {65.0,             KEY_UP_FAST, 10}, /* t - 30: band 2 */
    {84.99,            KEY_UP_FAST, 10},
    {85.0,             KEY_UP,      30}, /* t - 10: band 3 */
    {89.99,            KEY_UP,      30},
    {90.0,             KEY_UP,      50}, /* t - 5: band 6 */
    {94.99,            KEY_UP,      50},
    {95.0,             0,           0},  /* dead band, both ends */
    {95.5,             0,           0},
    {96.0,             0,           0},
    {96.01,            KEY_DOWN,    50}, /* band 5 */
    {100.0,            KEY_DOWN,    50}, /* t + 5 still band 5 */
    {100.01,           KEY_DOWN,    30}, /* band 4 */
    {150.0,            KEY_DOWN,    30},
    {250.0,            KEY_DOWN,    30},
};
// clang-format on

#endif
