#pragma once
// The static digital lines of a virtual USB board as its digital-controller objects show them. Each
// instance holds a latch and a drive mask; a line reads its latch while driven and what the outside
// puts on it otherwise. On the first-generation board the output object's lines are wired to the
// input object's: input bits 0-3 and 8-11 see output bits 4-7 and 12-15 while those are driven. The
// board keeps each change of a drive mask with the latch at that moment, so that a test can tell
// whether a line was driven before it had its value.
#include <array>
#include <mutex>
#include <vector>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualUsbDigitalLines {
 public:
  static constexpr u16 kDigControllerKey = 0x0328;
  static constexpr u32 kInstances = 4;
  static constexpr u16 kPyrrinInput = 2, kPyrrinOutput = 3;

  // Installs the handlers of the digital controller on `board`, which must outlive this object.
  explicit tVirtualUsbDigitalLines(tVirtualUsbBoard& board);

  struct tDriveChange {
    u16 instance;
    u32 driven;  // the drive mask after the change
    u32 latch;   // the latch when it took effect
  };

  // What the outside puts on the undriven lines of `instance`.
  void setExternal(u16 instance, u32 levels);
  u32 levels(u16 instance);
  // The correlated output: `latch` on every line of `instance`, all of them driven; once it stops, the
  // lines go back to the latch and drive mask they had before it drove them.
  void driveAll(u16 instance, u32 latch);
  void releaseAll(u16 instance);
  u32 driven(u16 instance);
  u32 latch(u16 instance);
  std::vector<tDriveChange> driveChanges();

 private:
  struct tLines {
    u32 latch = 0;
    u32 driven = 0;
    u32 external = 0;
    bool correlated = false;  // driven by the correlated output, the static latch and mask kept below
    u32 staticLatch = 0;
    u32 staticDriven = 0;
  };
  void onRequest(const tUsbRequest& request, tUsbReply& reply);
  u32 levelsLocked(u16 instance) const;

  std::mutex lock_;  // guards every member below
  std::array<tLines, kInstances> lines_{};
  std::vector<tDriveChange> changes_;
};

}  // namespace nSim
