#pragma once
// The change detection of a virtual USB board as its firmware object shows it: rising and falling
// edge words over the first line group, and a run that raises an event for each change of a watched
// line with the line states of both groups (the first four bytes, the second two, least significant
// first) and an overrun byte, until a finite run has reported its count. The first generation's Pyrrin
// board watches its input object's eight lines (bits 0-3 and 8-11 of that object) and its events carry
// the overrun byte alone. A start and a stop take back the events the host has not yet taken.
#include <mutex>

#include "simulator/usb/tVirtualUsbDigitalLines.h"

namespace nSim {

class tVirtualUsbChangeDetection {
 public:
  static constexpr u16 kChangeDetectionKey = 0x032C;

  enum class tLayout { groups, pyrrin };

  // Installs the handlers on `board`; both must outlive this object.
  tVirtualUsbChangeDetection(tVirtualUsbBoard& board, tVirtualUsbDigitalLines& lines,
                             tLayout layout = tLayout::groups);

  // Puts `levels` on the watched lines from outside, and reports the change when it is watched.
  void drive(u32 levels);
  bool isRunning();
  // The changes reported since the run started.
  u64 reported();
  // Cuts the next change event's payload by `bytes`.
  void shortenNextEvent(u32 bytes);

 private:
  void onRequest(const tUsbRequest& request, tUsbReply& reply);
  // The watched lines, line 0 in bit 0.
  u32 watched();

  tVirtualUsbBoard& board_;
  tVirtualUsbDigitalLines& lines_;
  tLayout layout_;
  std::mutex lock_;  // guards every member below
  u32 rising_ = 0;
  u32 falling_ = 0;
  bool running_ = false;
  bool finite_ = false;
  u64 limit_ = 0;
  u64 reported_ = 0;
  u32 shorten_ = 0;
};

}  // namespace nSim
