#pragma once
// The image programmers of a virtual USB board: the FPGA programmer and the timing chip's programmer,
// which take their images from bulk endpoint 6 between their requests, and the controller's serial
// flash programmer, which writes pages into the board's flash and answers the flash's own CRC-16.
#include <mutex>
#include <vector>

#include "simulator/usb/tVirtualUsbBoard.h"
#include "simulator/usb/tVirtualUsbController.h"

namespace nSim {

class tVirtualImageProgrammers {
 public:
  static constexpr u16 kFpgaProgrammerKey = 0x03FE;
  static constexpr u16 kTimingProgrammerKey = 0x03FF;
  static constexpr u16 kFlashProgrammerKey = 0x02FF;
  static constexpr u16 kStreamingKey = 0x0002;
  static constexpr u32 kFlashSize = 0x100000;

  tVirtualImageProgrammers(tVirtualUsbBoard& board, tVirtualUsbController& controller);
  ~tVirtualImageProgrammers();
  tVirtualImageProgrammers(const tVirtualImageProgrammers&) = delete;
  tVirtualImageProgrammers& operator=(const tVirtualImageProgrammers&) = delete;

  // FPGA programmer: the answers to successive readiness polls, the last one repeating (default 0,
  // ready); then `busyPolls` completion polls answered 0, then status 255 when `completes`, else the
  // byte `finalByte`.
  void setReadiness(std::vector<u8> answers);
  void setCompletion(u32 busyPolls, bool completes, u8 finalByte = 1);
  std::vector<u8> bitstream();
  u32 readinessPolls();
  u32 completionPolls();

  // Timing programmer: the answer to its start request (default 0, go ahead).
  void setTimingStartAnswer(u8 answer);
  std::vector<u8> timingImage();
  u32 announcedLength();
  bool timingEnded();

  // Serial flash: the stored copy of the byte at `offset` gets bit 0 flipped when it is written.
  void corruptFlash(u32 offset);
  std::vector<u8> flash(u32 offset, u32 length);
  bool flashStarted();

  // Bulk transfers to endpoint 6, by length, in order.
  std::vector<u32> pieces();

 private:
  void receive(u32 endpoint, std::span<const u8> data);
  static u16 flashCrc(std::span<const u8> bytes);

  tVirtualUsbBoard& board_;
  tVirtualUsbController& controller_;
  std::mutex lock_;  // guards everything below
  std::vector<u8> readiness_{0};
  std::size_t readinessNext_ = 0;
  u32 readinessPolls_ = 0;
  u32 busyPolls_ = 0;
  bool completes_ = true;
  u8 finalByte_ = 1;
  u32 completionPolls_ = 0;
  std::vector<u8> bitstream_;
  u8 timingStartAnswer_ = 0;
  bool timingAccepting_ = false;
  bool timingEnded_ = false;
  u32 announced_ = 0;
  std::vector<u8> timing_;
  std::vector<u8> flash_;
  std::vector<u32> corrupt_;
  bool flashStarted_ = false;
  std::vector<u32> pieces_;
};

}  // namespace nSim
