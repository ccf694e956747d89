#pragma once
// The correlated digital input transfer by interrupt: the FIFO's data condition (list C) makes the
// primitive move blocks from the FIFO into the task's buffer through its data mover; its error
// condition (list B) ends the transfer. When less than half a FIFO of a finite transfer remains, it
// moves single samples. The supervisor moves the state (1 unlinked, 2 linked, 3 committed, 4 armed)
// and sets the counts.
#include <atomic>

#include "platform/obmod/tGUID.h"
#include "source/acqpm/cdio/iCDIOTransferPeers.h"
#include "source/acqpm/cdio/tBaseCDI_FIFOPrimitive.h"

namespace nACQPM {

class tBaseCDIInterruptTransferPrimitive
    : public nOBMOD100::tClassHead<tBaseCDIInterruptTransferPrimitive,
                                   "nACQPM::tBaseCDIInterruptTransferPrimitive", tPrimitive> {
 public:
  tBaseCDIInterruptTransferPrimitive(const tCDIOFIFOConfig* config, tBaseCDI_FIFOPrimitive* fifo,
                                     const nOBMOD100::tGUID* guid, tStatus2& status);
  ~tBaseCDIInterruptTransferPrimitive() override;

  bool isConsistent() const;
  // Adds the error listener to list B and the data listener to list C.
  void addListeners(tStatus2& status);
  // Runs whatever the status: the listeners leave their lists; state 1.
  void unlink(tStatus2& status);
  // Code 2 of the supervisor: the counts start afresh and the FIFO starts.
  void start(tStatus2& status) override;
  // Warns of a finite transfer stopped early, reports the end once, and restores the block size and
  // the FIFO's interrupt mode that the single-sample tail changed.
  void stop(tStatus2& status) override;
  // The supervisor moves the state itself.
  void commit(tStatus2& status) override { refuse(status); }
  void arm(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override { refuse(status); }
  void uncommit(tStatus2& status) override { refuse(status); }

  tBaseCDI_FIFOPrimitive* fifo() const { return fifo_; }
  // The device the primitive belongs to.
  const nOBMOD100::tGUID* deviceGUID() const { return guid_; }
  const tCDIOFIFOConfig* config() const { return config_; }

  // Set by the supervisor.
  iCDIODataMover* dataMover = nullptr;
  u32 state = 0;
  u32 maxSamplesPerPass = 0;
  u32 blockSamples = 0;
  u32 sampleMode = 3;
  u32 targetSamples = 0;
  // Read by the supervisor; only the data handler changes them while the transfer runs.
  u32 samplesMoved = 0;
  std::atomic<u32> finished{0};
  std::atomic<u32> endReported{0};

 private:
  u32 onDataInterrupt(tPrimitive* hub, tStatus2& status);
  void noDeferred(tPrimitive*, tStatus2&) {}
  u32 onErrorPrimary(tPrimitive*, tStatus2&) { return 1; }
  void onErrorInterrupt(tPrimitive* hub, tStatus2& status);
  // Stops and clears the FIFO, reports `code` once and merges it into `status`.
  void endWith(i32 code, tStatus2& status);
  void endSequence(tStatus2& status);

  const tCDIOFIFOConfig* config_;
  tBaseCDI_FIFOPrimitive* fifo_;
  const nOBMOD100::tGUID* guid_;
  nKOSVA::tSync* lock_ = nullptr;
  u32 restorePending_ = 0;
  u32 savedBlockSamples_ = 0;
  u32 savedInterruptMode_ = 0;
  tListenerFace<tBaseCDIInterruptTransferPrimitive, &tBaseCDIInterruptTransferPrimitive::onErrorPrimary,
                &tBaseCDIInterruptTransferPrimitive::onErrorInterrupt>
      errorListener_{*this};
  tListenerFace<tBaseCDIInterruptTransferPrimitive, &tBaseCDIInterruptTransferPrimitive::onDataInterrupt,
                &tBaseCDIInterruptTransferPrimitive::noDeferred>
      dataListener_{*this};
};

}  // namespace nACQPM
