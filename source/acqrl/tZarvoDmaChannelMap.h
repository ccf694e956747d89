#pragma once
// The registers of one DMA channel window of the bus-interface chip: sixteen 32-bit registers, of
// which the command register (0x00) and the status register (0x3C) keep no softcopy.
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/memory.h"

namespace nBUSDV100 {
class tBus;
}

namespace nACQPM {

using nERTRC100::tStatus2;

class tZarvoDmaChannelMap : public nKOSVA::tAllocated {
 public:
  static constexpr u32 kRegisterCount = 16;
  static constexpr u32 kCommand = 0x00;
  static constexpr u32 kStatus = 0x3C;

  // Maps the channel's window and reads back the registers that hold the channel's set-up (0x04,
  // 0x0C, 0x14, 0x1C); under an error it reads nothing and those softcopies hold all ones. The
  // window handle stays the caller's.
  tZarvoDmaChannelMap(nBUSDV100::tBus* bus, u32 windowHandle, tStatus2& status);
  virtual ~tZarvoDmaChannelMap() = default;
  tZarvoDmaChannelMap(const tZarvoDmaChannelMap&) = delete;
  tZarvoDmaChannelMap& operator=(const tZarvoDmaChannelMap&) = delete;

  // The softcopy of the register at `offset` (a multiple of 4 below 0x40); 0 for the command and
  // status registers.
  u32 softcopy(u32 offset) const { return softcopies_[(offset / 4) % kRegisterCount]; }
  // One 32-bit write; registers with a softcopy keep the value.
  void write(u32 offset, u32 value, tStatus2* status);
  // One 32-bit read; registers with a softcopy keep the value read.
  u32 read(u32 offset, tStatus2* status);

 private:
  static bool hasSoftcopy(u32 offset) { return offset != kCommand && offset != kStatus; }

  nBUSDV100::tBus* bus_;
  volatile u8* base_ = nullptr;
  u32 softcopies_[kRegisterCount] = {};
};

}  // namespace nACQPM
