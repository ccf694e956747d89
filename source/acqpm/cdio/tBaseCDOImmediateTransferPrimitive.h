#pragma once
// The correlated digital output transfer by programmed writes: the caller's thread writes samples
// into the FIFO, optionally waiting for each to leave it (with a software strobe when the FIFO still
// holds old samples). A finite generation signals the FIFO's completion wait after its last sample;
// the empty FIFO then stops the transfer. State: 1 to 4 as commit, arm and start move it; `lock`
// guards completionPending and finished.
#include <atomic>

#include "platform/obmod/tGUID.h"
#include "source/acqpm/cdio/iCDIOTransferPeers.h"
#include "source/acqpm/cdio/tBaseCDO_FIFOPrimitive.h"
#include "source/acqpm/tDeviceSyncObject.h"
#include "source/acqpm/tTimeout.h"

namespace nACQPM {

class tBaseCDOImmediateTransferPrimitive
    : public nOBMOD100::tClassHead<tBaseCDOImmediateTransferPrimitive,
                                   "nACQPM::tBaseCDOImmediateTransferPrimitive", tPrimitive>,
      private tCDO_FIFOEmptyObserver {
 public:
  tBaseCDOImmediateTransferPrimitive(const tCDIOFIFOConfig* config, const nOBMOD100::tGUID* guid,
                                     tBaseCDO_FIFOPrimitive* fifo, const tDeviceSyncContext* syncContext,
                                     tStatus2& status);
  ~tBaseCDOImmediateTransferPrimitive() override;

  // Code 1 is commit then arm; start is code 2, stop code 3, uncommit code 4 (whatever the status).
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void disarm(tStatus2& status) override { refuse(status); }

  // Each answers the samples written. write pushes without waiting (-200474 at the time-out, -200795
  // on a full FIFO, -200288 after a finite target); writeEachSample waits for each sample to leave the
  // FIFO; writeOne writes one sample that way, without the time-out.
  u32 write(u32 sampleCount, const u8* buffer, tStatus2& status);
  u32 writeEachSample(u32 sampleCount, const u8* buffer, tStatus2& status);
  u32 writeOne(const u8* buffer, tStatus2& status);

  tBaseCDO_FIFOPrimitive* fifo() const { return fifo_; }
  const tDeviceSyncContext* syncContext() const { return syncContext_; }

  tTimeout timeout;
  std::atomic<u32> cancelled{0};
  u32 state = 0;
  u32 samplesWritten = 0;
  u32 cdoWord4 = 0;
  u32 waitEachSample = 0;
  u32 targetSamples = 0;
  u32 sampleMode = 3;
  u32 configWord1 = 0;
  iCDIODoneNotifier* doneNotifier = nullptr;
  u32 finished = 0;
  u32 doneNotified = 0;
  u32 completionPending = 0;

 private:
  void onFIFOEmpty(tCDO_FIFOEmptyObservable* fifo, tStatus2& status) override;
  bool keepsGoing(const tStatus2& status) const { return status.isNotFatal() && cancelled.load() == 0; }
  void leaveObservers();
  // Strobes out what the FIFO still holds; leaves on an error, a cancel or the time-out (when `timed`).
  bool drain(bool timed, tStatus2& status);
  void checkFlag4(tStatus2& status);
  u32 word(const u8* sample) const;

  const tDeviceSyncContext* syncContext_;
  const nOBMOD100::tGUID* guid_;
  const tCDIOFIFOConfig* config_;
  tBaseCDO_FIFOPrimitive* fifo_;
  nKOSVA::tSync* lock_ = nullptr;
  u32 listed_ = 0;
};

}  // namespace nACQPM
