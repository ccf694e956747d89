#pragma once
// The power-up states of a board's digital lines, kept in the power-up entries of its EEPROM. The
// ports primitive stores one entry per port (kinds 0 and 2 of the content map, index = port); the
// packed primitive one packed entry (kinds 1 and 2). Every operation opens and closes the EEPROM
// itself and closes it also after a failure, with the first error kept; a failed open skips the
// transfers. Errors of the facade, map and device pass on.
#include <array>

#include "platform/shdgr/iProgPowerupPrim.h"
#include "source/acqpm/eeprom/tEEPROM.h"

namespace nACQPM {

using nSHDGR000::tPowerupEntry;

class tEEPROMPortsPowerupPrimitive final
    : public nOBMOD100::tClassHead<tEEPROMPortsPowerupPrimitive, "nACQPM::tEEPROMPortsPowerupPrimitive",
                                   nSHDGR000::iProgPowerupPrim> {
 public:
  static constexpr u32 kMaximumPorts = 3;

  // `portCount` is 2 or 3; `port0Width` the lines of port 0 (8, 16 or 32).
  tEEPROMPortsPowerupPrimitive(tEEPROM* facade, u32 portCount, u32 port0Width)
      : facade_(facade), portCount_(portCount), port0Width_(port0Width) {}

  // Entries whose enabled word is 0 leave their bytes alone. More entries than ports: -50005 before
  // the EEPROM is touched.
  void setPowerupStates(const tPowerupEntry* entries, u32 count, tStatus2& status) override;
  // One enabled entry per port, as the image holds them.
  const tPowerupEntry* getPowerupStates(u32* count, tStatus2& status) override;
  // Keeps the four fixed bytes of the power-up area at their values: when any differs, all four are
  // written and committed.
  void ensureFixedPowerupBytes(tStatus2& status);

 private:
  u32 port0Mask() const;

  tEEPROM* facade_;
  u32 portCount_;
  u32 port0Width_;
  std::array<tPowerupEntry, kMaximumPorts> entries_{};
};

class tEEPROMPackedPowerupPrimitive final
    : public nOBMOD100::tClassHead<tEEPROMPackedPowerupPrimitive, "nACQPM::tEEPROMPackedPowerupPrimitive",
                                   nSHDGR000::iProgPowerupPrim> {
 public:
  // `packWidth` k > 0 spreads the value's two k-bit halves over the stored word; 0 shifts the value
  // left by `shift`. `storesNoMask`: the board reads every mask back as 0.
  tEEPROMPackedPowerupPrimitive(tEEPROM* facade, u32 lineCount, u32 shift, u32 packWidth, bool storesNoMask)
      : facade_(facade),
        lineCount_(lineCount),
        shift_(shift),
        packWidth_(packWidth),
        storesNoMask_(storesNoMask) {}

  // Only the first entry is looked at; no entry stores nothing.
  void setPowerupStates(const tPowerupEntry* entries, u32 count, tStatus2& status) override;
  const tPowerupEntry* getPowerupStates(u32* count, tStatus2& status) override;

  static u32 pack(u32 value, u32 packWidth, u32 shift);
  static u32 unpack(u32 stored, u32 packWidth, u32 shift);

 private:
  u32 lineMask() const;

  tEEPROM* facade_;
  u32 lineCount_;
  u32 shift_;
  u32 entryIndex_ = 0;
  u32 packWidth_;
  bool storesNoMask_;
  tPowerupEntry entry_{};
};

}  // namespace nACQPM
