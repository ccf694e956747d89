#pragma once
// Moves acquired samples from the device FIFO into the task's stream from the interrupt path,
// without DMA: whenever the FIFO reports data it pulls samples through the stream writer, and at the
// end of the acquisition it drains the FIFO and reports the final status once.
#include "platform/ertrc/statusCodes.h"
#include "platform/obmod/tGUID.h"
#include "source/acqpm/ai/iAITimingControllerEvents.h"
#include "source/acqpm/ai/iSampleSourceWriter.h"
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"
#include "source/acqpm/ai/tTransferReport.h"

namespace nACQPM {

class tBaseAIInterruptTransferPrimitive
    : public nOBMOD100::tClassHead<tBaseAIInterruptTransferPrimitive,
                                   "nACQPM::tBaseAIInterruptTransferPrimitive", tPrimitive>,
      public iPrimitiveListener {
 public:
  static constexpr u32 kIdle = 1, kReserved = 2, kAttached = 3, kCommitted = 4, kArmed = 5;

  ~tBaseAIInterruptTransferPrimitive() override = default;

  // A FIFO error: the transfer ends with -200010.
  u32 handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override { return 1; }
  void handleDeferred(tPrimitive* source, tStatus2& status) override;

  virtual bool isValid() const;
  virtual void prepare(tStatus2& status) = 0;
  virtual void attach(tStatus2& status) = 0;
  virtual void detach(tStatus2& status) = 0;
  virtual void cleanup(tStatus2& status) = 0;
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }

  // Set by the supervisor at link time, null again when it unlinks.
  void setWriter(iSampleSourceWriter* writer) { writer_ = writer; }
  u32 lifeCycle() const { return lifeCycle_.get(); }
  u32 callLimit() const { return callLimit_; }
  u32 isReported() const { return report_.isReported(); }

  iPrimitiveListener* dataListener() { return &dataFace_; }
  iPrimitiveListener* adcListener() { return &adcFace_; }
  iPrimitiveListener* endListener() { return &endFace_; }

 protected:
  // The class head constructs bases by default; the derived constructor calls initialize first.
  // -50005 for a granule of 0.
  tBaseAIInterruptTransferPrimitive() = default;
  void initialize(iAITimingControllerEvents& timing, tBaseAI_ADCPrimitive& adc,
                  tBaseAIDeviceFIFOPrimitive& fifo, const nOBMOD100::tGUID* deviceGUID, u32 granule,
                  tStatus2& status);

  virtual u32 handleEndOfAcquisition(tStatus2& status) = 0;
  virtual void handleEndOfAcquisitionDeferred(tStatus2& status) = 0;
  // At interrupt level: pulls what the FIFO holds, at most the call limit.
  u32 moveData(tStatus2& status);
  // Asks the writer for `samples` FIFO samples, which the stream counts in bytes; answers the whole
  // samples it took. The granule, the steps and the call limit count FIFO samples.
  u32 writeSamples(u32 samples, tStatus2& status);
  void endWithError(i32 code, tStatus2& status);
  // Under the lock, for the deferred level.
  void report(const tStatus2& outcome, tStatus2& status);

  iAITimingControllerEvents* timing_ = nullptr;
  tBaseAI_ADCPrimitive* adc_ = nullptr;
  tBaseAIDeviceFIFOPrimitive* fifo_ = nullptr;
  const nOBMOD100::tGUID* deviceGUID_ = nullptr;
  nKOSVA::tSyncAtomicU32 lifeCycle_{kIdle};
  u32 callLimit_ = 0;
  iSampleSourceWriter* writer_ = nullptr;
  u32 granule_ = 0;

 private:
  // Generic faces: a listener that forwards both calls to two of the owner's operations.
  template <u32 (tBaseAIInterruptTransferPrimitive::*Primary)(tStatus2&),
            void (tBaseAIInterruptTransferPrimitive::*Deferred)(tStatus2&)>
  class tFace final : public iPrimitiveListener {
   public:
    explicit tFace(tBaseAIInterruptTransferPrimitive& owner) : owner_(owner) {}
    u32 handleInterrupt(tPrimitive* /*source*/, tStatus2& status) override {
      return (owner_.*Primary)(status);
    }
    void handleDeferred(tPrimitive* /*source*/, tStatus2& status) override { (owner_.*Deferred)(status); }

   private:
    tBaseAIInterruptTransferPrimitive& owner_;
  };
  u32 answerDeferred(tStatus2& /*status*/) { return 1; }
  void nothing(tStatus2& /*status*/) {}
  void converterError(tStatus2& status) { endWithError(nERTRC100::kStatusADCError, status); }
  u32 endPrimary(tStatus2& status) { return handleEndOfAcquisition(status); }
  void endDeferred(tStatus2& status) { handleEndOfAcquisitionDeferred(status); }

  tFace<&tBaseAIInterruptTransferPrimitive::moveData, &tBaseAIInterruptTransferPrimitive::nothing> dataFace_{
      *this};
  tFace<&tBaseAIInterruptTransferPrimitive::answerDeferred,
        &tBaseAIInterruptTransferPrimitive::converterError>
      adcFace_{*this};
  tFace<&tBaseAIInterruptTransferPrimitive::endPrimary, &tBaseAIInterruptTransferPrimitive::endDeferred>
      endFace_{*this};
  tStatus2 opened_;

 protected:
  tTransferReport report_{opened_, 0};
};

}  // namespace nACQPM
