#pragma once
// The frequency output of a PCI or PXI board of the second family: divisor code, option and enable
// bits of R38, which other functions share. Every change holds R38's group lock and writes the
// register only when its softcopy changed.
#include "source/acqpm/iFreqOutPrimitive.h"
#include "source/acqrl/tZarvo.h"

namespace nACQPM {

class tZarvoFreqOutPrimitive final
    : public nOBMOD100::tClassHead<tZarvoFreqOutPrimitive, "nACQPM::tZarvoFreqOutPrimitive",
                                   iFreqOutPrimitive> {
 public:
  // Neither is owned; both outlive the primitive.
  tZarvoFreqOutPrimitive(const tDeviceSyncContext* deviceRecord, nACQRT100::tZarvo* map)
      : deviceRecord_(deviceRecord), map_(map) {}

  // Programs the divisor's low four bits and the option bit; nothing under an error.
  void commit(tStatus2& status) override;
  void start(tStatus2& status) override;
  // Runs whatever the status holds; its own failures are merged.
  void stop(tStatus2& status) override;
  // Back to the values after construction (divisor 1, option 0, disabled), whatever the status holds.
  void uncommit(tStatus2& status) override;
  // Kept for the next commit; no register access.
  void setOption(u32 option, tStatus2& status) override;
  void setDivisor(u16 divisor, tStatus2& status) override;
  // The device's sync-object factory.
  const tDeviceSyncContext* getDeviceRecord() const override { return deviceRecord_; }

  u32 option() const { return freqOutOption_; }
  u16 divisor() const { return freqOutDivisor_; }

 private:
  const tDeviceSyncContext* deviceRecord_;
  u32 freqOutOption_ = 0;
  u16 freqOutDivisor_ = 1;
  nACQRT100::tZarvo* map_;
};

}  // namespace nACQPM
