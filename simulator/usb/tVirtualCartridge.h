#pragma once
// The cartridge slots of a virtual lab station as their firmware objects show them: for each slot a
// miscellaneous control that holds six words between its set-up and its release, a processor with a
// program memory that runs between its start and its stop, and an SPI controller that holds its line
// options, clock bytes and divider between its set-up and its release. Each keeps how often it was
// set up and released, so a test sees shared use as one set-up. A processor is stopped only while it
// runs, and a controller is set up only with the line options it was given.
#include <array>
#include <map>
#include <mutex>
#include <string>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualCartridge {
 public:
  static constexpr u16 kControllerKey = 0x0860;
  static constexpr u16 kMiscKey = 0x0867;
  static constexpr u16 kProcessorKey = 0x0868;

  struct tMisc {
    bool configured = false;
    std::array<u32, 6> words{};
    u32 setUps = 0;
    u32 releases = 0;
  };
  struct tProcessor {
    std::map<u32, u32> memory;  // address to word
    bool running = false;
    u32 starts = 0;
    u32 stops = 0;
    u32 restarts = 0;
    u32 writes = 0;
  };
  struct tController {
    u32 resets = 0;
    bool configured = false;
    u32 options = 0;
    std::array<u8, 4> clockBytes{};  // first, 0, second, third
    u32 divider = 0;
    u32 select = 0;
    u8 flag = 0;
    u32 setUps = 0;
    u32 releases = 0;
  };

  // Installs the handlers on `board`, which must outlive this object.
  explicit tVirtualCartridge(tVirtualUsbBoard& board);

  // Copies of one slot's objects; a slot never addressed reads as new.
  tMisc misc(u16 slot);
  tProcessor processor(u16 slot);
  tController controller(u16 slot);
  // What a task left of the slots when it ended: "" when nothing is set up or running.
  std::string leftOver();

 private:
  void onMisc(const tUsbRequest& request, tUsbReply& reply);
  void onProcessor(const tUsbRequest& request, tUsbReply& reply);
  void onController(const tUsbRequest& request, tUsbReply& reply);

  std::mutex lock_;  // guards the maps below
  std::map<u16, tMisc> misc_;
  std::map<u16, tProcessor> processor_;
  std::map<u16, tController> controller_;
};

}  // namespace nSim
