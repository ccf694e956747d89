#pragma once
// The lab station's multimeter as its cartridge firmware shows it: action bits and a data memory.
// Commit resets the bits, writes the function code to word 4 and sets the configure bit; a reading
// is started with the measure bit, given its time window with the wait request, and read from word 0.
// Each reading is one the test supplied, taking its measuring time on the platform clock. With none
// supplied the read waits: a supply answers it, a reset drops it, and a window that runs out first
// answers with the firmware's time-out (-225202); an endless window waits for one of the others. The
// window bounds only that wait, not a measurement under way.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/ertrc/statusCodes.h"
#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualMultimeter {
 public:
  static constexpr u16 kDataMemoryKey = 0x0865;
  static constexpr u16 kActionBitKey = 0x0866;
  static constexpr i32 kFirmwareTimedOut = nERTRC100::kStatusFirmwareReadTimedOut;

  // Installs the handlers on `board`, which must outlive this object.
  explicit tVirtualMultimeter(tVirtualUsbBoard& board);
  ~tVirtualMultimeter();
  tVirtualMultimeter(const tVirtualMultimeter&) = delete;
  tVirtualMultimeter& operator=(const tVirtualMultimeter&) = delete;

  // Readings to measure, in order; the first answers a read that waits.
  void supply(std::initializer_list<u32> readings);
  // Drops the readings supplied and not yet measured, as a new task begins.
  void discardReadings();
  // How long each reading takes.
  void setMeasuringTimeMs(u32 ms);
  // The next read is answered with no reading at all.
  void answerEmptyNext();
  // Waits (at most a few real seconds) until a read waits for a reading; false if none came.
  bool waitUntilWaiting();

  u32 function();
  bool configured();
  // What a task left of the multimeter when it ended: "" when it is not configured.
  std::string leftOver();
  u32 resets();
  bool waiting();
  // The window the last measurement was given, in ms.
  u32 window();

 private:
  void onActionBit(const tUsbRequest& request, tUsbReply& reply);
  void onDataMemory(const tUsbRequest& request, tUsbReply& reply);
  // Under lock_.
  void measure(tUsbReply& reply);
  void serve();

  tVirtualUsbBoard& board_;
  std::mutex lock_;  // guards everything below but the thread
  std::condition_variable changed_;
  std::deque<u32> readings_;
  std::optional<tUsbRequest> waiting_;
  u32 bits_ = 0;
  u32 function_ = 0;
  bool configured_ = false;
  bool emptyNext_ = false;
  u32 measuringMs_ = 0;
  u32 window_ = 0;
  u32 resets_ = 0;
  bool stopping_ = false;
  std::thread server_;
};

}  // namespace nSim
