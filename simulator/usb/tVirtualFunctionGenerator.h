#pragma once
// The function generator of a virtual lab station as its firmware object shows it: a start-up request,
// before which it takes no other, a configuration that a run needs, a run from its start until the
// configuration is released, a mode of two values, an upper and a lower one, whose span the read-back reports
// beside the configuration's second argument scaled by the mode, and flag bytes. A test can make it raise its
// fault events.
#include <array>
#include <mutex>
#include <string>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualFunctionGenerator {
 public:
  static constexpr u16 kKey = 0x0B02;

  struct tState {
    u32 startUps = 0;
    bool configured = false;
    // The configuration request's arguments as they came: u32, u32, u16, u16, u16, u8, u8.
    std::array<u32, 7> configuration{};
    u8 mode = 0;
    u16 first = 0;
    u16 second = 0;
    bool running = false;
    u32 runs = 0;
    u32 stops = 0;
  };

  // Installs the handlers on `board`, which must outlive this object.
  explicit tVirtualFunctionGenerator(tVirtualUsbBoard& board);

  tState state();
  // What a task left of the generator when it ended: "" when it is neither configured nor running.
  std::string leftOver();
  // The bytes the flag request answers.
  void setFlags(u8 first, u8 second);
  // Raises device event 5 or 6, as the firmware does when a run fails.
  void raiseFault(u16 eventId);

 private:
  void onRequest(const tUsbRequest& request, tUsbReply& reply);

  tVirtualUsbBoard& board_;
  std::mutex lock_;  // guards the members below
  tState state_;
  std::array<u8, 2> flags_{};
};

}  // namespace nSim
