#pragma once
// The frequency output of a PCI or PXI board of the second family: divisor code, option and enable
// bits of R38, which other functions share. Every change holds R38's group lock and writes the
// register only when its softcopy changed.
#include "source/acqpm/tDeviceSyncObject.h"
#include "source/acqpm/tPrimitive.h"
#include "source/acqrl/tZarvo.h"

namespace nACQPM {

class tZarvoFreqOutPrimitive final
    : public nOBMOD100::tClassHead<tZarvoFreqOutPrimitive, "nACQPM::tZarvoFreqOutPrimitive"> {
 public:
  // Neither is owned; both outlive the primitive.
  tZarvoFreqOutPrimitive(const tDeviceSyncContext* deviceRecord, nACQRT100::tZarvo* map)
      : deviceRecord_(deviceRecord), map_(map) {}

  // Programs the divisor's low four bits and the option bit; nothing under an error.
  virtual void commit(tStatus2& status);
  virtual void start(tStatus2& status);
  // Runs whatever the status holds; its own failures are merged.
  virtual void stop(tStatus2& status);
  // Back to the values after construction (divisor 1, option 0, disabled), whatever the status holds.
  virtual void uncommit(tStatus2& status);
  // Kept for the next commit; no register access.
  virtual void setOption(u32 option, tStatus2& status);
  virtual void setDivisor(u16 divisor, tStatus2& status);
  // The device's sync-object factory.
  virtual const tDeviceSyncContext* getDeviceRecord() const { return deviceRecord_; }

  u32 option() const { return freqOutOption_; }
  u16 divisor() const { return freqOutDivisor_; }

 private:
  const tDeviceSyncContext* deviceRecord_;
  u32 freqOutOption_ = 0;
  u16 freqOutDivisor_ = 1;
  nACQRT100::tZarvo* map_;
};

}  // namespace nACQPM
