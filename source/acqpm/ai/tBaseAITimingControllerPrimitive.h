#pragma once
// The analog-input timing controller: it holds the timing record and the normalized trigger block,
// and fans the timing events out to the primitives that subscribed: start trigger (list 0), sample
// clock (list 1), end of acquisition (list 2), the transfer primitives' data events (list 3) and the
// USB board's two extra events (list 4). While committed with a socket tag it answers the timing mode,
// the trigger type and the pre-trigger count to clients outside the module that know its socket's
// name and the tag. The board's derivation programs the hardware.
#include <array>

#include "platform/kosva/socketListener.h"
#include "platform/kosva/tSync.h"
#include "platform/schda/iSchedulerActionSupervisor.h"
#include "source/acqpm/ai/iAITimingControllerEvents.h"
#include "source/acqpm/tInterruptAdaptorPair.h"
#include "source/acqpm/tListenerList.h"
#include "source/acqpm/tPrimitive.h"
#include "source/records/tAITimingConfig.h"
#include "source/records/tOrvikBoardDescription.h"
#include "source/toolbox/tPrimitiveState.h"

namespace nACQPM {

class tBaseAITimingControllerPrimitive
    : public nOBMOD100::tClassHead<tBaseAITimingControllerPrimitive,
                                   "nACQPM::tBaseAITimingControllerPrimitive", tPrimitive>,
      public iAITimingControllerEvents,
      protected iInterruptPairOwner,
      private nKOSVA::iLibSocketListener,
      private nKOSVA::iLibSocket {
 public:
  static constexpr u32 kNoStartTrigger = 0x7FFF0000;
  // The socket's name is built in a block of this size at commit.
  static constexpr u32 kSocketNameSize = 167;
  static constexpr u32 kRequestTimingValues = 1;
  static constexpr u32 kRequestTagSize = 8, kRequestOutputSize = 12;

  ~tBaseAITimingControllerPrimitive() override;

  virtual bool isValid() const;
  // Takes the record; the trigger block only when the record says it carries one.
  virtual void configure(const nACQRT100::tAITimingConfig& record, tStatus2& status);
  // Replaces the words not given (all ones) by their defaults.
  virtual void setTriggerBlock(const std::array<i32, 24>& block, tStatus2& status);
  // Programs the counters again unless commit or a stop after the end suppressed it.
  virtual void reprogram(tStatus2& status) = 0;
  virtual void hook(tStatus2& /*status*/) {}
  virtual void refusedOperation(tStatus2& status) { refuse(status); }
  void haltAcquisition(tStatus2& status) override = 0;
  virtual void setTimingMode(u32 mode, tStatus2& status) = 0;
  void enableStartTriggerInterrupt(tStatus2& status) override = 0;

  // A qualifier of 1 asks for the start-trigger interrupt. Each add and each removal needs a fresh
  // commit.
  void addStartListener(iPrimitiveListener* listener, tStatus2& status, u32 qualifier) override;
  void removeStartListener(iPrimitiveListener* listener, tStatus2& status) override;
  void addSampleClockListener(iPrimitiveListener* listener, tStatus2& status);
  void removeSampleClockListener(iPrimitiveListener* listener, tStatus2& status);
  void addDataListener(iPrimitiveListener* listener, tStatus2& status) override;
  void removeDataListener(iPrimitiveListener* listener, tStatus2& status) override;
  void addUSBEventListener(iPrimitiveListener* listener, tStatus2& status);
  void removeUSBEventListener(iPrimitiveListener* listener, tStatus2& status);
  // The primary and deferred walks of list 4, for the USB board's primitive.
  u32 notifyUSBEventA() { return walkPrimary(usbListeners_, false); }
  void serviceUSBEventA() { walkDeferred(usbListeners_, false); }
  u32 notifyUSBEventB() { return walkPrimary(usbListeners_, true); }
  void serviceUSBEventB() { walkDeferred(usbListeners_, true); }

  // Set and cleared by the supervisor's linker; null when none.
  void setSchedulerAction(nSCHDA100::iSchedulerAction* action) { schedulerAction_ = action; }
  nSCHDA100::iSchedulerAction* getSchedulerAction() const { return schedulerAction_; }

  const nACQRT100::tAITimingConfig& record() const { return record_; }
  const std::array<i32, 24>& block() const { return record_.block.words; }
  u32 sampleClockKind() const { return sampleClockKind_; }
  u32 state() const { return state_.getState(); }
  u32 isSocketRegistered() const { return socketCookie_ != 0 ? 1 : 0; }
  u32 timingMode() const { return static_cast<u32>(record_.startMode); }
  // Set by commit and by a stop after the end, cleared by arm: reprogram then does nothing.
  u32 reprogramSuppressed() const { return suppressReprogram_; }

 protected:
  static constexpr u32 kStartPair = 0, kSampleClockPair = 1, kEndPair = 2;

  // Counts an event and hands it to the scheduler action from the threshold on.
  class tCountingListener final : public iPrimitiveListener {
   public:
    tCountingListener(tBaseAITimingControllerPrimitive& owner, bool sampleClock)
        : owner_(owner), sampleClock_(sampleClock) {}
    u32 handleInterrupt(tPrimitive* source, tStatus2& status) override;
    void handleDeferred(tPrimitive* /*source*/, tStatus2& /*status*/) override {}
    void reset() { count_ = 0; }
    u32 threshold = 0;

   private:
    tBaseAITimingControllerPrimitive& owner_;
    bool sampleClock_;
    u64 count_ = 0;
  };

  tBaseAITimingControllerPrimitive();
  void initialize(const nACQRT100::tAITimingDescription* timing, const nACQRT100::tAIDescription* ai,
                  tStatus2& status);
  bool running() const { return state_.getState() == 3; }
  u32 handlePairPrimary(u32 pair) override;
  u32 handlePairDeferred(u32 pair) override;
  template <class List>
  u32 walkPrimary(List& list, bool second) {
    return list.notifyPrimary(
        this, [this] { return running(); }, second);
  }
  template <class List>
  void walkDeferred(List& list, bool second) {
    list.notifyDeferred(
        this, [this] { return running(); }, second);
  }
  // Lets the next end-of-acquisition passes through.
  void resetEndOfAcquisition();
  bool hasStartInterruptListener() const;
  // At commit, when the record carries a socket tag and nothing is registered yet; its name starts
  // with the bus's location values. -50352 when the name's block cannot be had.
  void registerSocket(nBUSDV100::tBus* bus, tStatus2& status);
  void unregisterSocket();
  // Mode 3 with trigger type 2 follows the end of acquisition for the data listeners too.
  bool endPairNeeded() const;

  nACQRT100::tAITimingConfig record_;
  const nACQRT100::tAITimingDescription* timing_ = nullptr;
  nACQRT100::tPrimitiveState state_;
  nKOSVA::tSync* endPrimary_ = nullptr;
  nKOSVA::tSync* endDeferred_ = nullptr;
  u32 sampleClockKind_ = 1;
  u32 externalTiming_ = 0;
  u32 suppressReprogram_ = 0;
  nKOSVA::tSyncAtomicU32 endPrimaryCalls_;
  nKOSVA::tSyncAtomicU32 endDeferredCalls_;
  nSCHDA100::iSchedulerAction* schedulerAction_ = nullptr;
  tInterruptAdaptorPair startPair_{*this, kStartPair};
  tInterruptAdaptorPair sampleClockPair_{*this, kSampleClockPair};
  tInterruptAdaptorPair endPair_{*this, kEndPair};
  tCountingListener sampleClockCounter_{*this, true};
  tCountingListener startCounter_{*this, false};
  tQualifiedListenerList startListeners_;
  tListenerList sampleClockListeners_;
  tListenerList endListeners_;
  tListenerList dataListeners_;
  tListenerList usbListeners_;
  u32 socketCookie_ = 0;

 private:
  nKOSVA::iLibSocket* getSocket() override { return this; }
  void getOptions(u32* options) override {
    if (options != nullptr) *options = 0;
  }
  // Takes the tag (8 bytes) and an output of 12 bytes; writes the output size, and for request 1 with
  // the record's tag the three values. Anything else answers -223749; a warning stays.
  void handleRequest(const void* input, u32 inputSize, void* output, u32 outputSize, u32* writtenSize,
                     u32 requestCode, u64 reserved, i32* status) override;
};

}  // namespace nACQPM
