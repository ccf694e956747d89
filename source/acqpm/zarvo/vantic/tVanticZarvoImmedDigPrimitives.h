#pragma once
// The static digital lines of a USB board, each line group a firmware digital controller. Most boards
// have two groups, whose lines the change detection also latches into the line-state image; the
// first-generation board has an input group and an output group, whose firmware word spreads each
// group's eight lines over two nibbles. Power-up gives the lines that power up driven their values
// before they are driven.
#include "platform/digpm/iImmedDigPrim.h"
#include "platform/kosva/tSync.h"
#include "source/acqpm/zarvo/tImmedDigLatchingPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

// What the groups of most boards share: reads, writes and drive modes as one firmware call each on
// the group's own instance. No operation undoes itself on failure.
class tVanticZarvoImmedDigGroupPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoImmedDigGroupPrimitive,
                                   "nACQPM::tVanticZarvoImmedDigGroupPrimitive", nDIGPM100::iImmedDigPrim> {
 public:
  // The reply's lines under the mask; 0 when no id could be reserved. 0 with value 0 under an error.
  u32 read(u32 mask, u32& value, tStatus2& status) override;
  // Whether the status is good afterwards.
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  void configure(u32 mask, u32 mode, tStatus2& status) override;
  // The group's bytes of the line-state image, least significant first, under the mask; no call.
  void readDirect(u32 mask, u32& value, tStatus2& status) override;
  // Not driven first, then the values of the lines that power up driven, then those lines driven.
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override;

 protected:
  tVanticZarvoImmedDigGroupPrimitive(const tVanticPrimitiveContext& context, u16 instance,
                                     tLineStateImage* image, u32 imageOffset, u32 imageBytes,
                                     tStatus2& status);
  // The group's record: its mask of lines that power up not driven, and the values of the others.
  virtual nDIGPM100::tLineGroupConfig powerUpRecord(const nDIGPM100::tLineGroupConfig* config,
                                                    u32 useConfig) const = 0;

 private:
  tVanticCallFrame frame_;
  u16 instance_;
  tLineStateImage* image_;  // not owned; null on a board without change detection
  u32 imageOffset_;
  u32 imageBytes_;
};

// The first group: the first port's lines, from image byte 0.
class tVanticZarvoImmedDigGroup0Primitive final
    : public nOBMOD100::tClassHead<tVanticZarvoImmedDigGroup0Primitive,
                                   "nACQPM::tVanticZarvoImmedDigGroup0Primitive",
                                   tVanticZarvoImmedDigGroupPrimitive> {
 public:
  tVanticZarvoImmedDigGroup0Primitive(const tVanticPrimitiveContext& context, tLineStateImage* image,
                                      u32 imageBytes, tStatus2& status);

 private:
  nDIGPM100::tLineGroupConfig powerUpRecord(const nDIGPM100::tLineGroupConfig* config,
                                            u32 useConfig) const override;
};

// The second group: 16 lines from image byte 4, whose power-up takes two records of eight lines.
class tVanticZarvoImmedDigGroup1Primitive final
    : public nOBMOD100::tClassHead<tVanticZarvoImmedDigGroup1Primitive,
                                   "nACQPM::tVanticZarvoImmedDigGroup1Primitive",
                                   tVanticZarvoImmedDigGroupPrimitive> {
 public:
  tVanticZarvoImmedDigGroup1Primitive(const tVanticPrimitiveContext& context, tLineStateImage* image,
                                      tStatus2& status);

 private:
  nDIGPM100::tLineGroupConfig powerUpRecord(const nDIGPM100::tLineGroupConfig* config,
                                            u32 useConfig) const override;
};

// The first generation's eight input lines: firmware bits 0-3 and 8-11. It cannot be written.
class tVanticPyrrinImmedDigInputPrimitive final
    : public nOBMOD100::tClassHead<tVanticPyrrinImmedDigInputPrimitive,
                                   "nACQPM::tVanticPyrrinImmedDigInputPrimitive", nDIGPM100::iImmedDigPrim> {
 public:
  tVanticPyrrinImmedDigInputPrimitive(const tVanticPrimitiveContext& context, tStatus2& status);

  u32 read(u32 mask, u32& value, tStatus2& status) override;
  // 0; nothing is sent.
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  void configure(u32, u32, tStatus2&) override {}
  void readDirect(u32 mask, u32& value, tStatus2& status) override { read(mask, value, status); }
  void initialize(const nDIGPM100::tLineGroupConfig*, u32, tStatus2&) override {}

 private:
  tVanticCallFrame frame_;
};

// The first generation's eight output lines: firmware bits 4-7 and 12-15. It keeps the word it last
// wrote, and defers switching lines to driven after a switch to not driven until the next write has
// given them their values. Write and drive mode run under its lock; a read takes the word without it.
class tVanticPyrrinImmedDigOutputPrimitive final
    : public nOBMOD100::tClassHead<tVanticPyrrinImmedDigOutputPrimitive,
                                   "nACQPM::tVanticPyrrinImmedDigOutputPrimitive", nDIGPM100::iImmedDigPrim> {
 public:
  tVanticPyrrinImmedDigOutputPrimitive(const tVanticPrimitiveContext& context, tStatus2& status);
  ~tVanticPyrrinImmedDigOutputPrimitive() override;

  // From the word last written; no call.
  u32 read(u32 mask, u32& value, tStatus2& status) override;
  // Sends only a word that differs from the last one, and keeps it only when the board took it. The
  // first write with lines after a switch to not driven then switches on the deferred lines; the
  // deferral ends only when the board has taken both. Answers 1 when the status is good.
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  void configure(u32 mask, u32 mode, tStatus2& status) override;
  void readDirect(u32 mask, u32& value, tStatus2& status) override { read(mask, value, status); }
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override;

  // A line mask or value in the firmware word's layout.
  static u32 expand(u32 lines) { return ((lines & 0x0F) << 4) | ((lines & 0xF0) << 8); }

 private:
  tVanticCallFrame frame_;
  nKOSVA::tSync* lock_ = nullptr;
  std::atomic<u32> word_{0};   // written under lock_
  u32 pendingFirstWrite_ = 1;  // under lock_
  u32 deferredMask_ = 0;       // under lock_
};

}  // namespace nACQPM
