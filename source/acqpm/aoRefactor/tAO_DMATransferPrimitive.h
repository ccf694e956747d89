#pragma once
// Moves analog-output data from a DMA channel into the output FIFO of the timing controller it is
// linked to. It owns the FIFO while committed, watches the output for a stop that nobody expected,
// keeps the first error of a run and reports the run's outcome once to the transfer coordinator.
// The USB boards' twin takes the coordinator's data-movement notice in place of the channel's.
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/kosva/tSync.h"
#include "source/acqpm/aoRefactor/tAOTransferOutcome.h"

namespace nACQPM {

// The first four words of the output DMA transfer's settings.
struct tAOOutputDMAConfig {
  // Nonzero: no stop listener, and stop adds no warning for an unfinished generation.
  i32 noCompletionCheck = 0;
  // Nonzero: start waits for the first data movement before it lets the FIFO go.
  u32 waitForFirstTransfer = 0;
  i32 word3 = 1;
  u32 word4 = 0;
};

class tAO_DMATransferPrimitive
    : public nOBMOD100::tClassHead<tAO_DMATransferPrimitive, "nACQRT100::tAO_DMATransferPrimitive",
                                   tPrimitive>,
      public iOutputTimingListener,
      public iOutputStopListener,
      public nDMACO100::iDMACompletionTarget {
 public:
  static constexpr u32 kFirstTransferTimeoutMs = 10000;

  explicit tAO_DMATransferPrimitive(tStatus2& status) { open("tAO_DMATransferPrimitive", status); }
  ~tAO_DMATransferPrimitive() override;

  void configure(const tAOOutputDMAConfig& config, tStatus2& status);
  // Owns the FIFO, listens to the timing controller's end unless told not to, and waits for the
  // channel's first block when asked to. -50004 without a timing controller or FIFO. A commit that
  // fails gives back what it took.
  void commit(tStatus2& status) override;
  // A new run: holds the FIFO back.
  void arm(tStatus2& status) override;
  // With waitForFirstTransfer: lets the FIFO go once the first data moved, -50400 when none moved in
  // time (the FIFO stays held).
  void start(tStatus2& status) override;
  // Reports the run, with the warning 200010 for a generation not complete.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // Null clears; none is owned.
  void setCoordinator(nDMACO100::iCompletionSink* sink, tStatus2& status);
  virtual void setChannel(nDMACO100::tDMAChannel* channel, tStatus2& status);
  void setTimingController(iOutputTimingControllerPrimitive* controller, tStatus2& status);
  void setChannelIndex(u32 index, tStatus2& status);
  void clearChannelIndex(tStatus2& status);

  // An error of the transfer from whoever holds the primitive; the run is reported with it.
  void notifyError(const tStatus2& error);
  u32 outputStopped(u32 aborted) override;
  void reportFinalStatus() override;
  u32 timingStopped() override { return 2; }
  void signalFirstTransfer() override;

  tStatus2 getFinalStatus() const { return outcome_.current(); }
  const tAOOutputDMAConfig& getConfig() const { return config_; }

 protected:
  // For the class head of the twin, which opens with its own source name.
  tAO_DMATransferPrimitive() = default;
  // Opens the event and names the source of the primitive's errors.
  void open(const char* source, tStatus2& status);
  // Where the first data movement is heard of: the DMA channel here.
  virtual void listenForFirstTransfer(bool on, tStatus2& status);
  // What an unexpected stop with the FIFO run dry is.
  virtual i32 starvedCode() const { return nERTRC100::kStatusOutputFIFOEmpty; }
  iAO_FIFOPrimitive* fifo() const {
    return timingController_ != nullptr ? timingController_->getFIFO() : nullptr;
  }
  void raise(i32 code, tStatus2& status) const;

  tAOOutputDMAConfig config_;
  iOutputTimingControllerPrimitive* timingController_ = nullptr;
  nDMACO100::tDMAChannel* dmaChannel_ = nullptr;
  nDMACO100::iCompletionSink* completionSink_ = nullptr;
  tAOTransferOutcome outcome_;
  nKOSVA::tSync* firstTransferEvent_ = nullptr;
  const char* source_ = "";

 private:
  void finalReport(bool stopCheck, tStatus2& status);
};

class tVanticAO_DMATransferPrimitive final
    : public nOBMOD100::tClassHead<tVanticAO_DMATransferPrimitive,
                                   "nACQRT100::tVanticAO_DMATransferPrimitive", tAO_DMATransferPrimitive,
                                   nDMACO100::iCoordinatorDataMovementCompleteObserver> {
 public:
  explicit tVanticAO_DMATransferPrimitive(tStatus2& status) {
    open("tVanticAO_DMATransferPrimitive", status);
  }
  // A USB board has no DMA channel: -50256.
  void setChannel(nDMACO100::tDMAChannel* channel, tStatus2& status) override;
  void notifyDataMovementComplete(const tStatus2& outcome, tStatus2& status) override;

 protected:
  void listenForFirstTransfer(bool on, tStatus2& status) override;
  i32 starvedCode() const override { return nERTRC100::kStatusOutputUnderflow; }
};

}  // namespace nACQPM
