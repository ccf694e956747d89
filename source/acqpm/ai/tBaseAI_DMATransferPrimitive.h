#pragma once
// Ends a DMA transfer of acquired samples. The samples travel from the device FIFO to the host
// through a channel of the bus-interface chip that the coordination library runs; this primitive
// selects that channel for analog input, watches the three events that decide how the transfer
// ends (the end of the acquisition, a FIFO error, a converter error), waits on its worker until the
// FIFO has drained, and reports the final status to the coordinator exactly once per arm.
#include <atomic>

#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/obmod/tGUID.h"
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "source/acqpm/ai/iAITimingControllerEvents.h"
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"
#include "source/acqpm/ai/tTransferReport.h"
#include "source/toolbox/tSingleActionOnceSignallableThread.h"

namespace nACQPM {

class tBaseAI_DMATransferPrimitive
    : public nOBMOD100::tClassHead<tBaseAI_DMATransferPrimitive, "nACQPM::tBaseAI_DMATransferPrimitive",
                                   tPrimitive>,
      public iPrimitiveListener {
 public:
  static constexpr u32 kUnlinked = 0xFFFFFFFF;

  ~tBaseAI_DMATransferPrimitive() override;

  // A FIFO error: the transfer ends with -200010.
  u32 handleInterrupt(tPrimitive* source, tStatus2& status) override;
  void handleDeferred(tPrimitive* source, tStatus2& status) override;

  virtual bool isValid() const;
  // Kept for the board's primitive; the second family reads nothing of it.
  void configure(const u32* transferConfig, tStatus2& status);
  // Creates the worker and subscribes to the three events.
  virtual void attach(tStatus2& status) = 0;
  virtual void detach(tStatus2& status) = 0;
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }

  // Set by the DMA linker at link time; null and kUnlinked again when it unlinks. An end may report on
  // the event thread while the stop unlinks: the sink is read once, whole.
  void setCompletionSink(nDMACO100::iCompletionSink* sink) { sink_.store(sink); }
  void setChannel(u32 channel) { channel_ = channel; }
  // The task's event stream, set by the supervisor's event registrar while the resources are linked.
  void setSoftwareAction(nRSLAY110::iSoftwareActionStreamWritable* action, tStatus2& status) {
    if (status.isNotFatal()) softwareAction_ = action;
  }
  nRSLAY110::iSoftwareActionStreamWritable* softwareAction() const { return softwareAction_; }
  // A cancel of the task: the worker stops waiting for the FIFO to drain and reports at once.
  void requestCompletionStop(tStatus2& status) { worker_.requestStop(status); }
  u32 channel() const { return channel_; }
  u32 transferConfig() const { return transferConfig_; }
  u32 isReported() const { return report_.isReported(); }
  const nACQRT100::tSingleActionOnceSignallableThread& worker() const { return worker_; }

  iPrimitiveListener* adcListener() { return &adcFace_; }
  iPrimitiveListener* endListener() { return &endFace_; }

 protected:
  // The class head constructs bases by default; the derived constructor calls initialize first.
  tBaseAI_DMATransferPrimitive() = default;
  void initialize(iAITimingControllerEvents& timing, tBaseAI_ADCPrimitive& adc,
                  tBaseAIDeviceFIFOPrimitive& fifo, const nOBMOD100::tGUID* deviceGUID, tStatus2& status);

  // The end of the acquisition, at the deferred level.
  virtual void handleEndOfAcquisition(tStatus2& status) = 0;
  // Runs on the worker: waits for the FIFO to drain, then reports.
  u32 completionAction(tStatus2& status);
  // A FIFO or converter error: ends the worker, halts the acquisition and reports `code`.
  void endWithError(i32 code, tStatus2& status);
  // `atDataEnd`: the device has said that its data have ended.
  void report(const tStatus2& outcome, tStatus2& status, bool atDataEnd = false);

  iAITimingControllerEvents* timing_ = nullptr;
  tBaseAI_ADCPrimitive* adc_ = nullptr;
  tBaseAIDeviceFIFOPrimitive* fifo_ = nullptr;
  const nOBMOD100::tGUID* deviceGUID_ = nullptr;
  std::atomic<nDMACO100::iCompletionSink*> sink_{nullptr};
  nRSLAY110::iSoftwareActionStreamWritable* softwareAction_ = nullptr;
  u32 transferConfig_ = 0;
  u32 channel_ = 0;

 private:
  class tADCFace final : public iPrimitiveListener {
   public:
    explicit tADCFace(tBaseAI_DMATransferPrimitive& owner) : owner_(owner) {}
    u32 handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override { return 1; }
    void handleDeferred(tPrimitive* /*source*/, tStatus2& status) override;

   private:
    tBaseAI_DMATransferPrimitive& owner_;
  };
  class tEndFace final : public iPrimitiveListener {
   public:
    explicit tEndFace(tBaseAI_DMATransferPrimitive& owner) : owner_(owner) {}
    u32 handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override { return 1; }
    void handleDeferred(tPrimitive* /*source*/, tStatus2& status) override {
      owner_.handleEndOfAcquisition(status);
    }

   private:
    tBaseAI_DMATransferPrimitive& owner_;
  };
  class tWorker final : public nACQRT100::tSingleActionOnceSignallableThread {
   public:
    tWorker(tBaseAI_DMATransferPrimitive& owner, tStatus2& status)
        : tSingleActionOnceSignallableThread(status), owner_(owner) {}

   protected:
    u32 action(tStatus2& status) override { return owner_.completionAction(status); }

   private:
    tBaseAI_DMATransferPrimitive& owner_;
  };

  tADCFace adcFace_{*this};
  tEndFace endFace_{*this};
  // What opening the worker's and the report's sync objects gave; initialize hands it on.
  tStatus2 opened_;

 protected:
  tWorker worker_{*this, opened_};
  tTransferReport report_{opened_};
};

}  // namespace nACQPM
