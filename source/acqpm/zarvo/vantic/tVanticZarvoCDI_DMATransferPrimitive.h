#pragma once
// The buffered correlated digital input of a USB board: the firmware's input FIFO sends its samples
// over the bulk endpoint whose index the supervisor gives as the clock source. The FIFO's stop and
// error events end the transfer with an error; when all samples have moved, the worker sends the
// FIFO's finishing pair and reports success, or the error with which the firmware refused the pair; a
// stop reports the caller's status. Only the first of them reaches the end observer in a run.
#include "source/acqpm/cdio/tBaseCDI_DMATransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDI_FIFOPrimitive.h"
#include "source/toolbox/tSingleActionOnceSignallableThread.h"

namespace nACQPM {

class tVanticZarvoCDI_DMATransferPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoCDI_DMATransferPrimitive,
                                   "nACQPM::tVanticZarvoCDI_DMATransferPrimitive",
                                   tBaseCDI_DMATransferPrimitive> {
 public:
  tVanticZarvoCDI_DMATransferPrimitive(const tDeviceSyncContext* syncContext,
                                       tVanticZarvoCDI_FIFOPrimitive* fifo, const nOBMOD100::tGUID* guid,
                                       tStatus2& status);
  // Ends the worker before the base unwinds from the state it finds.
  ~tVanticZarvoCDI_DMATransferPrimitive() override;

  // Starts the worker and connects the FIFO's clock; the listeners join the FIFO's lists only when
  // that worked, and a worker whose connect failed is ended again.
  void link(tStatus2& status) override;
  // The clock is connected again for the run; the run counts as armed also when that failed.
  void arm(tStatus2& status) override;
  // Stops the worker (which finishes the run when nothing has) and waits up to 5 s for it (-224606),
  // then disconnects the clock.
  void disarm(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  // All samples have moved: the worker finishes the run; no request goes out on the caller's thread.
  void abort(tStatus2& status) override;

 private:
  class tFinisher final : public nACQRT100::tSingleActionOnceSignallableThread {
   public:
    tFinisher(tVanticZarvoCDI_DMATransferPrimitive& owner, tStatus2& status)
        : tSingleActionOnceSignallableThread(status), owner_(owner) {}

   private:
    u32 action(tStatus2& status) override;
    tVanticZarvoCDI_DMATransferPrimitive& owner_;
  };

  // The events report their error once and ask for no deferred pass.
  u32 onStopInterrupt(tPrimitive* hub, tStatus2& status) override;
  u32 onErrorInterrupt(tPrimitive* hub, tStatus2& status) override;
  void report(const tStatus2& outcome);
  void endWorker();

  tStatus2 built_;
  tFinisher worker_{*this, built_};
};

}  // namespace nACQPM
