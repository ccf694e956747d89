#pragma once
// The buffered correlated digital output of a USB board: the firmware's output FIFO takes its samples
// from the bulk endpoint whose index the supervisor gives as the clock source. The end of a finite
// output (transfer mode 1) is the firmware's FIFO-empty event, which the transfer listens to once all
// samples are on their way (or from the start, when they all fit at once); its handler stops the
// transfer. The FIFO's stop and error events end it with an error, after which its stop sends no
// finishing requests; a stop event before the run's start is an earlier run's. Lock B guards the empty
// source's armed flag; the report lock makes the first end the only one the end observer hears.
#include "source/acqpm/cdio/tBaseCDO_DMATransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDO_FIFOPrimitive.h"
#include "source/toolbox/tSingleActionOnceSignallableThread.h"

namespace nACQPM {

class tVanticZarvoCDO_DMATransferPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoCDO_DMATransferPrimitive,
                                   "nACQPM::tVanticZarvoCDO_DMATransferPrimitive",
                                   tBaseCDO_DMATransferPrimitive> {
 public:
  tVanticZarvoCDO_DMATransferPrimitive(const nOBMOD100::tGUID* guid, tVanticZarvoCDO_FIFOPrimitive* fifo,
                                       const tDeviceSyncContext* syncContext, tStatus2& status);
  // Unwinds from the state it finds, then ends the worker.
  ~tVanticZarvoCDO_DMATransferPrimitive() override;

  // Joins the FIFO's lists as the transfer mode asks; a finite output starts its worker.
  void link(tStatus2& status) override;
  void arm(tStatus2& status) override;
  // A finite output whose samples all fit at once listens for the empty FIFO from the start.
  void start(tStatus2& status) override;
  // Lets go of the empty source, waits up to 5 s for the worker (-224606), then, unless the run has
  // ended, sends the FIFO's finishing requests and reports the caller's status. After an end already
  // reported, an error's too, it sends nothing: the FIFO that an error left is stopped and cleared by
  // the next run's clock connection. The requests go out also under an error.
  void stop(tStatus2& status) override;
  // Lets go of the empty source and waits for the worker as a stop does, then disconnects the clock.
  void disarm(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  // All samples are on their way: the worker listens for the empty FIFO. Any thread may call it.
  void transferComplete(tStatus2& status) override;

  u32 isEmptySourceArmed() const { return emptyArmed_.load(); }

 private:
  class tArmer final : public nACQRT100::tSingleActionOnceSignallableThread {
   public:
    tArmer(tVanticZarvoCDO_DMATransferPrimitive& owner, tStatus2& status)
        : tSingleActionOnceSignallableThread(status), owner_(owner) {}

   private:
    u32 action(tStatus2& status) override;
    tVanticZarvoCDO_DMATransferPrimitive& owner_;
  };

  // The FIFO-empty event's listener (list 4 of the FIFO): the output has ended, unless the FIFO still
  // holds samples, when the event was an earlier run's and this run's is enabled again.
  class tEmptyListener final : public ::nACQPM::iPrimitiveListener {
   public:
    explicit tEmptyListener(tVanticZarvoCDO_DMATransferPrimitive& owner) : owner_(owner) {}
    u32 handleInterrupt(tPrimitive* source, tStatus2& status) override;
    void handleDeferred(tPrimitive*, tStatus2&) override {}

   private:
    tVanticZarvoCDO_DMATransferPrimitive& owner_;
  };

  u32 onStopInterrupt(tPrimitive* hub, tStatus2& status) override;
  u32 onErrorPrimary(tPrimitive* hub, tStatus2& status) override;
  void report(i32 code);
  bool isFinite() const { return sampleMode_ == kFinite; }
  bool allFitAtOnce() const { return static_cast<u32>(countA) < static_cast<u32>(countB); }
  // Under lock B.
  void armEmptySource(tStatus2& status);
  void disarmEmptySource(tStatus2& status);
  // Until the next arm or start nothing listens for the empty FIFO: the empty source is let go and
  // the worker, asked to stop, has finished.
  void stopListening(tStatus2& status);
  void endWorker();

  tStatus2 built_;
  tArmer worker_{*this, built_};
  tEmptyListener emptyListener_{*this};
  u32 inEmptyList_ = 0;
  // Changed under lock B; the stop handler reads it bare.
  std::atomic<u32> emptyArmed_{0};
  // Set from a stop or an error report to the next arm or start: the worker then arms nothing.
  std::atomic<u32> stopping_{0};
  // From the start to the next arm: the FIFO may run dry.
  std::atomic<u32> running_{0};
};

}  // namespace nACQPM
