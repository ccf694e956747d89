#pragma once
// The analog-input FIFO of a PCI or PXI board of the second family, on the controller's register map.
// Data listeners move samples at interrupt level; a data listener's error masks the data source until
// the next arm.
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQPM {

class tZarvoAIDeviceFIFOPrimitive
    : public nOBMOD100::tClassHead<tZarvoAIDeviceFIFOPrimitive, "nACQPM::tZarvoAIDeviceFIFOPrimitive",
                                   tBaseAIDeviceFIFOPrimitive> {
 public:
  tZarvoAIDeviceFIFOPrimitive(const nACQRT100::tAIFIFODescription* descriptor,
                              const tZarvoBusResources& resources, tStatus2& status);
  // Walks down from the state it finds: disarms an armed FIFO, uncommits a committed one.
  ~tZarvoAIDeviceFIFOPrimitive() override;

  bool isValid() const override;
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  u32 getDataCondition(tStatus2& status) override;
  void setDataCondition(u32 value, tStatus2& status, u32 apply) override;
  void setThreshold(u32 threshold, tStatus2& status, u32 apply) override;
  u32 readStatusBit10(tStatus2& status) override;
  u32 isEmpty(tStatus2& status) override;
  u32 isFull(tStatus2& status) override;
  u32 isHalfFull(tStatus2& status) override;
  void enableDataInterrupt(tStatus2& status) override;
  void disableDataInterrupt(tStatus2* status) override;
  u32 readSamples(void* destination, u32 count, tStatus2& status) override;
  void clear(tStatus2& status) override;
  void applyConfiguration(tStatus2& status) override;
  void enableErrorInterrupt(tStatus2& status) override;
  void disableErrorInterrupt(tStatus2* status) override;

 private:
  u32 handlePairPrimary(u32 pair) override;
  u32 handlePairDeferred(u32 pair) override;
  u32 statusBit(nACQRT100::nZarvo::tField bit, tStatus2& status);
  void disarmSteps();
  void uncommitSteps(tStatus2& status);

  nACQRT100::tZarvoHelper* helper_;
  nACQRT100::tZarvo* map_;
  tZarvoInterruptDispatcher* dispatcher_;
  bool wideSamples_;
};

}  // namespace nACQPM
