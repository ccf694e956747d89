#pragma once
// The correlated digital output transfer by interrupt: the FIFO's data request (list C) makes the
// primitive move blocks from the task's buffer into the FIFO through its data mover; the last
// partial block of a finite generation is moved once and the data source disabled. The deferred pass
// of each request starts the FIFO-empty poll; the first of onFIFOEmpty and the supervisor's stop
// reports the end. The supervisor moves the state (1 to 4) and sets the counts.
#include <atomic>

#include "platform/obmod/tGUID.h"
#include "source/acqpm/cdio/iCDIOTransferPeers.h"
#include "source/acqpm/cdio/tBaseCDO_FIFOPrimitive.h"

namespace nACQPM {

class tBaseCDOInterruptTransferPrimitive
    : public nOBMOD100::tClassHead<tBaseCDOInterruptTransferPrimitive,
                                   "nACQPM::tBaseCDOInterruptTransferPrimitive", tPrimitive>,
      private tCDO_FIFOEmptyObserver {
 public:
  tBaseCDOInterruptTransferPrimitive(const tCDIOFIFOConfig* config, const nOBMOD100::tGUID* guid,
                                     tBaseCDO_FIFOPrimitive* fifo, tStatus2& status);
  ~tBaseCDOInterruptTransferPrimitive() override;

  // The error listener to list B, the data listener to list C unless sampleMode is 2, the observer to
  // list 5 for a finite generation.
  void addListeners(tStatus2& status);
  // Runs whatever the status: the listeners leave every list they joined; state 1.
  void unlink(tStatus2& status);
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  void commit(tStatus2& status) override { refuse(status); }
  void arm(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override { refuse(status); }
  void uncommit(tStatus2& status) override { refuse(status); }

  tBaseCDO_FIFOPrimitive* fifo() const { return fifo_; }
  // The device the primitive belongs to.
  const nOBMOD100::tGUID* deviceGUID() const { return guid_; }
  const tCDIOFIFOConfig* config() const { return config_; }

  iCDIODataMover* dataMover = nullptr;
  u32 state = 0;
  std::atomic<u32> endReported{0};
  u32 samplesMoved = 0;
  nKOSVA::tSyncAtomicU32 stopCount{0};
  u32 completionPending = 0;
  u32 maxSamplesPerPass = 0;
  u32 blockSamples = 0;
  u32 sampleMode = 3;
  u32 targetSamples = 0;
  u32 prefillSamples = 0;
  u32 emptied = 0;

 private:
  u32 onDataRequest(tPrimitive* hub, tStatus2& status);
  void onDataDeferred(tPrimitive* hub, tStatus2& status);
  u32 onErrorPrimary(tPrimitive*, tStatus2&) { return 1; }
  void onErrorInterrupt(tPrimitive* hub, tStatus2& status);
  void onFIFOEmpty(tCDO_FIFOEmptyObservable* fifo, tStatus2& status) override;
  void endWith(i32 code, tStatus2& status);

  const tCDIOFIFOConfig* config_;
  const nOBMOD100::tGUID* guid_;
  tBaseCDO_FIFOPrimitive* fifo_;
  nKOSVA::tSync* endLock_ = nullptr;
  nKOSVA::tSync* completionLock_ = nullptr;
  tListenerFace<tBaseCDOInterruptTransferPrimitive, &tBaseCDOInterruptTransferPrimitive::onErrorPrimary,
                &tBaseCDOInterruptTransferPrimitive::onErrorInterrupt>
      errorListener_{*this};
  tListenerFace<tBaseCDOInterruptTransferPrimitive, &tBaseCDOInterruptTransferPrimitive::onDataRequest,
                &tBaseCDOInterruptTransferPrimitive::onDataDeferred>
      dataListener_{*this};
};

}  // namespace nACQPM
