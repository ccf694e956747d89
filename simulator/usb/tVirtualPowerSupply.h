#pragma once
// The variable power supply of a virtual lab station as its firmware objects show it, one instance per
// channel, which takes its other requests once it has started up (method 8). A level request sets the
// channel's level and raises the events 3 and 4 that it asks for once the level has settled; a channel set up
// as deferred keeps the level pending until an update request, which settles the pending levels of every
// channel; a channel set up with its output disabled (enable 0) keeps its output where it was, though its
// levels settle. The mode's first value chooses what the read-back reports: 0 or 1 the level at the output, 2
// the level last asked for; the firmware takes no other, nor an enable setting other than 0 and 1. A test can
// hold the settling events back, so that a wait for them runs out, and raise a channel's rail fault (event
// 5). An instance beyond the supply's channels is refused.
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualPowerSupply {
 public:
  static constexpr u16 kKey = 0x0B01;

  struct tChannel {
    u32 startUps = 0;
    bool configured = false;
    u8 setup = 0;
    u8 enable = 1;  // the output is enabled from the start
    u8 deferred = 0;
    u32 releases = 0;
    std::array<u16, 3> mode{};
    u16 asked = 0;  // the level of the last level request
    // Every level that reached the output, in order; the first is the channel's rest level.
    std::vector<u16> levels;
    bool pending = false;
    u16 pendingLevel = 0;
    u32 updates = 0;
  };

  // Installs the handlers on `board`, which must outlive this object.
  tVirtualPowerSupply(tVirtualUsbBoard& board, u16 channels);

  // A copy of the channel; a channel never addressed reads as new.
  tChannel channel(u16 channel);
  // What a task left of the supply when it ended: "" when no channel is still set up.
  std::string leftOver();
  // While held, settled levels raise no events.
  void holdSettling(bool hold);
  void raiseRailFault(u16 channel);

 private:
  struct tWaits {
    u32 a = 0;
    u32 b = 0;
  };
  void onRequest(const tUsbRequest& request, tUsbReply& reply);
  // Applies the level and answers the events it asks for; under lock_.
  void settle(u16 channel, u16 level, tWaits waits, std::vector<std::pair<u16, u16>>& events);

  tVirtualUsbBoard& board_;
  u16 channelCount_;
  std::mutex lock_;  // guards the members below
  std::map<u16, tChannel> channels_;
  std::map<u16, tWaits> pendingWaits_;
  bool hold_ = false;
};

}  // namespace nSim
