#pragma once
// The correlated digital input transfer by programmed reads: the caller's thread polls the FIFO and
// reads it sample by sample, within the time-out its supervisor arms before each read. The supervisor
// moves the state (1 to 4) and sets the fields below.
#include <atomic>

#include "platform/obmod/tGUID.h"
#include "source/acqpm/cdio/iCDIOTransferPeers.h"
#include "source/acqpm/cdio/tBaseCDI_FIFOPrimitive.h"
#include "source/acqpm/tDeviceSyncObject.h"
#include "source/acqpm/tTimeout.h"

namespace nACQPM {

// Whether the record's time has run out (tTimeout::hasExpired); a clock that cannot be read counts as
// run out, and its error is not the transfer's.
bool hasTimedOut(const tTimeout& timeout, tStatus2& status);
// Raises `code` with the device's GUID as its description.
void raiseForDevice(i32 code, const nOBMOD100::tGUID* guid, tStatus2& status);

class tBaseCDIImmediateTransferPrimitive
    : public nOBMOD100::tClassHead<tBaseCDIImmediateTransferPrimitive,
                                   "nACQPM::tBaseCDIImmediateTransferPrimitive", tPrimitive> {
 public:
  tBaseCDIImmediateTransferPrimitive(const tDeviceSyncContext* syncContext, const nOBMOD100::tGUID* guid,
                                     const tCDIOFIFOConfig* config, tBaseCDI_FIFOPrimitive* fifo,
                                     tStatus2& status);

  // Code 2: state 4, the counts start afresh.
  void start(tStatus2& status) override;
  // Code 3: warns of a finite transfer stopped early, stops the FIFO, notifies done once.
  void stop(tStatus2& status) override;
  // Reads up to `sampleCount` samples into `buffer`; answers the samples stored, also when a time-out
  // (-200474), a FIFO condition (-200715, -200010) or a cancel ended the read early. After a finite
  // target every read fails with -200278. With keepLatest, samples beyond the count replace the
  // oldest; data left in the FIFO gives warning 209800.
  u32 read(u8* buffer, u32 sampleCount, tStatus2& status);
  // The supervisor moves the state itself.
  void commit(tStatus2& status) override { refuse(status); }
  void arm(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override { refuse(status); }
  void uncommit(tStatus2& status) override { refuse(status); }

  tBaseCDI_FIFOPrimitive* fifo() const { return fifo_; }
  const tDeviceSyncContext* syncContext() const { return syncContext_; }

  tTimeout timeout;
  // Set from another thread; every loop of a read tests it.
  std::atomic<u32> cancelled{0};
  u32 state = 0;
  u32 samplesRead = 0;
  u32 keepLatest = 0;
  u32 warnIfDataLeft = 0;
  u32 targetSamples = 0;
  u32 sampleMode = 3;
  u32 maxExtraReads = 0;
  iCDIODoneNotifier* doneNotifier = nullptr;
  u32 finished = 0;
  u32 doneNotified = 0;

 private:
  bool keepsGoing(const tStatus2& status) const { return status.isNotFatal() && cancelled.load() == 0; }
  void notifyDoneOnce(const tStatus2& status);
  void raiseCondition(tStatus2& status);

  const tDeviceSyncContext* syncContext_;
  const nOBMOD100::tGUID* guid_;
  const tCDIOFIFOConfig* config_;
  tBaseCDI_FIFOPrimitive* fifo_;
};

}  // namespace nACQPM
