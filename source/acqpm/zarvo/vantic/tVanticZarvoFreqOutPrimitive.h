#pragma once
// The frequency output of a USB board of the second family: each operation one call on the firmware's
// frequency output. No operation undoes itself on failure, and the kept values are not rolled back.
#include "source/acqpm/iFreqOutPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoFreqOutPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoFreqOutPrimitive, "nACQPM::tVanticZarvoFreqOutPrimitive",
                                   iFreqOutPrimitive> {
 public:
  // `ownerRecord` is not owned and outlives the primitive.
  tVanticZarvoFreqOutPrimitive(const tVanticPrimitiveContext& context, const tDeviceSyncContext* ownerRecord,
                               tStatus2& status)
      : ownerRecord_(ownerRecord), frame_(context.dispatcher, context.pool, status) {}

  // The divisor and a timebase flag: 1 for any selection but 0.
  void commit(tStatus2& status) override;
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  // Divisor 1 and selection 0 first, whether or not the reset is then sent.
  void uncommit(tStatus2& status) override;
  void setOption(u32 option, tStatus2& status) override;
  void setDivisor(u16 divisor, tStatus2& status) override;
  const tDeviceSyncContext* getDeviceRecord() const override { return ownerRecord_; }

  u32 option() const { return timebase_; }
  u16 divisor() const { return divisor_; }

 private:
  const tDeviceSyncContext* ownerRecord_;
  u32 timebase_ = 0;
  u16 divisor_ = 1;
  tVanticCallFrame frame_;
};

}  // namespace nACQPM
