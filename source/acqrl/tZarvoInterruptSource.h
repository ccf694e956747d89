#pragma once
// The interrupt sources of the controller, by the enable that arms each: register A, B or C and the
// bit, a strobe of the command register, or a counter.
#include "platform/kosva/kosvaTypes.h"

namespace nACQPM::nZarvoInterruptSource {

inline constexpr u32 kA7 = 0;
inline constexpr u32 kA5b = 1;  // the device FIFO's error; shares bit 5 with kA5
inline constexpr u32 kA5 = 2;   // the ADC
inline constexpr u32 kA0 = 3;
inline constexpr u32 kA1 = 4;
inline constexpr u32 kA2 = 5;
inline constexpr u32 kA3 = 6;
inline constexpr u32 kA4 = 7;
inline constexpr u32 kB0 = 8;
inline constexpr u32 kB8 = 9;
inline constexpr u32 kC0 = 10;  // kC0 + b for bit b of register C, b = 0 to 3
inline constexpr u32 kB5 = 14;
inline constexpr u32 kB1 = 15;
inline constexpr u32 kB3 = 16;
inline constexpr u32 kB4 = 17;
inline constexpr u32 kB6 = 18;
inline constexpr u32 kUnused = 19;
inline constexpr u32 kB2 = 20;
inline constexpr u32 kStrobed12 = 21;
inline constexpr u32 kStrobed8a = 22;  // shares its enable with kStrobed8b
inline constexpr u32 kStrobed8b = 23;
inline constexpr u32 kStrobed10 = 24;
inline constexpr u32 kStrobed6a = 25;  // shares its enable with kStrobed6b
inline constexpr u32 kStrobed6b = 26;
inline constexpr u32 kStrobed6c = 27;
inline constexpr u32 kChangeDetection = 28;
inline constexpr u32 kCompoundA = 29;  // counter 0
inline constexpr u32 kA6 = 30;
inline constexpr u32 kCompoundB = 31;  // counter 1
inline constexpr u32 kB9 = 32;

}  // namespace nACQPM::nZarvoInterruptSource
