/* x87_control.h: the two x87 control words the gauges must give the same
** results under, and their loading and reading.
**
** Both mask every exception and round to nearest; they differ in the
** precision control: 53 bits (0x27F, the word a Windows program starts
** with, and the simulator's) or 64 bits (0x37F, as MinGW's start-up code
** leaves it).  Tests at either level run their cases at both.
*/
#ifndef TESTS_X87_CONTROL_H
#define TESTS_X87_CONTROL_H

#include <cstdint>

constexpr uint16_t FPU_PRECISION_53 = 0x027F;
constexpr uint16_t FPU_PRECISION_64 = 0x037F;

/* Both, in the order the tests run them. */
inline constexpr uint16_t fpu_precisions[] = {FPU_PRECISION_53, FPU_PRECISION_64};

inline void set_fpu_control(uint16_t cw)
{
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

inline uint16_t fpu_control()
{
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

#endif
