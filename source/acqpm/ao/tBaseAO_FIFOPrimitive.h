#pragma once
// The sample FIFO of a board's analog output: the configuration its supervisor writes, the order in
// which the channels take their samples, the data source that refills it, and the generation's final
// status, which the source hears once per arm. Start and stop are the same on every board; the rest
// is the board's.
#include <mutex>

#include "platform/dmaco/tDMAChannel.h"
#include "platform/kosva/tSync.h"
#include "platform/kosva/tVector.h"
#include "source/acqpm/tPrimitive.h"
#include "source/records/tOrvikBoardDescription.h"
#include "source/toolbox/tPrimitiveState.h"

namespace nACQPM {

class tBaseAO_FIFOPrimitive;
class tBaseAOTimingControllerPrimitive;

// Where the FIFO takes its samples from. fillFIFO runs at interrupt level and must not block.
class iAOSampleSource {
 public:
  virtual ~iAOSampleSource() = default;
  // Writes at most `count` samples into the FIFO through its writeSamples; answers how many.
  virtual u32 fillFIFO(u32 count, tStatus2& status) = 0;
  // Writes one sample; answers 1 when it did, else 0.
  virtual u32 fillOne(tStatus2& status) = 0;
  // The generation has ended with `finalStatus`.
  virtual void reportFinalStatus(const tStatus2& finalStatus) = 0;
};

class tBaseAO_FIFOPrimitive
    : public nOBMOD100::tClassHead<tBaseAO_FIFOPrimitive, "nACQPM::tBaseAO_FIFOPrimitive", tPrimitive>,
      public nDMACO100::iDMACompletionTarget {
 public:
  // Where the samples come from.
  static constexpr u32 kSourceDMA = 0;
  static constexpr u32 kSourceStream = 1;
  static constexpr u32 kSourceNone = 2;

  ~tBaseAO_FIFOPrimitive() override;

  // The channel's first transfer has arrived; the DMA channel calls it through the record commit
  // registers.
  void signalFirstTransfer() override;
  // The subsystem calls it once after construction; nothing is left to do then.
  virtual void attached() {}
  // Read the status register; 1 under an error. A: bit 14, B: bit 12, C: bit 13, D: bit 1.
  virtual u32 fifoStatusFlagA(tStatus2& status) = 0;
  virtual u32 fifoStatusFlagB(tStatus2& status) = 0;
  virtual u32 fifoStatusFlagC(tStatus2& status) = 0;
  virtual u32 fifoStatusFlagD(tStatus2& status) = 0;
  virtual u32 isInterruptPending(tStatus2& status) = 0;
  // With `fifoMode` and DMA, waits (at most 10 s, then -50400 and the FIFO stays on hold) for the
  // first transfer; releases the hold; state 4.
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  // Answer the samples written; writeSample answers 1, 0 under an error.
  virtual u32 writeSamples(const i16* data, u32 count, tStatus2& status) = 0;
  virtual u32 writeSample(const i16* data, tStatus2& status) = 0;
  virtual void resetFIFO(tStatus2& status) = 0;

  u32 getState() const { return state_.getState(); }
  // Held by a deferred pass that ends a generation and by disarm, so that a stop waits for a pass that
  // is ending its generation. Recursive: the pass disarms too. A timing partner's pass takes it before
  // its own, as the FIFO's pass disarms the partner while it holds this one.
  std::recursive_mutex& endLock() { return endLock_; }
  u32 getFIFODepth() const { return fifoDepth_; }
  u32 getChannelCapacity() const { return channelCapacity_; }
  u32* getChannelOrder() { return channelOrder_.data(); }
  tBaseAOTimingControllerPrimitive* getTimingPartner() const { return timingPartner_; }
  void setTimingPartner(tBaseAOTimingControllerPrimitive* partner) { timingPartner_ = partner; }

  // Written by the supervisor.
  u32 dataSourceKind = kSourceStream;
  u32 fifoMode = 0;
  u32 fifoOption = 0;
  u32 transferCondition = 0;
  u32 secondaryCondition = 1;
  u64 sampleCount = 0;
  u32 channelCount = 0;
  iAOSampleSource* sampleSource = nullptr;
  nDMACO100::tDMAChannel* dmaChannel = nullptr;
  u32 dmaChannelNumber = 0;
  // Set by the timing controller at its first wait for a sample clock.
  std::atomic<u32> firstWaitSeen{0};

 protected:
  tBaseAO_FIFOPrimitive() = default;

  // Reads the description and allocates the channel order (-50352 when refused; a board without a
  // FIFO description has a channel order of one entry and no FIFO).
  void attachBase(const nACQRT100::tAODescription* description, nOBMOD100::tObject* device, tStatus2& status);
  // Clears or sets the hold bit under the hold register's lock and registerLock_.
  virtual void setHold(u32 hold, tStatus2& status) = 0;

  nOBMOD100::tObject* device_ = nullptr;
  tBaseAOTimingControllerPrimitive* timingPartner_ = nullptr;
  u32 descriptionWord1_ = 0;
  u32 channelCapacity_ = 1;
  u32 fifoDepth_ = 0;
  u32 halfDepth_ = 1;
  u32 refillChunk_ = 0;
  nKOSVA::tVector<u32> channelOrder_;
  u32 finalStatusReported_ = 0;
  nKOSVA::tSync* firstTransferEvent_ = nullptr;
  u32 registeredWithChannel_ = 0;
  nACQRT100::tPrimitiveState state_;
  std::recursive_mutex endLock_;
};

}  // namespace nACQPM
