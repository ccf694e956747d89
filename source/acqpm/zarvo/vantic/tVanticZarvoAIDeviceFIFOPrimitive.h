#pragma once
// The analog-input FIFO of a USB board of the second family: its life cycle and clear are the
// firmware FIFO object's methods. Samples reach the host through the firmware's taps, never through
// this primitive, so its status bits, interrupts and reads are refused.
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoAIDeviceFIFOPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAIDeviceFIFOPrimitive,
                                   "nACQPM::tVanticZarvoAIDeviceFIFOPrimitive", tBaseAIDeviceFIFOPrimitive> {
 public:
  static constexpr u32 kIdle = 1, kCommitted = 2, kArmed = 3;

  // Initializes the firmware FIFO unless the device is simulated.
  tVanticZarvoAIDeviceFIFOPrimitive(const nACQRT100::tAIFIFODescription* descriptor,
                                    const tVanticPrimitiveContext& context, u32 simulated, tStatus2& status);
  // Walks down from the state it finds: disarms an armed FIFO, uncommits a committed one.
  ~tVanticZarvoAIDeviceFIFOPrimitive() override;

  // Each moves the state whenever it is entered without an error, also when its request failed or
  // was not sent; a failed commit or arm is undone.
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // 0; all ones under an error.
  u32 getDataCondition(tStatus2& status) override;
  void setDataCondition(u32 /*value*/, tStatus2& /*status*/, u32 /*apply*/) override {}
  void setThreshold(u32 /*threshold*/, tStatus2& /*status*/, u32 /*apply*/) override {}
  u32 readStatusBit10(tStatus2& status) override;
  u32 isEmpty(tStatus2& status) override;
  u32 isFull(tStatus2& status) override;
  u32 isHalfFull(tStatus2& status) override;
  void enableDataInterrupt(tStatus2& status) override;
  void disableDataInterrupt(tStatus2* status) override;
  u32 readSamples(void* destination, u32 count, tStatus2& status) override;
  bool readSample(void* destination, tStatus2& status) override;
  // Empties the firmware FIFO; the state stays.
  void clear(tStatus2& status) override;
  void applyConfiguration(tStatus2& status) override;
  void enableErrorInterrupt(tStatus2& status) override;
  void disableErrorInterrupt(tStatus2* status) override;

 private:
  u32 handlePairPrimary(u32 /*pair*/) override { return 0; }
  u32 handlePairDeferred(u32 /*pair*/) override { return 0; }

  tVanticCallFrame frame_;
};

}  // namespace nACQPM
