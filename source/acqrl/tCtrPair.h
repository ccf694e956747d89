#pragma once
// The register map of one counter pair of the counter/timing chip: two counters that share a window
// of 196 bytes in the board's bus address space. 46 registers (25 write, 19 read, 2 strobe) and three
// lock groups; every register has the field interface. The registers carry no names in the hardware;
// the names here say kind, offset and width.
//
// Errors are raised with the component "ctrcpk". The map takes no lock itself: the lock groups are
// for its users, who reach a register's group through getLockGroup.
#include "platform/kosva/memory.h"
#include "source/acqrl/tFieldInfo.h"
#include "source/acqrl/tRegisterMap.h"

namespace nBUSDV100 {
class tBus;
class tDevice;
}  // namespace nBUSDV100

namespace nCTRCP100 {

using nACQRT100::bit;
using nACQRT100::bits;
using nACQRT100::fieldRuns;
using nACQRT100::fieldTable;
using nACQRT100::tRegisterRow;
using nERTRC100::tStatus2;

inline constexpr const char* kComponentCounterChip = "ctrcpk";
inline constexpr u32 kCtrPairWindowSize = 0xC4;

// Register indexes. The counter-1 registers mirror those of counter 0 (0x88/0x8A, 0x0C/0x0E, ...);
// the two Alt registers are second field layouts of the write registers at 0xB0 and 0xB2.
enum tCtrPairRegister : u32 {
  kWrite88,
  kWrite0C,
  kWriteB0,
  kWriteB0Alt,
  kWriteB8,
  kWrite48,
  kWrite38x32,
  kWrite3Cx32,
  kWrite34,
  kWriteB4,
  kWriteC0,
  kWrite90,
  kWrite8A,
  kWrite0E,
  kWriteB2,
  kWriteB2Alt,
  kWriteBA,
  kWrite4A,
  kWrite40x32,
  kWrite44x32,
  kWrite36,
  kWriteB6,
  kWriteC2,
  kStrobe04,
  kWrite92,
  kStrobe06,
  kWrite96,
  kReadB8,
  kRead10x32,
  kRead10,
  kRead12,
  kRead18x32,
  kRead18,
  kRead1A,
  kRead04,
  kRead36,
  kRead3A,
  kRead08,
  kReadBA,
  kRead14x32,
  kRead14,
  kRead16,
  kRead1Cx32,
  kRead1C,
  kRead1E,
  kRead06,
  kCtrPairRegisterCount
};

// Fields by field id, named by the counter-0 register that has them (its counter-1 mirror has the
// same); gaps are ids the register does not define. Bits 0-2 at 0xB8 are the counter's interrupt
// enables.
namespace nCtrPairFields {
inline constexpr u32 k16 = 0xFFFF;
inline constexpr u32 k32 = 0xFFFFFFFF;
inline constexpr auto kAt88 = fieldTable<2>(k16, {{1, bits(7, 0)}});
inline constexpr auto kAt0C = fieldTable<16>(k16, {{1, bit(0)},
                                                   {2, bit(1)},
                                                   {3, bit(2)},
                                                   {5, bit(4)},
                                                   {6, bits(6, 5)},
                                                   {7, bit(7)},
                                                   {8, bit(8)},
                                                   {9, bit(9)},
                                                   {10, bit(10)},
                                                   {11, bit(11)},
                                                   {12, bit(12)},
                                                   {13, bit(13)},
                                                   {14, bit(14)},
                                                   {15, bit(15)}});
inline constexpr auto kAtB0 = fieldTable<11>(k16, {{1, bits(2, 0)},
                                                   {3, bit(4)},
                                                   {4, bits(6, 5)},
                                                   {5, bit(7)},
                                                   {6, bits(10, 8)},
                                                   {8, bit(12)},
                                                   {9, bit(13)},
                                                   {10, bit(14)}});
inline constexpr auto kAtB0Alt = fieldTable<10>(k16, {{1, bits(2, 0)},
                                                      {3, bit(4)},
                                                      {4, bits(6, 5)},
                                                      {5, bit(7)},
                                                      {6, bits(12, 8)},
                                                      {7, bit(13)},
                                                      {8, bit(14)},
                                                      {9, bit(15)}});
inline constexpr auto kInterruptEnables = fieldRuns<4>(k16, 1, 3, 1);
inline constexpr auto kAt48 = fieldTable<9>(k16, {{1, bit(0)},
                                                  {2, bit(1)},
                                                  {3, bits(6, 2)},
                                                  {4, bits(11, 7)},
                                                  {5, bit(12)},
                                                  {6, bit(13)},
                                                  {7, bit(14)},
                                                  {8, bit(15)}});
inline constexpr auto kWhole32 = fieldTable<2>(k32, {{1, bits(31, 0)}});
inline constexpr auto kWhole16 = fieldTable<2>(k16, {{1, bits(15, 0)}});
inline constexpr auto kAt34 = fieldTable<12>(k16, {{1, bits(1, 0)},
                                                   {2, bit(2)},
                                                   {3, bits(4, 3)},
                                                   {4, bits(6, 5)},
                                                   {5, bit(7)},
                                                   {6, bits(9, 8)},
                                                   {7, bits(11, 10)},
                                                   {8, bit(12)},
                                                   {9, bit(13)},
                                                   {10, bit(14)},
                                                   {11, bit(15)}});
inline constexpr auto kAtB4 =
    fieldTable<8>(k16, {{1, bit(0)}, {3, bits(11, 7)}, {5, bit(13)}, {6, bit(14)}, {7, bit(15)}});
inline constexpr auto kAtC0 = fieldRuns<4>(k16, 1, 3, 5);
inline constexpr auto kAt90 = fieldTable<4>(k16, {{2, bit(2)}, {3, bit(3)}});
inline constexpr auto kStrobeAt04 =
    fieldTable<7>(k16, {{2, bit(5)}, {3, bit(6)}, {5, bit(14)}, {6, bit(15)}});
inline constexpr auto kStrobeAt06 =
    fieldTable<7>(k16, {{2, bit(1)}, {3, bit(2)}, {5, bit(14)}, {6, bit(15)}});
inline constexpr auto kAt92 = fieldTable<5>(k16, {{2, bit(6)}, {4, bit(8)}});
inline constexpr auto kAt96 = fieldTable<4>(k16, {{2, bit(9)}, {3, bit(10)}});
inline constexpr auto kReadAtB8 = fieldTable<5>(k16, {{2, bit(13)}, {3, bit(14)}, {4, bit(15)}});
inline constexpr auto kReadAt04 = fieldTable<6>(k16, {{2, bit(2)}, {3, bit(3)}, {5, bit(15)}});
inline constexpr auto kReadAt36 =
    fieldTable<7>(k16, {{1, bit(0)}, {2, bit(1)}, {3, bit(2)}, {4, bit(3)}, {6, bit(12)}});
inline constexpr auto kReadAt3A =
    fieldTable<8>(k16, {{1, bit(0)}, {2, bit(1)}, {4, bit(12)}, {5, bit(13)}, {6, bit(14)}, {7, bit(15)}});
inline constexpr auto kReadAt08 = fieldRuns<17>(k16, 1, 16, 1);
}  // namespace nCtrPairFields

// Counter 1's write registers mirror counter 0's: 16-bit ones lie 2 bytes on, 32-bit ones 8, and
// those of lock group 1 are in group 2.
consteval tRegisterRow counter1Mirror(tRegisterRow row) {
  row.offset += row.width == 32 ? 8 : 2;
  if (row.group == 1) row.group = 2;
  return row;
}

consteval std::array<tRegisterRow, kCtrPairRegisterCount> ctrPairRegisters() {
  using namespace nCtrPairFields;
  using nACQRT100::readRegister;
  using nACQRT100::strobeRegister;
  using nACQRT100::writeRegister;
  constexpr std::array<tRegisterRow, 11> kCounter0Writes{{
      writeRegister(0x88, 16).withFields(kAt88),
      // Bits 0, 2, 3, 4, 10, 13 and 15 act once: the softcopy drops them after each write.
      writeRegister(0x0C, 16).keeping(0x5BE2).withFields(kAt0C),
      writeRegister(0xB0, 16, 1).withFields(kAtB0),
      writeRegister(0xB0, 16, 1).withFields(kAtB0Alt),
      writeRegister(0xB8, 16).withFields(kInterruptEnables),
      writeRegister(0x48, 16, 1).withFields(kAt48),
      writeRegister(0x38, 32).withFields(kWhole32),
      writeRegister(0x3C, 32).withFields(kWhole32),
      writeRegister(0x34, 16, 1).withFields(kAt34),
      writeRegister(0xB4, 16, 1).withFields(kAtB4),
      writeRegister(0xC0, 16, 1).withFields(kAtC0),
  }};
  std::array<tRegisterRow, kCtrPairRegisterCount> r{};
  for (u32 k = 0; k < kCounter0Writes.size(); ++k) {
    r[kWrite88 + k] = kCounter0Writes[k];
    r[kWrite8A + k] = counter1Mirror(kCounter0Writes[k]);
  }
  // As at 0x0C but for bit 3, which no field of either register covers.
  r[kWrite0E] = r[kWrite0E].keeping(0x5BEA);
  r[kWrite90] = writeRegister(0x90, 16, 3).keeping(0xFFF3).withFields(kAt90);
  r[kStrobe04] = strobeRegister(0x04, 16).withFields(kStrobeAt04);
  r[kWrite92] = writeRegister(0x92, 16).withFields(kAt92);
  r[kStrobe06] = strobeRegister(0x06, 16).withFields(kStrobeAt06);
  r[kWrite96] = writeRegister(0x96, 16).withFields(kAt96);
  constexpr std::array<tRegisterRow, 19> kReads{{
      readRegister(0xB8, 16).withFields(kReadAtB8), readRegister(0x10, 32).withFields(kWhole32),
      readRegister(0x10, 16).withFields(kWhole16),  readRegister(0x12, 16).withFields(kWhole16),
      readRegister(0x18, 32).withFields(kWhole32),  readRegister(0x18, 16).withFields(kWhole16),
      readRegister(0x1A, 16).withFields(kWhole16),  readRegister(0x04, 16).withFields(kReadAt04),
      readRegister(0x36, 16).withFields(kReadAt36), readRegister(0x3A, 16).withFields(kReadAt3A),
      readRegister(0x08, 16).withFields(kReadAt08), readRegister(0xBA, 16).withFields(kReadAtB8),
      readRegister(0x14, 32).withFields(kWhole32),  readRegister(0x14, 16).withFields(kWhole16),
      readRegister(0x16, 16).withFields(kWhole16),  readRegister(0x1C, 32).withFields(kWhole32),
      readRegister(0x1C, 16).withFields(kWhole16),  readRegister(0x1E, 16).withFields(kWhole16),
      readRegister(0x06, 16).withFields(kReadAt04),
  }};
  for (u32 k = 0; k < kReads.size(); ++k) r[kReadB8 + k] = kReads[k];
  return r;
}

struct tCtrPairLayout {
  static constexpr u32 kGroupCount = 3;
  static constexpr const char* kComponent = kComponentCounterChip;
  static constexpr bool kStrobeFlushDoesNothing = false;

  static constexpr std::array<tRegisterRow, kCtrPairRegisterCount> kRegisters = ctrPairRegisters();
};

using tCtrPairMap = nACQRT100::tRegisterMap<tCtrPairLayout>;

// Field mask and shift by register index: a gap answers 0, an id beyond the register's fields -50003.
inline constexpr nACQRT100::tFieldInfoArray<kCtrPairRegisterCount> kCtrPairFieldInfo{
    tCtrPairLayout::kRegisters, kComponentCounterChip};

// The map of one counter pair, over the window at `windowOffset` of the first address space of the
// device that the platform's device tree knows by `deviceId`. After construction every write
// register is dirty with softcopy 0, so the first flush of each writes 0.
//
// Construction fails, with the status holding the error, when a group lock cannot be opened, there is
// no device tree or no such device (-50004 unless the tree reported an error), the device has no bus
// object (-50002) or the window cannot be mapped (-50352). Such a map must only be destroyed, which
// gives back whatever was obtained.
class tCtrPair final : public nKOSVA::tAllocated, public tCtrPairMap {
 public:
  using tLockGroup = nACQRT100::tRegisterGroup;

  tCtrPair(u32 deviceId, u32 windowOffset, tStatus2* status);
  ~tCtrPair();

  // Links the registers, fills the register index and runs reset; nothing under an error.
  void initialize(tStatus2* status);
  // Marks every write register dirty (softcopies keep their values) and clears the read registers'
  // softcopies. It writes no hardware.
  void reset(tStatus2* status) { resetRegisters(status); }

  // The register of an index 0-45, or null.
  nACQRT100::iFieldRegister* getRegister(u32 index) const { return fieldRegister(index); }
  // The bus of the window, through which the map's users synchronize with the device's interrupt;
  // null when the window could not be found.
  nBUSDV100::tBus* bus() const { return bus_; }

 private:
  void mapWindow(u32 deviceId, u32 windowOffset, tStatus2* status);

  nBUSDV100::tDevice* device_ = nullptr;
  nBUSDV100::tBus* bus_ = nullptr;
  u32 mapping_ = 0;
  volatile u8* windowBase_ = nullptr;
  bool windowPresent_ = false;
};

}  // namespace nCTRCP100
