#pragma once
// The converter of a USB board of the second family: its life cycle is the firmware converter
// object's methods. Its status bits and interrupt do not reach the host over USB, and are refused.
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoAI_ADCPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAI_ADCPrimitive, "nACQPM::tVanticZarvoAI_ADCPrimitive",
                                   tBaseAI_ADCPrimitive> {
 public:
  // Initializes the converter unless `skipInit` is set or the device does not initialize the board;
  // a failed initialization stays in the status.
  tVanticZarvoAI_ADCPrimitive(const nACQRT100::tAIDescription* descriptor,
                              const tVanticPrimitiveContext& context, u32 skipInit, tStatus2& status);

  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  u32 readStatusBit11(tStatus2& status) override;
  void acknowledgeStatusBit11(tStatus2* status) override;
  u32 isStatusBit5Set(tStatus2* status) override;
  void enableInterrupt(tStatus2& status) override;
  void disableInterrupt(tStatus2* status) override;

 private:
  u32 handlePairPrimary(u32 /*pair*/) override { return 0; }
  u32 handlePairDeferred(u32 /*pair*/) override { return 0; }

  tVanticCallFrame frame_;
};

}  // namespace nACQPM
