#pragma once
// The correlated digital input transfer by DMA: the FIFO feeds a DMA channel; the primitive routes the
// FIFO to the channel, starts and stops it, and listens to its stop (list A) and error (list B)
// conditions to report the end once to its end observer.
#include "platform/obmod/tGUID.h"
#include "source/acqpm/cdio/tBaseCDI_FIFOPrimitive.h"
#include "source/acqpm/cdio/tCDIODMATransferLink.h"
#include "source/acqpm/tDeviceSyncObject.h"

namespace nACQPM {

class tBaseCDI_DMATransferPrimitive
    : public nOBMOD100::tClassHead<tBaseCDI_DMATransferPrimitive, "nACQPM::tBaseCDI_DMATransferPrimitive",
                                   tPrimitive>,
      public tCDIODMATransferLink {
 public:
  tBaseCDI_DMATransferPrimitive(const tDeviceSyncContext* syncContext, tBaseCDI_FIFOPrimitive* fifo,
                                const nOBMOD100::tGUID* guid, tStatus2& status);
  // Disarms and unlinks what the state shows.
  ~tBaseCDI_DMATransferPrimitive() override;

  virtual void link(tStatus2& status);
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  // These four run whatever the status.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  virtual void unlink(tStatus2& status);
  // All data have moved: the FIFO stops and clears; the stop that follows warns of nothing.
  virtual void abort(tStatus2& status);
  // The end of an acquisition whose sample clock another primitive drives: unless the transfer has
  // already ended since its arm, the FIFO stops and clears and the end observer hears `outcome`.
  void reportEnd(const tStatus2& outcome, tStatus2& status);

  u32 isFinished() const { return finished_; }
  tBaseCDI_FIFOPrimitive* fifo() const { return fifo_; }
  // The device the primitive belongs to.
  const nOBMOD100::tGUID* deviceGUID() const { return guid_; }
  const tDeviceSyncContext* syncContext() const { return syncContext_; }

 protected:
  // The stop (list A) and error (list B) listeners.
  virtual u32 onStopInterrupt(tPrimitive* hub, tStatus2& status);
  void onStopDeferred(tPrimitive* hub, tStatus2& status);
  virtual u32 onErrorInterrupt(tPrimitive*, tStatus2&) { return 1; }
  void onErrorDeferred(tPrimitive* hub, tStatus2& status);
  void endWith(i32 code);
  // The end sequence on a fresh status: the FIFO stops, then clears, the clear also after a refused
  // stop, so that the FIFO keeps none of the run's samples; the first failure is merged.
  void stopAndClearFIFO(tStatus2& status);

  const tDeviceSyncContext* syncContext_;
  tBaseCDI_FIFOPrimitive* fifo_;
  const nOBMOD100::tGUID* guid_;
  nKOSVA::tSync* lock_ = nullptr;
  // Read before the end lock is taken, set under it.
  std::atomic<u32> finished_{0};
  u32 aborted_ = 0;
  tListenerFace<tBaseCDI_DMATransferPrimitive, &tBaseCDI_DMATransferPrimitive::onStopInterrupt,
                &tBaseCDI_DMATransferPrimitive::onStopDeferred>
      stopListener_{*this};
  tListenerFace<tBaseCDI_DMATransferPrimitive, &tBaseCDI_DMATransferPrimitive::onErrorInterrupt,
                &tBaseCDI_DMATransferPrimitive::onErrorDeferred>
      errorListener_{*this};
};

}  // namespace nACQPM
