#pragma once
// The output FIFO of a PCI or PXI board of the second family. Its interrupt sources: the FIFO error
// (B5), the data request that refills it from a stream (B8), and the four condition sources of
// register C. An error or condition ends the generation: the deferred pass disarms the FIFO and its
// timing partner, and the source hears the final status once, at disarm.
#include "source/acqpm/ao/tBaseAO_FIFOPrimitive.h"
#include "source/acqpm/tInterruptAdaptorPair.h"
#include "source/acqrl/tZarvoBusResources.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

class tZarvoAO_FIFOPrimitive final
    : public nOBMOD100::tClassHead<tZarvoAO_FIFOPrimitive, "nACQPM::tZarvoAO_FIFOPrimitive",
                                   tBaseAO_FIFOPrimitive>,
      private iInterruptPairOwner {
 public:
  tZarvoAO_FIFOPrimitive(const nACQRT100::tAODescription* description, const tZarvoBusResources& resources,
                         nOBMOD100::tObject* device, tStatus2& status);
  // Leaves the dispatcher with no handler of this primitive.
  ~tZarvoAO_FIFOPrimitive() override;

  u32 fifoStatusFlagA(tStatus2& status) override;
  u32 fifoStatusFlagB(tStatus2& status) override;
  u32 fifoStatusFlagC(tStatus2& status) override;
  u32 fifoStatusFlagD(tStatus2& status) override;
  u32 isInterruptPending(tStatus2& status) override;
  // A channel order longer than the board's capacity, or with a channel above 15, and a DMA channel
  // above 15, raise -50005 before anything is written.
  void commit(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  u32 writeSamples(const i16* data, u32 count, tStatus2& status) override;
  u32 writeSample(const i16* data, tStatus2& status) override;
  void resetFIFO(tStatus2& status) override;
  void programChannelOrder(tStatus2& status);

  // What the refill has written since arm.
  u64 getSamplesWritten() const { return samplesWritten_.load(); }

 protected:
  void setHold(u32 hold, tStatus2& status) override;

 private:
  enum tPair : u32 {
    kErrorPair,
    kDataRequestPair,
    kFirstConditionPair,
    kPairCount = kFirstConditionPair + 4
  };

  u32 handlePairPrimary(u32 pair) override;
  u32 handlePairDeferred(u32 pair) override;
  u32 handleError(u32 status);
  void refill();
  void prefill(tStatus2& status);
  // Puts `code` into the final status unless it holds an error already.
  void fail(i32 code);
  void disableSources(tStatus2* status);
  void flushWrites(tStatus2* status);
  // The write of software-updated output, and whether a software write may go into the FIFO.
  void writeUpdated(const i16* data, u32 count, tStatus2& status);
  bool refuses(u32 count, bool block, tStatus2& status);
  void writeData(const i16* data, u32 count, tStatus2& status);
  bool checkDMAChannel(tStatus2& status) const;

  nACQRT100::tZarvo* map_;
  nACQRT100::tZarvoHelper* helper_;
  // Names the board in the statuses that describe its device.
  const nOBMOD100::tGUID* deviceGUID_;
  tZarvoInterruptDispatcher* dispatcher_;
  std::atomic<u32> stopped_{0};
  std::atomic<u64> samplesWritten_{0};
  std::atomic<u32> allWritten_{0};
  tStatus2 finalStatus_;
  nACQRT100::tDeadlineTimer guardTimer_{nKOSVA::tTimerTimebasePrecise::instance(),
                                        nKOSVA::tTimerTimeWasterSpin::instance()};
  nKOSVA::tSync* registerLock_ = nullptr;
  u32 sampleWritten_ = 0;
  // Each disarm begins a new generation. An error or condition seen at interrupt level belongs to the
  // generation it was seen in, and its deferred pass ends that generation only: one that comes after
  // the stop already ended it must leave the next run alone.
  static constexpr u32 kNoGeneration = ~0u;
  std::atomic<u32> generation_{0};
  std::atomic<u32> endSeenIn_{kNoGeneration};
  tInterruptAdaptorPair pairs_[kPairCount] = {{*this, 0}, {*this, 1}, {*this, 2},
                                              {*this, 3}, {*this, 4}, {*this, 5}};
};

}  // namespace nACQPM
