/* x87_control.h: the x87 control word the host runs the gauges under.
**
** A program built with the platform's compiler starts at 0x27F (53-bit
** precision, round to nearest, exceptions masked), as the simulator does;
** MinGW's start-up code leaves 0x37F (64-bit precision) instead.  The
** gauges' callbacks switch to 53 bits for their own work and back, which
** costs two control word loads whenever the host is not at 0x27F, so the
** benchmark sets the simulator's word and measures the other apart.
*/
#ifndef BENCH_X87_CONTROL_H
#define BENCH_X87_CONTROL_H

#include <cstdint>

#define X87_WINDOWS_DEFAULT 0x027Fu /* 53-bit precision */
#define X87_EXTENDED        0x037Fu /* 64-bit precision, MinGW's start-up word */

inline uint16_t x87_control()
{
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

inline void set_x87_control(uint16_t cw)
{
    __asm__ volatile("fclex\n\tfldcw %0" : : "m"(cw));
}

#endif
