#pragma once
// The register map of the timing and I/O controller: 173 registers of 8, 16 and 32 bits in one
// window, 22 lock groups, and the field interface on 32 of them. The registers carry no names; the
// system knows them by index (their declaration order) and window offset, as R<index>.
#include "platform/kosva/memory.h"
#include "source/acqrl/tFieldInfo.h"
#include "source/acqrl/tRegisterMap.h"

namespace nBUSDV100 {
class tBus;
}

namespace nACQRT100 {

// Fields by id of the registers with a field interface, with the ids that only the mask and shift
// tables carry.
namespace nZarvoFields {
inline constexpr auto kR5 =
    fieldTable<9>(0xFFFF, {{6, bits(7, 6)}, {8, bit(10)}}, {{1, bits(1, 0)}, {7, bits(9, 8)}});
inline constexpr auto kR16 =
    fieldTable<13>(0xFFFF, {{3, bit(4)}, {6, bit(7)}, {10, bits(13, 11)}, {11, bit(14)}, {12, bit(15)}},
                   {{1, bits(2, 0)}, {2, bit(3)}, {4, bit(5)}, {5, bit(6)}});
inline constexpr auto kR38 = fieldTable<14>(
    0xFFFF, {{2, bit(4)}, {4, bit(6)}, {8, bit(10)}, {9, bit(11)}, {10, bit(12)}, {13, bit(15)}},
    {{1, bits(3, 0)}, {6, bit(8)}, {7, bit(9)}, {12, bit(14)}});
inline constexpr auto kR39 = fieldTable<17>(
    0xFFFF, {{6, bit(5)}, {7, bit(6)}, {15, bit(14)}, {16, bit(15)}},
    {{8, bit(7)}, {9, bit(8)}, {10, bit(9)}, {11, bit(10)}, {12, bit(11)}, {13, bit(12)}, {14, bit(13)}});
inline constexpr auto kR44 = fieldRuns<17>(0xFFFF, 1, 16, 1);
inline constexpr auto kR46 = fieldTable<14>(0xFFFF, {{1, bit(0)},
                                                     {2, bit(1)},
                                                     {3, bit(2)},
                                                     {5, bit(4)},
                                                     {6, bit(5)},
                                                     {7, bit(6)},
                                                     {8, bit(7)},
                                                     {9, bits(11, 8)},
                                                     {10, bit(12)},
                                                     {11, bit(13)},
                                                     {12, bit(14)},
                                                     {13, bit(15)}});
inline constexpr auto kR47 = fieldTable<16>(0xFFFF, {{1, bit(0)},
                                                     {2, bit(1)},
                                                     {3, bit(2)},
                                                     {4, bit(3)},
                                                     {5, bit(4)},
                                                     {6, bit(5)},
                                                     {7, bit(6)},
                                                     {8, bit(7)},
                                                     {9, bits(9, 8)},
                                                     {10, bit(10)},
                                                     {11, bit(11)},
                                                     {14, bit(14)},
                                                     {15, bit(15)}});
inline constexpr auto kNibbles = fieldRuns<5>(0xFFFF, 1, 4, 4);
inline constexpr auto kR50 = fieldTable<17>(0xFFFF, {{1, bit(0)},
                                                     {2, bit(1)},
                                                     {3, bit(2)},
                                                     {9, bit(8)},
                                                     {10, bit(9)},
                                                     {11, bit(10)},
                                                     {12, bit(11)},
                                                     {13, bit(12)},
                                                     {14, bit(13)},
                                                     {15, bit(14)},
                                                     {16, bit(15)}});
inline constexpr auto kR63 = fieldTable<5>(0xFF, {{2, bit(1)}, {3, bit(2)}, {4, bits(7, 3)}}, {{1, bit(0)}});
inline constexpr auto kR67 = fieldRuns<33>(0xFFFFFFFF, 1, 32, 1);
inline constexpr auto kFiveBitTriples = fieldRuns<4>(0xFFFF, 1, 3, 5);
inline constexpr auto kR91 = fieldRuns<2>(0xFFFF, 1, 1, 5);
inline constexpr auto kR94 = fieldRuns<17>(0xFFFFFFFF, 1, 16, 2);
inline constexpr auto kR95 = fieldRuns<9>(0xFFFFFFFF, 1, 8, 2);
inline constexpr auto kR96 =
    fieldTable<5>(0xFFFF, {{4, bit(7)}}, {{1, bits(4, 0)}, {2, bit(5)}, {3, bit(6)}});
inline constexpr auto kR104 = fieldTable<9>(0xFFFFFFFF, {{1, bits(5, 0)}, {6, bit(10)}},
                                            {{5, bit(9)}, {7, bit(11)}, {8, bits(13, 12)}});
inline constexpr auto kR105 = fieldTable<9>(0xFFFFFFFF, {{1, bits(5, 0)}, {6, bit(10)}},
                                            {{4, bit(8)}, {5, bit(9)}, {7, bit(11)}, {8, bits(13, 12)}});
inline constexpr auto kBit0Of8 = fieldRuns<2>(0xFF, 1, 1, 1);
}  // namespace nZarvoFields

consteval std::array<tRegisterRow, 173> zarvoRegisters() {
  using namespace nZarvoFields;
  std::array<tRegisterRow, 173> r{{
      writeRegister(0x110, 16, 1).keeping(0x0000),
      strobeRegister(0x108, 16, 1),
      writeRegister(0x11A, 16, 1),
      writeRegister(0x1AE, 16, 1),
      writeRegister(0x19A, 16, 1),
      writeRegister(0x178, 16, 2).withFields(kR5),
      writeRegister(0x124, 32, 1),
      writeRegister(0x128, 32, 1),
      readRegister(0x184, 32),
      writeRegister(0x11C, 32, 1),
      writeRegister(0x120, 32, 1),
      readRegister(0x180, 32),
      writeRegister(0x12C, 32, 1),
      writeRegister(0x130, 32, 1),
      writeRegister(0x17C, 16, 1),
      readRegister(0x104, 16),
      writeRegister(0x17A, 16, 10).withFields(kR16).keeping(0xFFDF),
      writeRegister(0x17E, 16, 1),
      writeRegister(0x158, 32, 3),
      writeRegister(0x15C, 32, 3),
      readRegister(0x124, 32),
      writeRegister(0x10A, 16, 5).keeping(0x3C0E),
      writeRegister(0x112, 16, 3).keeping(0x181E),
      writeRegister(0x14C, 16, 4),
      writeRegister(0x14E, 16, 3),
      writeRegister(0x1AC, 16, 4),
      writeRegister(0x18C, 16, 3),
      writeRegister(0x19C, 16, 3),
      writeRegister(0x184, 16, 4),
      readRegister(0x10C, 16),
      readRegister(0x106, 16),
      writeRegister(0x186, 16),
      writeRegister(0x160, 32, 3),
      writeRegister(0x164, 32, 3),
      readRegister(0x128, 32),
      writeRegister(0x150, 32, 3),
      writeRegister(0x154, 32, 3),
      readRegister(0x120, 32),
      writeRegister(0x170, 16, 11).withFields(kR38),
      strobeRegister(0x104, 16, 9).withFields(kR39),
      writeRegister(0x192, 16, 9),
      strobeRegister(0x106, 16, 9),
      writeRegister(0x176, 16, 9),
      writeRegister(0x196, 16, 9),
      writeRegister(0x172, 16, 14).zeroedOnReset().withFields(kR44),
      strobeRegister(0x190, 16, 13),
      readRegister(0x13A, 16).withFields(kR46),
      readRegister(0x136, 16).withFields(kR47),
      writeRegister(0x1A2, 16, 12).withFields(kNibbles),
      writeRegister(0x19E, 16, 12).withFields(kNibbles),
      writeRegister(0x174, 16, 12).withFields(kR50),
      writeRegister(0x1A0, 16, 12).withFields(kNibbles),
      writeRegister(0x1B8, 16).keeping(0xFFF7),
      writeRegister(0x1BA, 16).keeping(0xFFF7),
      readRegister(0x1B8, 16),
      readRegister(0x1BA, 16),
      writeRegister(0x007, 8, 21),
      writeRegister(0x013, 8).keeping(0xBF),
      writeRegister(0x118, 16, 1),
      writeRegister(0x180, 16, 1),
      readRegister(0x009, 8),
      writeRegister(0x011, 8),
      readRegister(0x007, 8),
      writeRegister(0x015, 8, 15).withFields(kR63),
      writeRegister(0x21C, 8),
      writeRegister(0x024, 32, 8).zeroedOnReset(),
      readRegister(0x024, 32),
      writeRegister(0x028, 32, 8).zeroedOnReset().withFields(kR67),
      writeRegister(0x0A0, 8),
      writeRegister(0x0A1, 8).keeping(0xF0),
      readRegister(0x0A1, 8),
      writeRegister(0x088, 8),
      readRegister(0x088, 8),
      writeRegister(0x08C, 8),
      readRegister(0x01C, 32),
      writeRegister(0x1A6, 16, 17).keeping(0xFFFE),
      writeRegister(0x009, 8, 19),
      writeRegister(0x05E, 16),
      writeRegister(0x1A4, 16, 16).keeping(0xFFFE),
      writeRegister(0x0A4, 32).keeping(0x00000000),
      writeRegister(0x1A8, 16, 18).keeping(0xFFFE),
      writeRegister(0x082, 16),
      readRegister(0x084, 16),
      writeRegister(0x00B, 8, 20),
      writeRegister(0x00F, 8),
      writeRegister(0x0A3, 8),
      writeRegister(0x1D0, 16, 14).zeroedOnReset().withFields(kFiveBitTriples),
      writeRegister(0x1D2, 16, 14).zeroedOnReset().withFields(kFiveBitTriples),
      writeRegister(0x1D4, 16, 14).zeroedOnReset().withFields(kFiveBitTriples),
      writeRegister(0x1D6, 16, 14).zeroedOnReset().withFields(kFiveBitTriples),
      writeRegister(0x1D8, 16, 14).zeroedOnReset().withFields(kFiveBitTriples),
      writeRegister(0x1DA, 16, 14).zeroedOnReset().withFields(kR91),
      readRegister(0x1DC, 16),
      writeRegister(0x1DE, 16, 8).zeroedOnReset(),
      writeRegister(0x0B0, 32, 14).withFields(kR94),
      writeRegister(0x0B4, 32, 14).withFields(kR95),
      writeRegister(0x1C4, 16, 11).withFields(kR96),
      writeRegister(0x1C6, 16, 11),
      readRegister(0x1C8, 16),
      writeRegister(0x218, 32),
      readRegister(0x220, 32),
      writeRegister(0x220, 32),
      readRegister(0x224, 32),
      strobeRegister(0x224, 32),
      writeRegister(0x228, 32, 6).withFields(kR104),
      writeRegister(0x22C, 32, 7).withFields(kR105),
      writeRegister(0x230, 32),
      writeRegister(0x234, 32),
      writeRegister(0x240, 32),
      readRegister(0x240, 32),
      writeRegister(0x244, 32),
      readRegister(0x244, 32),
      strobeRegister(0x248, 32),
      strobeRegister(0x24C, 32),
      strobeRegister(0x250, 32),
      strobeRegister(0x254, 32),
      writeRegister(0x0BC, 8),
  }};
  for (u32 i = 117; i <= 120; ++i) r[i] = writeRegister(0x268 + (i - 117), 8).genericRecord();
  for (u32 i = 121; i <= 136; ++i) r[i] = writeRegister(0x0C2 + 4 * (i - 121), 8, 3).genericRecord();
  for (u32 i = 137; i <= 140; ++i) r[i] = writeRegister(0x0C3 + 4 * (i - 137), 8, 3).genericRecord();
  // Write-and-clear registers: the softcopy is 0 after each write.
  for (u32 i = 141; i <= 156; ++i) {
    r[i] = writeRegister(0x0C0 + 4 * (i - 141), 32).zeroedOnReset().genericRecord().keeping(0);
  }
  r[157] = writeRegister(0x040, 32);
  for (u32 i = 158; i <= 164; ++i) r[i] = writeRegister(0x044 + 2 * (i - 158), 16).genericRecord();
  r[165] = writeRegister(0x064, 8, 22).zeroedOnReset().genericRecord().withFields(kBit0Of8);
  for (u32 i = 166; i <= 172; ++i) {
    r[i] = writeRegister(0x261 + (i - 166), 8, 22).zeroedOnReset().genericRecord().withFields(kBit0Of8);
  }
  return r;
}

struct tZarvoLayout {
  static constexpr u32 kGroupCount = 22;
  static constexpr const char* kComponent = nERTRC100::kComponentModule;
  static constexpr bool kStrobeFlushDoesNothing = true;
  static constexpr bool kUnsupportedReadKeepsErrorValue = true;

  static constexpr std::array<tRegisterRow, 173> kRegisters = zarvoRegisters();
};

using tZarvoMap = tRegisterMap<tZarvoLayout>;

// A register id: the register index in bits 0-24. A field id: the number of a field within its
// register, 0 for the whole register. A field descriptor: one field of the map in one word (see
// fieldDescriptor).
using tZarvoRegisterId = u32;
using tZarvoFieldId = u32;
using tZarvoFieldDescriptor = u32;

// Field mask and shift by register index; the routing code reads it by field descriptor.
inline constexpr tFieldInfoArray<173> kZarvoFieldInfo{tZarvoLayout::kRegisters};

// The map of one board. Its creator hands in the board's bus and the handle of the controller
// window; after construction every write register is dirty, so the first flush of each writes it.
//
// Construction fails, with the status holding the error, when a group lock cannot be opened or the
// bus has no window for the handle; the creator then destroys the map.
class tZarvo final : public nKOSVA::tAllocated, public tZarvoMap {
 public:
  using iFieldRegister = nACQRT100::iFieldRegister;
  using tRegisterGroup = nACQRT100::tRegisterGroup;

  tZarvo(nBUSDV100::tBus* bus, u32 windowHandle, tStatus2* status);
  ~tZarvo() = default;

  // Marks every write register dirty, zeroes those that reset to 0 and clears the read registers'
  // softcopies. It writes no hardware.
  void reset(tStatus2* status) { resetRegisters(status); }

  nBUSDV100::tBus* getBus() const { return bus_; }

 private:
  void initialize(volatile u8* windowBase, tStatus2* status);

  nBUSDV100::tBus* bus_;
};

// The registers and fields that code names, R<index> for the register of that index. A field's
// setter keeps the bits of the value that fall into it; one-bit fields take bit 0.
namespace nZarvo {
using tField = tZarvoMap::tField;
using tRegister = tZarvoMap::tRegister;
using tGroupLocks = nACQRT100::tGroupLocks<tZarvoMap>;

template <std::size_t N>
consteval std::array<tField, N> runsOf(tRegister r, u32 width) {
  std::array<tField, N> fields{};
  for (u32 k = 0; k < N; ++k) fields[k] = tZarvoMap::field(r, bits(k * width + width - 1, k * width));
  return fields;
}

inline constexpr tRegister kR0 = tZarvoMap::reg(0);
inline constexpr tRegister kR2 = tZarvoMap::reg(2);
inline constexpr tField kR2Bit1 = tZarvoMap::field(kR2, bit(1));
inline constexpr tField kR2Bit2 = tZarvoMap::field(kR2, bit(2));
inline constexpr tRegister kR3 = tZarvoMap::reg(3);
inline constexpr tField kR3Bit9 = tZarvoMap::field(kR3, bit(9));
inline constexpr tField kR3Bit10 = tZarvoMap::field(kR3, bit(10));
inline constexpr tRegister kR4 = tZarvoMap::reg(4);
// Its timer load writes it with writeAndClear: the softcopy is 0 after the load.
inline constexpr tRegister kR9 = tZarvoMap::reg(9);
inline constexpr tRegister kR14 = tZarvoMap::reg(14);
inline constexpr tField kR14Bit6 = tZarvoMap::field(kR14, bit(6));
inline constexpr tRegister kR16 = tZarvoMap::reg(16);
// Analog trigger: mode code in bits 0-2, enable in bit 3, the extra enable of two modes in bit 5.
inline constexpr tField kR16Bits0To2 = tZarvoMap::field(kR16, bits(2, 0));
inline constexpr tField kR16Bit3 = tZarvoMap::field(kR16, bit(3));
inline constexpr tField kR16Bit4 = tZarvoMap::field(kR16, bit(4));
inline constexpr tField kR16Bit5 = tZarvoMap::field(kR16, bit(5));  // sent once: cleared after each write
inline constexpr tField kR16Bit7 = tZarvoMap::field(kR16, bit(7));
inline constexpr tField kR16Bits11To13 = tZarvoMap::field(kR16, bits(13, 11));
inline constexpr tField kR16Bit14 = tZarvoMap::field(kR16, bit(14));
inline constexpr tField kR16Bit15 = tZarvoMap::field(kR16, bit(15));
inline constexpr tRegister kR17 = tZarvoMap::reg(17);
inline constexpr tField kR17Bits7To11 = tZarvoMap::field(kR17, bits(11, 7));
inline constexpr tField kR17Bit12 = tZarvoMap::field(kR17, bit(12));
inline constexpr tField kR17Bit13 = tZarvoMap::field(kR17, bit(13));
inline constexpr tField kR17Bit14 = tZarvoMap::field(kR17, bit(14));
inline constexpr tField kR17Bit15 = tZarvoMap::field(kR17, bit(15));
inline constexpr tRegister kR21 = tZarvoMap::reg(21);
inline constexpr tRegister kR22 = tZarvoMap::reg(22);
inline constexpr tField kR22Bit7 = tZarvoMap::field(kR22, bit(7));
inline constexpr tRegister kR27 = tZarvoMap::reg(27);
inline constexpr tField kR27Bit4 = tZarvoMap::field(kR27, bit(4));
inline constexpr tRegister kR32 = tZarvoMap::reg(32);
inline constexpr tField kR32Whole = tZarvoMap::whole(kR32);
inline constexpr tRegister kR38 = tZarvoMap::reg(38);
inline constexpr tField kR38Bit4 = tZarvoMap::field(kR38, bit(4));
inline constexpr tField kR38Bit6 = tZarvoMap::field(kR38, bit(6));
inline constexpr tField kR38Bit10 = tZarvoMap::field(kR38, bit(10));
inline constexpr tField kR38Bit11 = tZarvoMap::field(kR38, bit(11));
inline constexpr tField kR38Bit12 = tZarvoMap::field(kR38, bit(12));
inline constexpr tField kR38Bit15 = tZarvoMap::field(kR38, bit(15));  // frequency output enable
// Frequency output: divisor code and option bit.
inline constexpr tField kR38FreqOutDivisor = tZarvoMap::field(kR38, bits(3, 0));
inline constexpr tField kR38FreqOutOption = tZarvoMap::field(kR38, bit(14));
inline constexpr tRegister kR44 = tZarvoMap::reg(44);
inline constexpr tField kR44Whole = tZarvoMap::whole(kR44);
inline constexpr std::array<tField, 16> kR44Bits = runsOf<16>(kR44, 1);
inline constexpr tRegister kR46 = tZarvoMap::reg(46);
inline constexpr tRegister kR47 = tZarvoMap::reg(47);
inline constexpr tRegister kR50 = tZarvoMap::reg(50);
inline constexpr tField kR50Whole = tZarvoMap::whole(kR50);
inline constexpr std::array<tField, 16> kR50Bits = runsOf<16>(kR50, 1);  // bits 0-2 and 8-15 are named
inline constexpr tRegister kR58 = tZarvoMap::reg(58);
inline constexpr tField kR58Bit0 = tZarvoMap::field(kR58, bit(0));
inline constexpr tField kR58Bits6To10 = tZarvoMap::field(kR58, bits(10, 6));
// The analog trigger's source selection.
inline constexpr tRegister kR73 = tZarvoMap::reg(73);
inline constexpr tField kR73Bits0To1 = tZarvoMap::field(kR73, bits(1, 0));
inline constexpr tRegister kR67 = tZarvoMap::reg(67);
inline constexpr tField kR67Whole = tZarvoMap::whole(kR67);
inline constexpr std::array<tField, 32> kR67Bits = runsOf<32>(kR67, 1);
// Interrupt acknowledge: bits 0-3 strobe, the softcopy keeps bits 4-7 after each write.
inline constexpr tRegister kR69 = tZarvoMap::reg(69);
inline constexpr std::array<tField, 4> kR69Acknowledge = runsOf<4>(kR69, 1);
inline constexpr tRegister kR79 = tZarvoMap::reg(79);
// The EEPROM status: bit 0 while the part is busy with a write.
inline constexpr tRegister kR82 = tZarvoMap::reg(82);
inline constexpr tRegister kR94 = tZarvoMap::reg(94);
inline constexpr std::array<tField, 16> kR94Pairs = runsOf<16>(kR94, 2);
inline constexpr tRegister kR95 = tZarvoMap::reg(95);
inline constexpr std::array<tField, 8> kR95Pairs = runsOf<8>(kR95, 2);
// The phase-locked loop: reference code and run bits in R96, the dividers and the enable in R97,
// the lock bit in R98.
inline constexpr tRegister kR96 = tZarvoMap::reg(96);
inline constexpr tField kR96PLLReference = tZarvoMap::field(kR96, bits(4, 0));
inline constexpr tField kR96Bit5 = tZarvoMap::field(kR96, bit(5));
inline constexpr tField kR96Bit6 = tZarvoMap::field(kR96, bit(6));
inline constexpr tRegister kR97 = tZarvoMap::reg(97);
inline constexpr tField kR97PLLFieldA = tZarvoMap::field(kR97, bits(7, 0));
inline constexpr tField kR97PLLFieldB = tZarvoMap::field(kR97, bits(11, 8));
inline constexpr tField kR97Bit12 = tZarvoMap::field(kR97, bit(12));
inline constexpr tField kR97Bits13To14 = tZarvoMap::field(kR97, bits(14, 13));
inline constexpr tRegister kR98 = tZarvoMap::reg(98);
inline constexpr tField kR98PLLLocked = tZarvoMap::field(kR98, bit(0));
// Register runs with generic records: 8 bits at 117-140, 32-bit write-and-clear at 141-156, 16 bits
// at 158-164, and 165-172 (8 bits, bit 0 named).
consteval tRegister genericRegister(u32 index) {
  if (!tZarvoMap::kRows[index].generic) throw "not a generic record";
  return tZarvoMap::reg(index);
}
consteval tField genericBit0(u32 index) {
  if (index < 165) throw "bit 0 is named on 165-172 only";
  return tZarvoMap::field(genericRegister(index), bit(0));
}
// The calibration PWM, and the analog trigger's two levels.
inline constexpr tRegister kR157 = tZarvoMap::reg(157);
inline constexpr tField kR157Whole = tZarvoMap::whole(kR157);
inline constexpr tField kR158Whole = tZarvoMap::whole(genericRegister(158));
inline constexpr tField kR159Whole = tZarvoMap::whole(genericRegister(159));
}  // namespace nZarvo

}  // namespace nACQRT100
