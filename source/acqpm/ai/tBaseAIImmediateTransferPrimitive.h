#pragma once
// Reads analog-input samples on demand: a caller asks for a number of entries of the read plan (one
// sample in software timing, else the samples of a scan or of a group of the channel list), and the
// primitive takes them one by one from the device FIFO into the caller's buffer, waiting for missing
// samples in the way its buffer kind names, until the read time-out passes. Three read options change
// what a read does: start the timing controller first, check for lateness, drain the FIFO. A client
// outside the module can ask for the plan and the options through a socket listener, and hand over
// the event a kind-2 read sleeps on.
#include "platform/kosva/socketListener.h"
#include "platform/kosva/tSync.h"
#include "platform/obmod/tGUID.h"
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqpm/ai/tBaseAIScanningFrontEndPrimitive.h"
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"
#include "source/acqpm/tTimeout.h"

namespace nBUSDV100 {
class tBus;
}

namespace nACQPM {

class tBaseAIImmediateTransferPrimitive
    : public nOBMOD100::tClassHead<tBaseAIImmediateTransferPrimitive,
                                   "nACQPM::tBaseAIImmediateTransferPrimitive", tPrimitive>,
      public iPrimitiveListener,
      private nKOSVA::iLibSocketListener,
      private nKOSVA::iLibSocket {
 public:
  static constexpr u32 kIdle = 1, kReserved = 2, kAttached = 3, kCommitted = 4, kArmed = 5;
  // How a read waits for samples the FIFO does not hold yet.
  static constexpr u32 kKindNoWait = 0, kKindPolling = 1, kKindEvent = 2, kKindYielding = 3;
  static constexpr u32 kOption1 = 1, kOption2 = 2, kOption3 = 4;
  static constexpr u32 kRequestPlanSize = 1, kRequestSettings = 2, kRequestEvent = 3;
  static constexpr u32 kRequestInputSize = 16, kRequestOutputSize = 36;

  // What waits for samples, by buffer kind; defined with the primitive.
  class iReadWait;

  // `bus` names the socket listener; `guid` describes the errors; `ai` gives, through its FIFO
  // description, the sample size and the extra-read window.
  tBaseAIImmediateTransferPrimitive(nBUSDV100::tBus* bus, const nOBMOD100::tGUID* guid,
                                    tBaseAIScanningFrontEndPrimitive& frontEnd, tBaseAI_ADCPrimitive& adc,
                                    tBaseAITimingControllerPrimitive& timing,
                                    tBaseAIDeviceFIFOPrimitive& fifo, const nACQRT100::tAIDescription* ai,
                                    tStatus2& status);
  ~tBaseAIImmediateTransferPrimitive() override;

  // The data notification of the timing controller: counts, and at the deferred level reports the end
  // of an acquisition that does not stop on retrigger.
  u32 handleInterrupt(tPrimitive* source, tStatus2& status) override;
  void handleDeferred(tPrimitive* source, tStatus2& status) override;

  // The reservation's hooks.
  void acquire(tStatus2& status);
  void release(tStatus2& status);
  // Subscribes to the data notification, builds the read plan and the wait object of the buffer
  // kind. -50150 for a buffer kind above 3, -50352 when the plan or the channel list could not grow.
  void attach(tStatus2& status);
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override { refuse(status); }
  // Reports the end of a software-started or retrigger-stopped acquisition as done.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void detach(tStatus2& status);
  // From another thread: ends a read at its next look at the flag, and wakes a kind-2 wait.
  void cancel(tStatus2& status);
  u32 getState() const { return lifeCycle_; }
  // Null forgets the action.
  void setSoftwareAction(nRSLAY110::iSoftwareActionStreamWritable* action, tStatus2& status);

  // Reads `count` entries into `destination`, waiting at most (value, unit) for each; answers the
  // entries completed and sets `bytes` to what the last entry's read stored. -200278 after a
  // retriggered acquisition finished, -50004 without a wait object, -50150 with an empty plan.
  u32 read(void* destination, u32 count, tStatus2& status, u32& bytes, u32 timeoutValue, u32 timeoutUnit);

  void enableReadOption1(tStatus2& status) { setOption(kOption1, true, status); }
  void enableReadOption2(tStatus2& status) { setOption(kOption2, true, status); }
  void enableReadOption3(tStatus2& status) { setOption(kOption3, true, status); }
  void disableReadOption1(tStatus2& status) { setOption(kOption1, false, status); }
  void disableReadOption2(tStatus2& status) { setOption(kOption2, false, status); }
  void disableReadOption3(tStatus2& status) { setOption(kOption3, false, status); }
  // The options of the installed read routine.
  u32 installedOptions() const { return options_; }

  // A kind other than the current one forgets the wait object; the next attach makes the new one.
  void setBufferKind(u32 kind);
  u32 bufferKind() const { return bufferKind_; }
  bool hasWait() const { return wait_ != nullptr; }
  tTimeout& readTimeout() { return timeout_; }
  std::span<const u32> plan() const { return plan_.span(); }
  u32 firstRead() const { return firstRead_; }
  void clearFirstRead() { firstRead_ = 0; }
  u32 scansRead() const { return scansRead_; }
  u32 isSocketRegistered() const { return cookie_ != 0 ? 1 : 0; }

  // Written by the supervisor: the tag client requests carry (nonzero registers the listener at
  // commit), the late check's warm-up count and whether lateness is only a warning.
  u64 configuration = 0;
  u32 readParameterA = 100;
  u32 readParameterB = 0;

 private:
  using tRoutine = u32 (tBaseAIImmediateTransferPrimitive::*)(u8*, tStatus2&, u32&);
  template <u32 kOptions>
  u32 routine(u8* destination, tStatus2& status, u32& bytes);
  static constexpr tRoutine routineFor(u32 options);

  // The read without options, and its parts.
  u32 readEntry(u8* destination, tStatus2& status, u32& bytes);
  void fill(u8*& cursor, bool extra, tStatus2& status);
  void checkErrors(tStatus2& status);
  // -200474 once the time-out has passed, or at once without one; false then.
  bool withinTimeout(tStatus2& status);
  u32 drain(u8* destination, bool lateCheck, tStatus2& status, u32& bytes);
  // Counts the read; true while it is among the first readParameterA + 1.
  bool countExempt();
  void storeLate(tStatus2& status) const;
  void raiseWithDevice(i32 code, tStatus2& status) const;
  void reportDone(tStatus2& status);
  void setOption(u32 option, bool on, tStatus2& status);
  void buildPlan(tStatus2& status);
  // The next read begins at the plan's first entry.
  void restartPlan();
  void makeWait(u64 eventHandle, tStatus2& status);
  void destroyWait();
  void registerSocket(tStatus2& status);
  void unregisterSocket();

  nKOSVA::iLibSocket* getSocket() override { return this; }
  void getOptions(u32* options) override { *options = 0; }
  void handleRequest(const void* input, u32 inputSize, void* output, u32 outputSize, u32* writtenSize,
                     u32 requestCode, u64 reserved, i32* status) override;

  nBUSDV100::tBus* bus_;
  const nOBMOD100::tGUID* guid_;
  tBaseAIScanningFrontEndPrimitive& frontEnd_;
  tBaseAI_ADCPrimitive& adc_;
  tBaseAITimingControllerPrimitive& timing_;
  tBaseAIDeviceFIFOPrimitive& fifo_;
  // Counted at interrupt level, cleared by the reads.
  nKOSVA::tSyncAtomicU32 dataNotifications_;
  nKOSVA::tSyncAtomicU32 deferredNotifications_;
  nRSLAY110::iSoftwareActionStreamWritable* action_ = nullptr;
  u32 lifeCycle_ = kIdle;
  u32 bufferKind_ = kKindPolling;
  iReadWait* wait_ = nullptr;
  u32 options_ = kOption1;
  tRoutine routine_;
  nKOSVA::tVector<u32> plan_;
  u32 entry_ = 0;
  u32 remaining_ = 0;
  // What the current entry took so far, kept while it is incomplete between reads; as large as the
  // plan's largest entry.
  nKOSVA::tVector<u8> carried_;
  u32 carriedBytes_ = 0;
  tTimeout timeout_;
  u32 cookie_ = 0;
  nKOSVA::tSyncAtomicU32 cancel_;
  u32 firstRead_ = 1;
  u32 scansRead_ = 0;
  u32 finished_ = 0;
  u32 retriggerStop_ = 0;
  u32 sampleBytes_ = 2;
  u32 extraWindow_ = 0;
  u32 reads_ = 0;
};

}  // namespace nACQPM
