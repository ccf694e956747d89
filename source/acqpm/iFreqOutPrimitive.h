#pragma once
// The frequency output of a board: a divided-down timebase on the board's frequency-output terminal.
// The divisor and the timebase option are kept for the next commit.
#include "source/acqpm/tDeviceSyncObject.h"
#include "source/acqpm/tPrimitive.h"

namespace nACQPM {

class iFreqOutPrimitive : public nOBMOD100::tClassHead<iFreqOutPrimitive, "nACQPM::iFreqOutPrimitive"> {
 public:
  // Programs the divisor and the option; nothing under an error.
  virtual void commit(tStatus2& status) = 0;
  virtual void start(tStatus2& status) = 0;
  virtual void stop(tStatus2& status) = 0;
  // Back to divisor 1 and option 0.
  virtual void uncommit(tStatus2& status) = 0;
  virtual void setOption(u32 option, tStatus2& status) = 0;
  virtual void setDivisor(u16 divisor, tStatus2& status) = 0;
  // The device's record the primitive was made with.
  virtual const tDeviceSyncContext* getDeviceRecord() const = 0;
};

}  // namespace nACQPM
