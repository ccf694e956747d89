#pragma once
// Access to the transducer electronic data sheets of the sensors on a board's channels: reads and
// writes of their memory and of per-channel records. No board of this system has one; a board that
// does offers it under the name "TEDSCommunicator".
#include "source/acqpm/tPrimitive.h"

namespace nACQPM {

class iTEDSCommunicatorPrimitive
    : public nOBMOD100::tClassHead<iTEDSCommunicatorPrimitive, "nACQPM::iTEDSCommunicatorPrimitive",
                                   tPrimitive> {
 public:
  static constexpr u32 kChannelRecordSize = 8;

  virtual void cancel(tStatus2& status) = 0;
  // `count` bytes at `address` of the sensor memory, in access `mode`.
  virtual void readMemory(u32 address, u32 count, u32 mode, u8* destination, tStatus2& status) = 0;
  virtual void writeMemory(u32 address, u32 count, u32 mode, const u8* source, tStatus2& status) = 0;
  // kChannelRecordSize bytes of a channel.
  virtual void readChannelData(u32 channel, u8* destination, tStatus2& status) = 0;
  virtual void readChannelConfiguration(u32 channel, u8* destination, tStatus2& status) = 0;
  virtual void writeChannelConfiguration(u32 channel, const u8* source, tStatus2& status) = 0;
  virtual u32 getChannelState(u32 channel, tStatus2& status) = 0;
};

}  // namespace nACQPM
