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
// The board's FIFO option, from its timing description.
inline constexpr tField kFIFOOption = tZarvoMap::field(tZarvoMap::reg(116), nACQRT100::bit(0));

// The DMA channel that serves analog input (a select code, 0 for none), and the status bit that the
// transfers await at the end of an acquisition.
inline constexpr tRegister kAIDMASelectRegister = tZarvoMap::reg(76);
inline constexpr tField kAIDMASelect = tZarvoMap::field(kAIDMASelectRegister, nACQRT100::bits(3, 0));
inline constexpr tRegister kDMAStatus = tZarvoMap::reg(47);
inline constexpr tField kDMAStatusBusy = tZarvoMap::field(kDMAStatus, nACQRT100::bit(15));

// Opens and closes an analog-input programming sequence.
inline constexpr tRegister kSequence = tZarvoMap::reg(45);
inline constexpr u32 kSequenceOpen = 0x10;
inline constexpr u32 kSequenceClose = 0x100;

}  // namespace nACQPM::nAIRegister

namespace nACQPM::nAIRegister {

// The scanning front end: one configuration word per channel into the configuration FIFO, or the
// single-channel configuration register.
inline constexpr tField kConfigFIFOClear = tZarvoMap::field(tZarvoMap::reg(78), nACQRT100::bit(0));
inline constexpr tField kChannelConfig = tZarvoMap::whole(tZarvoMap::reg(77));
inline constexpr tRegister kSingleConfig = tZarvoMap::reg(99);
inline constexpr tField kSingleA = tZarvoMap::field(kSingleConfig, nACQRT100::bits(2, 0));
inline constexpr tField kSingleB = tZarvoMap::field(kSingleConfig, nACQRT100::bits(6, 3));
inline constexpr tField kSingleD = tZarvoMap::field(kSingleConfig, nACQRT100::bits(9, 7));
inline constexpr tField kSingleE = tZarvoMap::field(kSingleConfig, nACQRT100::bits(12, 10));
inline constexpr tField kSingleC = tZarvoMap::field(kSingleConfig, nACQRT100::bits(14, 13));
inline constexpr tField kSingleF = tZarvoMap::field(kSingleConfig, nACQRT100::bits(17, 15));
inline constexpr tField kSingleGain = tZarvoMap::field(kSingleConfig, nACQRT100::bits(20, 18));
inline constexpr tField kSingleBit21 = tZarvoMap::field(kSingleConfig, nACQRT100::bit(21));
inline constexpr tField kSingleRangeBit = tZarvoMap::field(kSingleConfig, nACQRT100::bit(22));
inline constexpr tField kSingleChannelMode = tZarvoMap::field(kSingleConfig, nACQRT100::bit(31));
inline constexpr tField kRangeSelect = nACQRT100::nZarvo::genericBit0(166);

}  // namespace nACQPM::nAIRegister

namespace nACQPM::nAIRegister {

// The timing engine.
inline constexpr tRegister kStartCommand = tZarvoMap::reg(1);
inline constexpr u32 kStartMode3 = 1, kStartMode2 = 4;
inline constexpr tRegister kTriggerConfig = tZarvoMap::reg(58);
inline constexpr tRegister kTimingControl = tZarvoMap::reg(2);
inline constexpr tRegister kSampleClockConfig = tZarvoMap::reg(14);
inline constexpr tRegister kThirdTriggerConfig = tZarvoMap::reg(17);
inline constexpr tRegister kTimingOption = tZarvoMap::reg(4);
inline constexpr tRegister kClockConfig = tZarvoMap::reg(3);
inline constexpr tRegister kPreTriggerCount = tZarvoMap::reg(6);
inline constexpr tRegister kPostTriggerCount = tZarvoMap::reg(7);

constexpr tField bitOf(tRegister r, u32 k) { return {r.index, 1u << k, k}; }
constexpr tField bitsOf(tRegister r, u32 high, u32 low) {
  return {r.index, ((1u << (high - low + 1)) - 1) << low, low};
}

}  // namespace nACQPM::nAIRegister
