#pragma once
// The analog input of a virtual USB board's firmware. The scanning front end keeps the channel list it
// is sent between a begin and an end request; the immediate tap, once armed for scans of exactly that
// many samples, answers each read with the next samples of the list, scan after scan, each as many
// bytes as the FIFO's sample width, most significant byte first. A sample's value is a function of its
// channel and its scan, so that a wrong list or a lost sample shows. A test can stall the tap, which
// then answers every read with its time-out, and read what the board was told.
#include <mutex>
#include <vector>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualUsbAnalogInput {
 public:
  static constexpr u16 kFrontEndKey = 0x0312;
  static constexpr u16 kTapKey = 0x0314;
  // The firmware's answers: a read that ran out of time, and a request out of order.
  static constexpr i32 kReadTimedOut = -225202;
  static constexpr i32 kNotProgrammed = -50150;

  // Installs the front end's and the tap's handlers on `board`.
  tVirtualUsbAnalogInput(tVirtualUsbBoard& board, u32 sampleWidth);

  // The channel in bits 10 and up, the scan's low ten bits below, cut to the sample width.
  static u32 sampleFor(u32 channel, u32 scan, u32 sampleWidth);

  // The channels of the list in force (each word's low six bits), in list order.
  std::vector<u32> channels();
  // Samples the tap has handed out since it was last armed.
  u64 samplesRead();
  void stall(bool stalled);

 private:
  void frontEnd(const tUsbRequest& request, tUsbReply& reply);
  void tap(const tUsbRequest& request, tUsbReply& reply);

  u32 sampleWidth_;
  std::mutex lock_;  // guards everything below; handlers run on the board's sending thread
  std::vector<u16> pending_;
  std::vector<u16> list_;
  bool listOpen_ = false;
  bool armed_ = false;
  bool stalled_ = false;
  u64 cursor_ = 0;
};

}  // namespace nSim
