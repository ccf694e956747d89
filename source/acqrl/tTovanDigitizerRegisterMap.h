#pragma once
// The register map of the lab station's USB digitizer: 30 registers of 32 bits in a window that is
// reached only through register-access requests of its USB bus, so every flush and every read is a
// request. Clients set fields in the softcopies and flush; an unchanged field leaves its register
// clean, and a clean register costs no request.
//
// Register index, not window offset, names a register everywhere: registers 16 and 17 are the write
// and read side of 0x4C. Operations the kind of a register does not support raise -50150.
#include "platform/kosva/memory.h"
#include "source/acqrl/tRegisterMap.h"

namespace nACQRT100 {

enum tTovanDigitizerRegister : u32 {
  kDigitizerRead00,
  kAcquisitionControl,
  kPostTriggerCount,  // Write08
  kPreTriggerCount,   // Write0C
  kDigitizerWrite10,
  kDigitizerWrite14,
  kChannel0FrontEnd,
  kChannel1FrontEnd,
  kSampleClockDivider,
  kDigitizerWrite30,
  kTriggerLine3,
  kTriggerLevels,  // Write38
  kTriggerLine2,
  kDigitizerWrite40,
  kDigitizerWrite44,
  kChannelRelays,
  kTimingHandshakeWrite,  // Write4C
  kTimingHandshakeRead,   // Read4C
  kDigitizerReadWrite60,
  kDigitizerRead68,
  kDigitizerRead80,
  kDigitizerRead84,
  kDigitizerWrite18,
  kDigitizerRead1C,
  kDigitizerWrite2C,
  kDigitizerWrite50,
  kDigitizerRead54,
  kDigitizerRead5C,
  kDigitizerRead64,
  kDigitizerRead6C,
  kDigitizerRegisterCount
};

namespace nDigitizerFields {
inline constexpr u32 k32 = 0xFFFFFFFF;
inline constexpr auto kWhole = fieldTable<2>(k32, {{1, bits(31, 0)}});
inline constexpr auto kBit0 = fieldTable<2>(k32, {{1, bit(0)}});
inline constexpr auto kLow16 = fieldTable<2>(k32, {{1, bits(15, 0)}});
inline constexpr auto kLow22 = fieldTable<2>(k32, {{1, bits(21, 0)}});
inline constexpr auto kRunControl = fieldTable<4>(k32, {{1, bit(0)}, {3, bit(4)}});
inline constexpr auto kFourBits = fieldTable<5>(k32, {{1, bit(0)}, {2, bit(1)}, {3, bit(2)}, {4, bit(3)}});
inline constexpr auto kTwoBits = fieldTable<3>(k32, {{1, bit(0)}, {2, bit(1)}});
inline constexpr auto kFrontEnd = fieldTable<14>(k32, {{1, bit(0)},
                                                       {2, bit(1)},
                                                       {4, bit(8)},
                                                       {5, bit(9)},
                                                       {6, bit(10)},
                                                       {7, bit(11)},
                                                       {8, bit(12)},
                                                       {10, bit(16)},
                                                       {12, bit(24)},
                                                       {13, bit(25)}});
inline constexpr auto kLow4 = fieldTable<2>(k32, {{1, bits(3, 0)}});
inline constexpr auto kTriggerLine =
    fieldTable<7>(k32, {{1, bit(0)}, {3, bits(18, 16)}, {4, bit(19)}, {6, bits(25, 23)}});
inline constexpr auto kHalves = fieldTable<3>(k32, {{1, bits(15, 0)}, {2, bits(31, 16)}});
inline constexpr auto kWrite44 = fieldTable<6>(k32, {{1, bits(2, 0)}, {3, bit(16)}, {5, bit(20)}});
inline constexpr auto kRelays = fieldTable<12>(k32, {{1, bit(0)},
                                                     {2, bit(1)},
                                                     {3, bit(2)},
                                                     {4, bit(3)},
                                                     {6, bit(8)},
                                                     {7, bit(9)},
                                                     {8, bit(10)},
                                                     {9, bit(11)},
                                                     {11, bits(20, 16)}});
inline constexpr auto kLow8 = fieldTable<2>(k32, {{1, bits(7, 0)}});
inline constexpr auto kLow2 = fieldTable<2>(k32, {{1, bits(1, 0)}});
}  // namespace nDigitizerFields

consteval std::array<tRegisterRow, kDigitizerRegisterCount> digitizerRegisters() {
  using namespace nDigitizerFields;
  auto write = [](u32 offset, std::span<const tFieldRow> fields) {
    return writeRegister(offset, 32).zeroedOnReset().withFields(fields);
  };
  auto read = [](u32 offset, std::span<const tFieldRow> fields) {
    return readRegister(offset, 32).withFields(fields);
  };
  // Bit 0 of 0x14, of both trigger lines and of the write side of 0x4C acts once.
  constexpr u32 kSelfClearing = ~1u;
  return {{
      read(0x00, kWhole),
      write(0x04, kRunControl),
      write(0x08, kWhole),
      write(0x0C, kWhole),
      write(0x10, kFourBits),
      write(0x14, kTwoBits).keeping(kSelfClearing),
      write(0x20, kFrontEnd).genericRecord(),
      write(0x24, kFrontEnd).genericRecord(),
      write(0x28, kLow16),
      write(0x30, kLow4),
      write(0x34, kTriggerLine).keeping(kSelfClearing).genericRecord(),
      write(0x38, kHalves).genericRecord(),
      write(0x3C, kTriggerLine).keeping(kSelfClearing).genericRecord(),
      write(0x40, kHalves).genericRecord(),
      write(0x44, kWrite44).genericRecord(),
      write(0x48, kRelays),
      write(0x4C, kBit0).keeping(kSelfClearing),
      read(0x4C, kBit0),
      readWriteRegister(0x60, 32).withFields(kLow8),
      read(0x68, kBit0),
      read(0x80, kWhole),
      read(0x84, kWhole),
      write(0x18, kLow22),
      read(0x1C, kLow22),
      write(0x2C, kLow2),
      write(0x50, kLow22),
      read(0x54, kLow22),
      read(0x5C, kLow16),
      read(0x64, kLow16),
      read(0x6C, kBit0),
  }};
}

struct tTovanDigitizerLayout {
  static constexpr u32 kGroupCount = 0;
  static constexpr const char* kComponent = nERTRC100::kComponentModule;
  static constexpr bool kStrobeFlushDoesNothing = false;
  static constexpr i32 kUnsupportedStatus = nERTRC100::kStatusInvalidRequest;
  static constexpr std::array<tRegisterRow, kDigitizerRegisterCount> kRegisters = digitizerRegisters();
};

// The port a register map of the digitizer reaches its device through, and the pending writes it can
// send in one go.
class iDigitizerBus : public iRegisterPort {
 public:
  // Sends the register writes the bus holds back; nothing when none are held.
  virtual void flushWrites(tStatus2& status) = 0;

 protected:
  ~iDigitizerBus() = default;
};

class tTovanDigitizerRegisterMap final : public nKOSVA::tAllocated,
                                         public tRegisterMap<tTovanDigitizerLayout> {
 public:
  using tMap = tRegisterMap<tTovanDigitizerLayout>;

  static constexpr tField kRun = field(reg(kAcquisitionControl), bit(0));
  static constexpr tField kPostTriggerCountWord = whole(reg(kPostTriggerCount));
  static constexpr tField kPreTriggerCountWord = whole(reg(kPreTriggerCount));
  static constexpr tField kDividerMinusOne = field(reg(kSampleClockDivider), bits(15, 0));
  static constexpr tField kRelayCode = field(reg(kChannelRelays), bits(20, 16));
  static constexpr tField kLevelLow = field(reg(kTriggerLevels), bits(15, 0));
  static constexpr tField kLevelHigh = field(reg(kTriggerLevels), bits(31, 16));
  static constexpr tField kHandshakeRequest = field(reg(kTimingHandshakeWrite), bit(0));
  static constexpr tField kHandshakeBusy = field(reg(kTimingHandshakeRead), bit(0));

  // A bit of a register with single-bit fields (front ends, relays, trigger lines).
  static constexpr tField bitOf(u32 index, u32 bitNumber) { return {index, 1u << bitNumber, bitNumber}; }
  // Bits 16-18 of a trigger line register, and its pulse bit 19.
  static constexpr tField triggerCode(u32 index) { return {index, 0x70000, 16}; }
  static constexpr tField pulseBit(u32 index) { return bitOf(index, 19); }

  // Every softcopy 0 and every writable register dirty; nothing is written. The map reaches its
  // device through `bus`, not owned, which must outlive it.
  tTovanDigitizerRegisterMap(iDigitizerBus& bus, tStatus2& status);

  // Every softcopy 0, every writable register dirty; nothing is written.
  void reset(tStatus2& status) { resetRegisters(&status); }
  // Sets and flushes (not forced) the field that the packed id names: register index in bits 0-24,
  // field id bits 0-4 from bits 27-31, bit 5 from bit 26, bit 6 from bit 25. -50003 for an index of
  // 30 or more or an unknown field, -50005 for a value wider than the field.
  void writeField(u32 packedId, u32 value, tStatus2& status);
  // The route selectors of the two trigger lines, which the lab station's routable hands here rather
  // than to its firmware: terminal 7 (line 3) or 9 (line 2) in bits 0-24 with group 0, 1, 3, 4 or 6
  // in bits 27-31 and bits 25-26 clear. True when the selector is one of them, after writing the value
  // into that line's field (as writeField); false, with nothing done, for any other.
  bool writeTriggerLineRoute(u32 selector, u32 value, tStatus2& status);

  iFieldRegister* getRegister(u32 index) const { return fieldRegister(index); }
  iDigitizerBus& bus() const { return *bus_; }

 private:
  iDigitizerBus* bus_;
};

}  // namespace nACQRT100
