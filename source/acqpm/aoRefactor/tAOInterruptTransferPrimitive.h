#pragma once
// Feeds the output FIFO from the task's output buffer at the FIFO's data requests: on each request
// it pulls samples from the buffer into the FIFO until the FIFO has enough, the generation's count is
// reached, the buffer runs short or one request takes too many. Like the DMA transfer it owns the FIFO
// while committed and reports each run's outcome once, here to the output buffer.
#include "platform/strma/iBufferReadable.h"
#include "source/acqpm/aoRefactor/tAOTransferOutcome.h"
#include "source/acqpm/aoRefactor/tPrimitiveFactory.h"

namespace nACQPM {

// The settings' values, as the primitive takes them; counts are samples of kSampleBytes.
struct tAOInterruptTransferConfig {
  u64 totalSampleCount = 0;
  u32 samplesPerRequest = 0;
  u32 samplesPerRequestAlt = 0;
  u32 maxSamplesPerRequest = 0;
  // Nonzero: a continuous output without a count, no stop listener and no warning at stop.
  i32 noCompletionCheck = 0;
  u32 prefillOnly = 0;
  u32 prefillCount = 0;
  u32 useAltRequestSize = 0;
};

class tAOInterruptTransferPrimitive final
    : public nOBMOD100::tClassHead<tAOInterruptTransferPrimitive, "nACQRT100::tAOInterruptTransferPrimitive",
                                   tPrimitive>,
      public nSTRMA100::iByteSink,
      public iDataRequestListener,
      public iOutputStopListener,
      public iOutputTimingListener {
 public:
  // The bytes of one output sample.
  static constexpr u32 kSampleBytes = 2;

  explicit tAOInterruptTransferPrimitive(tStatus2& status);

  void configure(const tAOInterruptTransferConfig& config, tStatus2& status);
  // -50004 in every life-cycle step without a timing controller and its FIFO. A commit that fails
  // gives back what it took.
  void commit(tStatus2& status) override;
  // A new run: the FIFO is prefilled with prefillCount samples; a buffer that has fewer is no fault.
  // -50004 without the output buffer.
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  // Ends the data requests and reports the run, with the warning 200010 for a generation not complete.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& /*status*/) override {}
  void uncommit(tStatus2& status) override;
  // Null clears; none is owned. `readable` hears the outcome.
  void setOutputBuffer(nSTRMA100::iBufferReadable<u8>* buffer, nSTRMA100::iReadable<u8>* readable,
                       tStatus2& status);
  void setTimingController(iOutputTimingControllerPrimitive* controller, tStatus2& status);

  // What the buffer delivers goes straight to the FIFO.
  u32 write(const u8* data, u32 count, tStatus2& status) override;
  u32 writeOne(const u8* data, tStatus2& status) override { return write(data, 1, status); }
  // -200290 when the buffer ran short, -200322 when one request took more than its limit.
  u32 fillFIFO() override;
  u32 outputStopped(u32 aborted) override;
  void reportFinalStatus() override;
  u32 timingStopped() override { return 2; }

  u64 getSamplesWritten() const { return samplesWritten_.load(); }
  tStatus2 getFinalStatus() const { return outcome_.current(); }

 private:
  iAO_FIFOPrimitive* fifo() const {
    return timingController_ != nullptr ? timingController_->getFIFO() : nullptr;
  }
  bool linked(tStatus2& status) const;
  u64 deliver(u64 samples, tStatus2& status);
  void finalReport(bool stopCheck, tStatus2& status);

  tAOInterruptTransferConfig config_;
  iOutputTimingControllerPrimitive* timingController_ = nullptr;
  nSTRMA100::iBufferReadable<u8>* outputBuffer_ = nullptr;
  nSTRMA100::iReadable<u8>* readable_ = nullptr;
  tAOTransferOutcome outcome_;
  // Written by the data requests, read by start and the report.
  std::atomic<u64> samplesWritten_{0};
};

class iAOInterruptTransferPrimitiveFactory
    : public nOBMOD100::tClassHead<iAOInterruptTransferPrimitiveFactory,
                                   "nACQRT100::iAOInterruptTransferPrimitiveFactory"> {
 public:
  virtual tAOInterruptTransferPrimitive* create(tStatus2& status) = 0;
  virtual void destroy(tAOInterruptTransferPrimitive*& primitive) = 0;
};

class tAOInterruptTransferPrimitiveFactory final
    : public tPrimitiveFactory<tAOInterruptTransferPrimitiveFactory,
                               "nACQRT100::tAOInterruptTransferPrimitiveFactory",
                               iAOInterruptTransferPrimitiveFactory, tAOInterruptTransferPrimitive> {};

}  // namespace nACQPM
