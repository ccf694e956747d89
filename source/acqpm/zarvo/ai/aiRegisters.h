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

// The timing engine. Sources are codes of the board's enum tables; w<n> is the trigger block's word
// n, which the user-mode side sets and the controller only passes on: bits named by position are
// those that nothing here interprets beyond the word or record field that feeds them.
inline constexpr tRegister kStartCommand = tZarvoMap::reg(1);
inline constexpr u32 kStartMode3 = 1, kStartMode2 = 4;
// Strobes of the command register: the counter load pulse, the arm command, and the two bits that
// add the internal sample-interval timer to it.
inline constexpr u32 kCommandLoadCounters = 1u << 5;
inline constexpr u32 kCommandArm = 1u << 6 | 1u << 10;
inline constexpr u32 kCommandArmInternalTimer = 1u << 8 | 1u << 12;

// The start trigger (w0, w1), the convert clock (w11, w12), the timing record's internal
// sample-interval timer, and bit 0, which a counted acquisition sets from the record.
inline constexpr tRegister kTriggerConfig = tZarvoMap::reg(58);
inline constexpr tField kTriggerConfigBit0 = tZarvoMap::field(kTriggerConfig, nACQRT100::bit(0));
inline constexpr tField kNoRetriggering = tZarvoMap::field(kTriggerConfig, nACQRT100::bit(1));
inline constexpr tField kInternalSampleTimer = tZarvoMap::field(kTriggerConfig, nACQRT100::bit(3));
inline constexpr tField kConvertBit4 = tZarvoMap::field(kTriggerConfig, nACQRT100::bit(4));
inline constexpr tField kStartTriggerEdge = tZarvoMap::field(kTriggerConfig, nACQRT100::bit(5));
inline constexpr tField kConvertSource = tZarvoMap::field(kTriggerConfig, nACQRT100::bits(10, 6));
inline constexpr tField kStartTriggerSource = tZarvoMap::field(kTriggerConfig, nACQRT100::bits(15, 11));

// Retriggering sets bits 1, 2 and 13 and loads the post-trigger count; bit 12 comes from the timing
// record; arm opens the two gates as the sample clock and the timer ask, disarm leaves both set.
inline constexpr tRegister kTimingControl = tZarvoMap::reg(2);
inline constexpr tField kRetriggerBit1 = tZarvoMap::field(kTimingControl, nACQRT100::bit(1));
inline constexpr tField kRetriggerBit2 = tZarvoMap::field(kTimingControl, nACQRT100::bit(2));
inline constexpr tField kTimingControlBit12 = tZarvoMap::field(kTimingControl, nACQRT100::bit(12));
inline constexpr tField kRetriggering = tZarvoMap::field(kTimingControl, nACQRT100::bit(13));
inline constexpr tField kGateA = tZarvoMap::field(kTimingControl, nACQRT100::bit(14));
inline constexpr tField kGateB = tZarvoMap::field(kTimingControl, nACQRT100::bit(15));

// The sample clock (w3 to w6) and the second trigger (w7 to w10).
inline constexpr tRegister kSampleClockConfig = tZarvoMap::reg(14);
inline constexpr tField kSampleClockSource = tZarvoMap::field(kSampleClockConfig, nACQRT100::bits(4, 0));
inline constexpr tField kSampleClockBit5 = tZarvoMap::field(kSampleClockConfig, nACQRT100::bit(5));
inline constexpr tField kSampleClockBit6 = tZarvoMap::field(kSampleClockConfig, nACQRT100::bit(6));
inline constexpr tField kSampleClockBit15 = tZarvoMap::field(kSampleClockConfig, nACQRT100::bit(15));
inline constexpr tField kSecondTriggerSource = tZarvoMap::field(kSampleClockConfig, nACQRT100::bits(11, 7));
inline constexpr tField kSecondTriggerBit12 = tZarvoMap::field(kSampleClockConfig, nACQRT100::bit(12));
inline constexpr tField kSecondTriggerBit13 = tZarvoMap::field(kSampleClockConfig, nACQRT100::bit(13));
inline constexpr tField kSecondTriggerBit14 = tZarvoMap::field(kSampleClockConfig, nACQRT100::bit(14));

// The third trigger (w16 to w19) and its clock (w20 to w23).
inline constexpr tRegister kThirdTriggerConfig = tZarvoMap::reg(17);
inline constexpr tField kThirdTriggerSource = tZarvoMap::field(kThirdTriggerConfig, nACQRT100::bits(4, 0));
inline constexpr tField kThirdTriggerBit5 = tZarvoMap::field(kThirdTriggerConfig, nACQRT100::bit(5));
inline constexpr tField kThirdTriggerBit6 = tZarvoMap::field(kThirdTriggerConfig, nACQRT100::bit(6));
inline constexpr tField kThirdTriggerBit15 = tZarvoMap::field(kThirdTriggerConfig, nACQRT100::bit(15));
inline constexpr tField kThirdClockSource = tZarvoMap::field(kThirdTriggerConfig, nACQRT100::bits(11, 7));
inline constexpr tField kThirdClockBit12 = tZarvoMap::field(kThirdTriggerConfig, nACQRT100::bit(12));
inline constexpr tField kThirdClockBit13 = tZarvoMap::field(kThirdTriggerConfig, nACQRT100::bit(13));
inline constexpr tField kThirdClockBit14 = tZarvoMap::field(kThirdTriggerConfig, nACQRT100::bit(14));

inline constexpr tRegister kTimingOption = tZarvoMap::reg(4);
inline constexpr tField kTimingOptionBit6 = tZarvoMap::field(kTimingOption, nACQRT100::bit(6));

// The timebase clock (w13, w14), the sample clock's internal flag (w15), bit 11 (w2) and two bits
// of the timing record; shares its register with the FIFO's data condition.
inline constexpr tRegister kClockConfig = tZarvoMap::reg(3);
inline constexpr tField kClockSource = tZarvoMap::field(kClockConfig, nACQRT100::bits(4, 0));
inline constexpr tField kClockBit5 = tZarvoMap::field(kClockConfig, nACQRT100::bit(5));
inline constexpr tField kSampleClockInternal = tZarvoMap::field(kClockConfig, nACQRT100::bit(8));
inline constexpr tField kClockBit9 = tZarvoMap::field(kClockConfig, nACQRT100::bit(9));
inline constexpr tField kClockBit10 = tZarvoMap::field(kClockConfig, nACQRT100::bit(10));
inline constexpr tField kClockBit11 = tZarvoMap::field(kClockConfig, nACQRT100::bit(11));

// The counts of the counted acquisition, 32 bits each, loaded with the count less 1.
inline constexpr tRegister kPreTriggerCount = tZarvoMap::reg(6);
inline constexpr tField kPreTriggerCountValue = tZarvoMap::whole(kPreTriggerCount);
inline constexpr tRegister kPostTriggerCount = tZarvoMap::reg(7);
inline constexpr tField kPostTriggerCountValue = tZarvoMap::whole(kPostTriggerCount);

static_assert(tZarvoMap::kRows[58].offset == 0x118 && tZarvoMap::kRows[2].offset == 0x11A);
static_assert(tZarvoMap::kRows[14].offset == 0x17C && tZarvoMap::kRows[17].offset == 0x17E);
static_assert(tZarvoMap::kRows[4].offset == 0x19A && tZarvoMap::kRows[3].offset == 0x1AE);
static_assert(tZarvoMap::kRows[6].offset == 0x124 && tZarvoMap::kRows[7].offset == 0x128);

}  // namespace nACQPM::nAIRegister
