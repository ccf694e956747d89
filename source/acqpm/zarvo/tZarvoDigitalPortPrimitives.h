#pragma once
// The static digital lines of a PCI or PXI board of the second family, offered as immediate-digital
// ports: port 0 with 32 lines and the 16 programmable-function (PFI) lines; on boards without port 0
// a read-only port of PFI lines 0-5 and an output-only port of PFI lines 6-9. Reads and writes come
// from different threads: a read holds the read lock, a write the write lock, and a direction change
// both (write lock first). The PFI registers are shared with timing and routing and change under the
// map's PFI group lock.
#include "platform/digpm/iImmedDigPrim.h"
#include "platform/kosva/tSync.h"
#include "source/acqpm/tPrimitive.h"
#include "source/acqrl/tZarvo.h"

namespace nACQPM {

inline constexpr u32 kPort0Mode6 = 6;
inline constexpr u32 kPort0Mode7 = 7;

// The read and write locks of a port; a port that cannot open them fails construction.
class tPortLocks {
 public:
  explicit tPortLocks(tStatus2& status);
  ~tPortLocks();
  tPortLocks(const tPortLocks&) = delete;
  tPortLocks& operator=(const tPortLocks&) = delete;

  nKOSVA::tSync* writeLock = nullptr;
  nKOSVA::tSync* readLock = nullptr;
};

class tZarvoDigitalPort0Primitive final
    : public nOBMOD100::tClassHead<tZarvoDigitalPort0Primitive, "nACQPM::tZarvoDigitalPort0Primitive",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  tZarvoDigitalPort0Primitive(nACQRT100::tZarvo* map, tStatus2& status) : locks_(status), map_(map) {}

  u32 read(u32 mask, u32& value, tStatus2& status) override;
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  // Modes 0 (input), 1 (output), 6 and 7; any other mode: -50005. Lines already in the mode are left
  // alone without taking a lock.
  void configure(u32 mask, u32 mode, tStatus2& status) override;
  void readDirect(u32 mask, u32& value, tStatus2& status) override;
  // One group of 32 lines; the default makes every line an input.
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override;

  u32 outputLines() const { return outputLines_; }
  u32 inputLines() const { return inputLines_; }
  u32 mode6Lines() const { return mode6Lines_; }
  u32 mode7Lines() const { return mode7Lines_; }

 private:
  bool isInMode(u32 mask, u32 mode) const;
  void writeData(tStatus2& status);

  u32 outputLines_ = 0;
  u32 inputLines_ = 0xFFFFFFFF;
  u32 outputValue_ = 0;
  tPortLocks locks_;
  nACQRT100::tZarvo* map_;
  u32 mode7Lines_ = 0;
  u32 mode6Lines_ = 0;
};

class tZarvoPFIDigitalPortPrimitive final
    : public nOBMOD100::tClassHead<tZarvoPFIDigitalPortPrimitive, "nACQPM::tZarvoPFIDigitalPortPrimitive",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  tZarvoPFIDigitalPortPrimitive(nACQRT100::tZarvo* map, tStatus2& status) : map_(map), locks_(status) {}

  u32 read(u32 mask, u32& value, tStatus2& status) override;
  // Writes only the bytes of the output register that the mask touches.
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  // Modes 0 and 1 only (any other: -50005, nothing changed); an output line selects its static value.
  void configure(u32 mask, u32 mode, tStatus2& status) override;
  void readDirect(u32 mask, u32& value, tStatus2& status) override;
  // Two groups, lines 0-7 and 8-15; the default makes every line an input.
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override;

 private:
  u32 outputValue_ = 0;
  nACQRT100::tZarvo* map_;
  tPortLocks locks_;
};

// PFI lines 0-5, which the board can only read.
class tZarvoPFIInputLinesPrimitive final
    : public nOBMOD100::tClassHead<tZarvoPFIInputLinesPrimitive, "nACQPM::tZarvoPFIInputLinesPrimitive",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  explicit tZarvoPFIInputLinesPrimitive(nACQRT100::tZarvo* map) : map_(map) {}

  u32 read(u32 mask, u32& value, tStatus2& status) override;
  // Answers 0 and changes nothing.
  u32 write(u32, u32, tStatus2&) override { return 0; }
  void configure(u32, u32, tStatus2&) override {}
  void readDirect(u32 mask, u32& value, tStatus2& status) override;
  void initialize(const nDIGPM100::tLineGroupConfig*, u32, tStatus2&) override {}

 private:
  nACQRT100::tZarvo* map_;
};

// PFI lines 6-9, which the board can only drive: mask bit k stands for line 6 + k. A port initialized
// without outputs defers its first configuration to output until the first write.
class tZarvoPFIOutputLinesPrimitive final
    : public nOBMOD100::tClassHead<tZarvoPFIOutputLinesPrimitive, "nACQPM::tZarvoPFIOutputLinesPrimitive",
                                   nDIGPM100::iImmedDigPrim> {
 public:
  tZarvoPFIOutputLinesPrimitive(nACQRT100::tZarvo* map, tStatus2& status);
  ~tZarvoPFIOutputLinesPrimitive() override;

  // The values last written: the lines are outputs, nothing is read from the board.
  u32 read(u32 mask, u32& value, tStatus2& status) override;
  u32 write(u32 mask, u32 value, tStatus2& status) override;
  void configure(u32 mask, u32 mode, tStatus2& status) override;
  void readDirect(u32 mask, u32& value, tStatus2& status) override;
  // Takes only the first group's low four bits; `useConfig` is not looked at.
  void initialize(const nDIGPM100::tLineGroupConfig* config, u32 useConfig, tStatus2& status) override;

 private:
  void selectStatic(u32 lines, tStatus2& status);

  u32 outputsDeferred_ = 0;
  u32 pendingLines_ = 0;  // PFI numbering
  nACQRT100::tZarvo* map_;
  u32 outputValue_ = 0;
  nKOSVA::tSync* lock_ = nullptr;
};

}  // namespace nACQPM
