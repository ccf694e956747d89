#pragma once
// The correlated digital output transfer by DMA: a DMA channel fills the FIFO; the primitive routes
// the channel, listens to the FIFO's stop (list A) and error (list B) conditions and, for a finite
// generation, waits for the FIFO to run empty (list 5) after the coordinator has handed over the last
// sample. completionLock guards completionPending and emptied, endLock the end report.
#include "platform/obmod/tGUID.h"
#include "source/acqpm/cdio/tBaseCDO_FIFOPrimitive.h"
#include "source/acqpm/cdio/tCDIODMATransferLink.h"
#include "source/acqpm/tDeviceSyncObject.h"

namespace nACQPM {

class tBaseCDO_DMATransferPrimitive
    : public nOBMOD100::tClassHead<tBaseCDO_DMATransferPrimitive, "nACQPM::tBaseCDO_DMATransferPrimitive",
                                   tPrimitive>,
      public tCDIODMATransferLink,
      private tCDO_FIFOEmptyObserver {
 public:
  tBaseCDO_DMATransferPrimitive(const nOBMOD100::tGUID* guid, tBaseCDO_FIFOPrimitive* fifo,
                                const tDeviceSyncContext* syncContext, tStatus2& status);
  ~tBaseCDO_DMATransferPrimitive() override;

  // Linked: the FIFO, the device, the end observer and a channel; committed or armed: the FIFO and the
  // device; any other state: false.
  bool isConsistent() const;

  virtual void link(tStatus2& status);
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  // These four run whatever the status.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  virtual void unlink(tStatus2& status);
  // The coordinator has handed over the last sample: a finite generation waits for the FIFO to run
  // empty.
  virtual void transferComplete(tStatus2& status);

  tBaseCDO_FIFOPrimitive* fifo() const { return fifo_; }
  const tDeviceSyncContext* syncContext() const { return syncContext_; }

  // Set by the supervisor: a finite generation also listens to the stop condition when countA is at
  // least countB.
  i32 countA = 0;
  i32 countB = 0;

 protected:
  void onFIFOEmpty(tCDO_FIFOEmptyObservable* fifo, tStatus2& status) override;
  // The stop (list A) and error (list B) listeners.
  virtual u32 onStopInterrupt(tPrimitive* hub, tStatus2& status);
  void onStopDeferred(tPrimitive* hub, tStatus2& status);
  virtual u32 onErrorPrimary(tPrimitive*, tStatus2&) { return 1; }
  void onErrorDeferred(tPrimitive* hub, tStatus2& status);
  void endWith(i32 code);

  const tDeviceSyncContext* syncContext_;
  nKOSVA::tSync* completionLock_ = nullptr;
  // Changed under completionLock; the stop condition's primary handler reads it bare.
  std::atomic<u32> completionPending_{0};
  tBaseCDO_FIFOPrimitive* fifo_;
  const nOBMOD100::tGUID* guid_;
  nKOSVA::tSync* endLock_ = nullptr;
  // Read before the end lock is taken, set under it.
  std::atomic<u32> finished_{0};
  u32 emptied_ = 0;
  u32 inList1_ = 0, inList2_ = 0, inList5_ = 0;
  tListenerFace<tBaseCDO_DMATransferPrimitive, &tBaseCDO_DMATransferPrimitive::onStopInterrupt,
                &tBaseCDO_DMATransferPrimitive::onStopDeferred>
      stopListener_{*this};
  tListenerFace<tBaseCDO_DMATransferPrimitive, &tBaseCDO_DMATransferPrimitive::onErrorPrimary,
                &tBaseCDO_DMATransferPrimitive::onErrorDeferred>
      errorListener_{*this};
};

}  // namespace nACQPM
