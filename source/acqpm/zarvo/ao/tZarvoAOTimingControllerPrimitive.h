#pragma once
// The update clock of a PCI or PXI board of the second family, on the controller's register map and
// the analog-output register sequences. Its interrupt sources: the start trigger (B1), a stop request
// (B6), the end of a finite generation (B0) and each update (B2, for the event wait only).
#include <mutex>

#include "source/acqpm/ao/tBaseAOTimingControllerPrimitive.h"
#include "source/acqpm/tInterruptAdaptorPair.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQPM {

class tZarvoAOTimingControllerPrimitive final
    : public nOBMOD100::tClassHead<tZarvoAOTimingControllerPrimitive,
                                   "nACQPM::tZarvoAOTimingControllerPrimitive",
                                   tBaseAOTimingControllerPrimitive>,
      private iInterruptPairOwner {
 public:
  // Resets the timing registers and programs the board's five options. `contextFlag` is the device
  // context's flag that keeps the supervisors off the task's events.
  tZarvoAOTimingControllerPrimitive(const nACQRT100::tAODescription* description,
                                    const tZarvoBusResources& resources, u32 contextFlag,
                                    tBaseAO_FIFOPrimitive* fifo, nOBMOD100::tObject* device,
                                    tStatus2& status);
  // Leaves the dispatcher with no handler of this primitive.
  ~tZarvoAOTimingControllerPrimitive() override;

  void commit(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void requestStopA(tStatus2& status) override;
  void requestStopB(tStatus2& status) override;
  void stop(tStatus2& status) override;
  void start(tStatus2& status) override;
  void setControlFlag(u32 value, tStatus2& status) override;
  void softwareStrobe(tStatus2& status) override;
  // -201261 while the hardware has not yet switched to the load register set last.
  void updateWhileRunning(u32 value, tStatus2& status) override;
  u32 readCounterC(tStatus2& status) override;
  u32 readUpdateCounter(tStatus2& status) override;
  u32 readBufferCounter(tStatus2& status) override;
  u64 readTotalUpdates(tStatus2& status, u32 refresh) override;
  void setupExtra(tStatus2& status) override;
  u32 isUpdatePending(tStatus2& status) override;
  void acknowledgeUpdate(tStatus2& status) override;
  void enableUpdateInterrupt(tStatus2& status) override;

  u32 isFinished() const { return finished_.load(); }

 private:
  enum tPair : u32 { kStartTriggerPair, kStopPair, kEndPair, kUpdatePair, kPairCount };

  u32 handlePairPrimary(u32 pair) override;
  u32 handlePairDeferred(u32 pair) override;
  void loadCounters(tStatus2& status);
  void flushWrites(tStatus2* status);
  // Latches a counter, reads it and releases the latch, with the counters' lock held by the caller.
  u32 latchAndRead(nACQRT100::nZarvo::tField latch, nACQRT100::nZarvo::tRegister counter, tStatus2& status);
  void disableSource(u32 source, tStatus2* status);

  nACQRT100::tZarvo* map_;
  nACQRT100::tZarvoHelper* helper_;
  // Names the board in the statuses that describe its device.
  const nOBMOD100::tGUID* deviceGUID_;
  tZarvoInterruptDispatcher* dispatcher_;
  u32 activeLoadB_ = 0;
  std::atomic<u32> finished_{0};
  std::atomic<u32> running_{0};
  std::atomic<u64> totalUpdates_{0};
  // Each disarm begins a new generation. An end or stop seen at interrupt level belongs to the
  // generation it was seen in, and its deferred pass ends that generation only: one that comes after
  // the stop already ended it must leave the next run alone.
  static constexpr u32 kNoGeneration = ~0u;
  std::atomic<u32> generation_{0};
  std::atomic<u32> endSeenIn_{kNoGeneration};
  // Held by a deferred pass and by disarm, so that a stop waits for a pass that is ending its
  // generation. Recursive: the pass disarms too.
  std::recursive_mutex endLock_;
  u32 firstArm_ = 1;
  tInterruptAdaptorPair pairs_[kPairCount] = {
      {*this, kStartTriggerPair}, {*this, kStopPair}, {*this, kEndPair}, {*this, kUpdatePair}};
};

}  // namespace nACQPM
