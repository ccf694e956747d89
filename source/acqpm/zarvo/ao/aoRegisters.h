/*
 * Names rows of the board's register map for their use in analog output. A constant is either a
 * whole register, a field cut out of one, or a plain mask to test or strobe on a whole register.
 * The consteval functions turn a channel number into a row at compile time, and the assertions at
 * the end tie a sample of the row numbers to bus offsets, so that a shifted table stops the build.
 */
#pragma once
// The controller registers the analog-output primitives program, named for what they do there.
#include "source/acqrl/tZarvo.h"

namespace nACQPM::nAORegister {

using nACQRT100::bit;
using nACQRT100::bits;
using nACQRT100::tZarvoMap;
using nACQRT100::nZarvo::tField;
using nACQRT100::nZarvo::tRegister;

// Opens and closes an analog-output programming sequence.
inline constexpr tRegister kSequence = tZarvoMap::reg(45);
// Both values go to the same register: a sequence starts with a strobe of the open value and must
// end with a strobe of the close value.
inline constexpr u32 kSequenceOpen = 0x20;
inline constexpr u32 kSequenceClose = 0x200;

// Status (read) and its acknowledge (write) share window 0x106.
inline constexpr tRegister kStatus = tZarvoMap::reg(30);
// A row of its own keeps acknowledge values out of the status softcopy, which the interrupt
// handler tests.
inline constexpr tRegister kStatusAcknowledge = tZarvoMap::reg(41);
inline constexpr tRegister kStatus2 = tZarvoMap::reg(29);
inline constexpr u32 kDataRequestBit = 1u << 1;
inline constexpr u32 kUpdateBit = 1u << 5;
// Bit 6 is used twice: in kStatus it is the stop, in kStatus2 it is the load register in use. The
// mask must go with the right register.
inline constexpr u32 kStopSeenBit = 1u << 6;
// Status 2: the interval load register B is the one in use.
inline constexpr u32 kLoadBInUseBit = 1u << 6;
// The end and start-trigger bits are again tested on kStatus, not on kStatus2.
inline constexpr u32 kGenerationEndBit = 1u << 7;
inline constexpr u32 kStartTriggerBit = 1u << 8;
inline constexpr u32 kErrorBit = 1u << 9;
inline constexpr u32 kFIFOEmptyBit = 1u << 12;
inline constexpr u32 kFIFOHalfFullBit = 1u << 13;
inline constexpr u32 kFIFOFullBit = 1u << 14;
// Acknowledge bits do not sit where their status bits do. The update is seen in bit 5 and
// acknowledged with 0x400, bit 10; the end of a generation is seen in bit 7 and acknowledged with
// kAcknowledgeStopB, bit 8.
inline constexpr u32 kAcknowledgeStopA = 0x80;
inline constexpr u32 kAcknowledgeStopB = 0x100;
inline constexpr u32 kAcknowledgeUpdate = 0x400;
inline constexpr u32 kAcknowledgeError = 0x2000;

// Command 2 keeps only 0x3C0E of its softcopy after each write; command keeps 0x181E.
inline constexpr tRegister kCommand2 = tZarvoMap::reg(21);
// 0x3C0E covers bits 1 to 3 and 10 to 13. Bits 0, 5, 7, 14 and 15 therefore drop out of the
// softcopy after a write and act as strobes, while the two latch bits, 10 and 12, stay set until 0
// is written.
inline constexpr tField kSoftwareStart = tZarvoMap::field(kCommand2, bit(0));
inline constexpr tField kEndStrobe = tZarvoMap::field(kCommand2, bit(5));
inline constexpr tField kSwitchLoad = tZarvoMap::field(kCommand2, bit(7));
inline constexpr tField kLatchBufferCounter = tZarvoMap::field(kCommand2, bit(10));
inline constexpr tField kLatchUpdateCounter = tZarvoMap::field(kCommand2, bit(12));
inline constexpr tField kStopRequestA = tZarvoMap::field(kCommand2, bit(14));
inline constexpr tField kStopRequestB = tZarvoMap::field(kCommand2, bit(15));
inline constexpr tRegister kCommand = tZarvoMap::reg(22);
// 0x181E covers bits 1 to 4, 11 and 12, so bits 0, 9 and 13 below are strobes that a later write
// of the register does not repeat.
inline constexpr tField kSoftwareUpdate = tZarvoMap::field(kCommand, bit(0));
inline constexpr tField kLoadStrobe = tZarvoMap::field(kCommand, bit(9));
inline constexpr tField kHalt = tZarvoMap::field(kCommand, bit(13));

inline constexpr tRegister kMode = tZarvoMap::reg(23);  // 0x14C
// The three mode fields are 2, 3 and 5 bits wide and take values up to 3, 7 and 31.
inline constexpr tField kModeBits6To7 = tZarvoMap::field(kMode, bits(7, 6));
inline constexpr tField kModeBits8To10 = tZarvoMap::field(kMode, bits(10, 8));
inline constexpr tField kModeBits11To15 = tZarvoMap::field(kMode, bits(15, 11));
inline constexpr tRegister kMode2 = tZarvoMap::reg(24);  // 0x14E
inline constexpr tField kLoadSelect = tZarvoMap::field(kMode2, bit(7));
inline constexpr tRegister kTimebase = tZarvoMap::reg(25);
inline constexpr tField kTimebaseBits0To1 = tZarvoMap::field(kTimebase, bits(1, 0));
inline constexpr tField kExternalTimebaseOption = tZarvoMap::field(kTimebase, bit(3));
// Five bits, so a source code of 0 to 31. The code has no effect on whether the external timebase
// is used; bit 15 decides that.
inline constexpr tField kExternalTimebaseSource = tZarvoMap::field(kTimebase, bits(14, 10));
inline constexpr tField kExternalTimebase = tZarvoMap::field(kTimebase, bit(15));
inline constexpr tRegister kControlFlags = tZarvoMap::reg(26);
inline constexpr tField kControlFlag = tZarvoMap::field(kControlFlags, bit(1));
inline constexpr tRegister kArmOptions = tZarvoMap::reg(27);
inline constexpr tField kArmWithFIFO = tZarvoMap::field(kArmOptions, bit(10));
inline constexpr tRegister kHoldRegister = tZarvoMap::reg(28);
inline constexpr tField kHold = tZarvoMap::field(kHoldRegister, bit(12));
inline constexpr tRegister kStartTrigger = tZarvoMap::reg(31);
inline constexpr tField kStartTriggerSource = tZarvoMap::field(kStartTrigger, bits(4, 0));

// Both load registers take the interval less one: an interval of 100 is written as 99.
inline constexpr tRegister kIntervalLoadA = tZarvoMap::reg(35);
inline constexpr tRegister kIntervalLoadB = tZarvoMap::reg(36);
// The update and buffer counters are read through their latch bits in command 2 while a generation
// runs.
inline constexpr tRegister kUpdateCounter = tZarvoMap::reg(34);
inline constexpr tRegister kBufferCounter = tZarvoMap::reg(20);
inline constexpr tRegister kCounterC = tZarvoMap::reg(37);

inline constexpr tRegister kPFIDirection = tZarvoMap::reg(44);
inline constexpr tField kPFILine5Output = nACQRT100::nZarvo::kR44Bits[5];

// The output FIFO: its data register, its reset pulse, the condition sources of register C and the
// DMA channel that feeds it (a select code, 0 for none; bits 0-3 belong to analog input).
inline constexpr tRegister kFIFOData = tZarvoMap::reg(79);
inline constexpr tRegister kFIFOResetRegister = tZarvoMap::reg(80);
inline constexpr tField kFIFOReset = tZarvoMap::field(kFIFOResetRegister, bit(0));
inline constexpr tRegister kConditionStatus = tZarvoMap::reg(70);
inline constexpr tRegister kConditionAcknowledgeRegister = tZarvoMap::reg(69);
inline constexpr auto kConditionAcknowledge = nACQRT100::nZarvo::kR69Acknowledge;
inline constexpr tField kConditionAcknowledgeAll =
    tZarvoMap::field(kConditionAcknowledgeRegister, bits(3, 0));
inline constexpr tRegister kDMASelectRegister = tZarvoMap::reg(76);
// The register is shared with analog input, so writers must change this field and not the whole
// register.
inline constexpr tField kAODMASelect = tZarvoMap::field(kDMASelectRegister, bits(7, 4));
// Channel position j: the place of channel j in the scan, 15 when it is not scanned.
consteval tField channelPosition(u32 j) { return tZarvoMap::field(tZarvoMap::reg(121 + j), bits(3, 0)); }
// Channels 0 to 15 use rows 121 to 136. A position has four bits, and as 15 means not scanned, the
// places in a scan run from 0 to 14.
inline constexpr u32 kPositionCount = 16;
inline constexpr u32 kNotScanned = 15;

// The DACs: configuration and value of channel c, its source extension, the PWM pairs, and the ground
// reference.
inline constexpr u32 kDACChannels = 4;
inline constexpr u32 kPWMChannels = 2;
// The channel must be below kDACChannels: four configurations fill rows 137 to 140, and
// dacConfiguration(4) would be row 141, which is dacValue(0).
consteval tRegister dacConfiguration(u32 c) { return nACQRT100::nZarvo::genericRegister(137 + c); }
consteval tRegister dacValue(u32 c) { return nACQRT100::nZarvo::genericRegister(141 + c); }
consteval tField dacSourceExtension(u32 c) { return nACQRT100::nZarvo::genericBit0(169 + c); }
consteval tField dacField(u32 c, nACQRT100::tFieldRow row) {
  return tZarvoMap::field(dacConfiguration(c), row);
}
// Coarse and fine parts are 10 bits each, 0 to 1023. The channel must be below kPWMChannels, since
// pwmCoarse(2) would be row 160, the fine part of channel 0.
consteval tField pwmCoarse(u32 c) { return tZarvoMap::field(tZarvoMap::reg(158 + c), bits(9, 0)); }
consteval tField pwmFine(u32 c) { return tZarvoMap::field(tZarvoMap::reg(160 + c), bits(9, 0)); }
inline constexpr tRegister kGroundReferenceRegister = tZarvoMap::reg(85);
inline constexpr tField kGroundReference = tZarvoMap::field(kGroundReferenceRegister, bit(0));

// The first check proves that status and acknowledge share one window; the others pin the first
// row of each indexed group and a few single registers.
static_assert(tZarvoMap::kRows[30].offset == 0x106 && tZarvoMap::kRows[41].offset == 0x106);
static_assert(tZarvoMap::kRows[79].offset == 0x0A4 && tZarvoMap::kRows[80].offset == 0x1A8);
static_assert(tZarvoMap::kRows[85].offset == 0x0A3 && tZarvoMap::kRows[28].offset == 0x184);
static_assert(tZarvoMap::kRows[121].offset == 0x0C2 && tZarvoMap::kRows[137].offset == 0x0C3);
static_assert(tZarvoMap::kRows[141].offset == 0x0C0 && tZarvoMap::kRows[158].offset == 0x044);
static_assert(tZarvoMap::kRows[160].offset == 0x048 && tZarvoMap::kRows[169].offset == 0x264);

}  // namespace nACQPM::nAORegister
