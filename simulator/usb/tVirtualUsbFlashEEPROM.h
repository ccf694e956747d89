#pragma once
// The flash EEPROM of a virtual USB board as its firmware object shows it: reads and writes of byte
// ranges, an end-of-write request after each write-through and a start request before the first
// read, which it refuses before any start. Its bytes outlive any driver, so that what was written reads
// back after a restart. A test can make the next read answer fewer bytes than asked for.
#include <mutex>
#include <vector>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualUsbFlashEEPROM {
 public:
  static constexpr u16 kFlashEEPROMKey = 0x0305;

  // Installs the handlers on `board`, which must outlive this object. Every byte starts as 0xFF.
  tVirtualUsbFlashEEPROM(tVirtualUsbBoard& board, u32 size);

  void load(std::span<const u8> bytes);
  std::vector<u8> bytes();
  // Start requests received.
  u32 starts();
  void shortenNextRead(u32 bytes);

 private:
  void onRequest(const tUsbRequest& request, tUsbReply& reply);

  std::mutex lock_;  // guards every member below
  std::vector<u8> bytes_;
  u32 starts_ = 0;
  u32 shorten_ = 0;
};

}  // namespace nSim
