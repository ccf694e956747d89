#pragma once
// The on-demand analog-input read of a USB board without a DMA tap: each read asks the firmware's
// immediate tap for the samples of the scans wanted, in replies of at most the reply budget, and
// stores them in host byte order. A cancel from another thread aborts the call outstanding. The end of
// the acquisition is reported once per arm, by stop or by the timing engine's convert-clock events.
#include "platform/obmod/tGUID.h"
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqpm/ai/tBaseAIScanningFrontEndPrimitive.h"
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

template <class Tap>
class tVanticAIImmediateTransferPrimitive
    : public nOBMOD100::tClassHead<tVanticAIImmediateTransferPrimitive<Tap>,
                                   "nACQPM::tVanticAIImmediateTransferPrimitive", tPrimitive>,
      public iPrimitiveListener {
 public:
  static constexpr u32 kIdle = 1, kReserved = 2, kAttached = 3, kCommitted = 4, kArmed = 5;
  static constexpr u32 kNoTimeout = 0xFFFFFFFF;

  // `replyBudget` is the bytes one reply may carry; `guid` names the device in a time-out. Sends the
  // tap's initial request unless the device is simulated.
  tVanticAIImmediateTransferPrimitive(const tVanticPrimitiveContext& context,
                                      tBaseAIScanningFrontEndPrimitive& frontEnd,
                                      tBaseAITimingControllerPrimitive& timing,
                                      tBaseAIDeviceFIFOPrimitive& fifo, u16 replyBudget,
                                      const nOBMOD100::tGUID* guid, u32 simulated, tStatus2& status);
  // Walks the state down, taking its listener back from the timing controller.
  ~tVanticAIImmediateTransferPrimitive() override;

  // The reservation's hooks.
  void acquire(tStatus2& status);
  void release(tStatus2& status);
  // Takes the sample width and the samples of a scan, and listens to the timing engine. -50150 for a
  // sample width of 0 or a reply budget with no room for a sample; -50352 or -50175 from the list.
  void attach(tStatus2& status);
  void detach(tStatus2& status);
  // Ends what an earlier cancel left aborted.
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  // Reports the end of the acquisition, once per arm.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // From another thread: aborts the call a read is waiting in.
  void cancel(tStatus2& status);
  u32 getState() const { return state_.get(); }
  // Null forgets the target.
  void setSoftwareAction(nRSLAY110::iSoftwareActionStreamWritable* action, tStatus2& status);

  // Reads `scans` scans into `destination`, waiting at most (timeout, unit) in all; answers the scans
  // read. -200474 naming the device when the time passed; -50175 when the samples asked do not fit
  // 32 bits; -50150 for a reply of another length than asked. `bytes` is not used.
  u32 read(void* destination, u32 scans, tStatus2& status, u32& bytes, u32 timeout, u32 unit);
  u32 firstRead() const { return firstRead_; }
  void clearFirstRead() { firstRead_ = 0; }

  // The timing engine's convert-clock events end the transfer with -200992.
  u32 handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override { return 1; }
  void handleDeferred(tPrimitive* /*source*/, tStatus2& status) override { reportDone(true, status); }
  u32 handleSecondInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override { return 1; }
  void handleSecondDeferred(tPrimitive* /*source*/, tStatus2& status) override { reportDone(true, status); }

  u32 samplesPerScan() const { return samplesPerScan_; }
  u32 samplesPerReply() const { return samplesPerReply_; }

 private:
  // One request for `samples` samples of which `wholeScans` whole scans and `extra` more; appends the
  // reply to the staging buffer. False when nothing was received.
  bool fetch(Tap& tap, u32 wholeScans, u32 extra, u32 samples, u32 timeLeft, u32 unit, tStatus2& status);
  void raiseTimedOut(tStatus2& status) const;
  // The first report of an arm wins; a timing-engine end also posts its status.
  void reportDone(bool engineEnded, tStatus2& status);

  tVanticCallFrame frame_;
  tBaseAIScanningFrontEndPrimitive& frontEnd_;
  tBaseAITimingControllerPrimitive& timing_;
  tBaseAIDeviceFIFOPrimitive& fifo_;
  const nOBMOD100::tGUID* guid_;
  nRSLAY110::iSoftwareActionStreamWritable* action_ = nullptr;
  nKOSVA::tSyncAtomicU32 state_{kIdle};
  nKOSVA::tSyncAtomicU32 reported_{0};
  u32 samplesPerScan_ = 0;
  u32 sampleWidth_ = 0;
  u32 firstRead_ = 1;
  u16 replyBudget_;
  u16 samplesPerReply_ = 0;
  nKOSVA::tVector<u8> staging_;
  nKOSVA::tVector<u8> reply_;
};

}  // namespace nACQPM
