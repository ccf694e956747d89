#pragma once
// The controller registers the analog-input primitives program, named for what they do there.
#include "source/acqrl/tZarvo.h"

namespace nACQPM::nAIRegister {

using nACQRT100::tZarvoMap;
using nACQRT100::nZarvo::tField;
using nACQRT100::nZarvo::tRegister;

// A strobe: the softcopy is cleared after each write.
inline constexpr tRegister kCommand = tZarvoMap::reg(0);
inline constexpr tField kCommandPulse = tZarvoMap::field(kCommand, nACQRT100::bit(0));
inline constexpr tField kADCReset = nACQRT100::nZarvo::genericBit0(165);

inline constexpr tRegister kStatus = tZarvoMap::reg(15);
inline constexpr tField kStatusBit5 = tZarvoMap::field(kStatus, nACQRT100::bit(5));
inline constexpr tField kStatusBit10 = tZarvoMap::field(kStatus, nACQRT100::bit(10));
inline constexpr tField kStatusBit11 = tZarvoMap::field(kStatus, nACQRT100::bit(11));
inline constexpr tField kFIFOEmpty = tZarvoMap::field(kStatus, nACQRT100::bit(12));
inline constexpr tField kFIFOHalfFull = tZarvoMap::field(kStatus, nACQRT100::bit(13));
inline constexpr tField kFIFOFull = tZarvoMap::field(kStatus, nACQRT100::bit(14));
inline constexpr tRegister kStatusAcknowledge = tZarvoMap::reg(39);
inline constexpr u32 kAcknowledgeBit11 = 0x800;

inline constexpr tField kFIFODataCondition = tZarvoMap::field(tZarvoMap::reg(3), nACQRT100::bits(7, 6));
inline constexpr tRegister kFIFOData = tZarvoMap::reg(74);
inline constexpr tField kFIFOClear = tZarvoMap::field(tZarvoMap::reg(75), nACQRT100::bit(0));

// Opens and closes an analog-input programming sequence.
inline constexpr tRegister kSequence = tZarvoMap::reg(45);
inline constexpr u32 kSequenceOpen = 0x10;
inline constexpr u32 kSequenceClose = 0x100;

}  // namespace nACQPM::nAIRegister
