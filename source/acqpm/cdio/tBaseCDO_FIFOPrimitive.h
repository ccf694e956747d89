#pragma once
// The correlated digital output FIFO: it drives the digital lines on a sample clock from the samples
// the transfer primitives write into it. Beside the conditions of the input FIFO (list A stop, source
// 6; list B error, source 2; list C data request, source 7) it has a fourth source (3) with a list of
// its own, and it tells its observers (list 5) when it has run empty after the last sample of a
// finite generation: a completion thread, once signalled, polls the empty flag every 10 ms.
#include "source/acqpm/cdio/tFIFOInterruptHub.h"
#include "source/toolbox/tSingleActionOnceSignallableThread.h"

namespace nACQPM {

class tCDO_FIFOEmptyObservable;

// Told on the FIFO's completion thread that the FIFO ran empty.
class tCDO_FIFOEmptyObserver : public iPrimitiveListener {
 public:
  virtual void onFIFOEmpty(tCDO_FIFOEmptyObservable* /*fifo*/, tStatus2& /*status*/) {}

 private:
  u32 handleInterrupt(tPrimitive* source, tStatus2& status) final;
  void handleDeferred(tPrimitive*, tStatus2&) final {}
};

// An adaptor pair with a listener list of its own, which looks at no state word: the primary answers 2
// when a listener asked for the deferred pass. Its listeners are handed the pair as their source; it
// has no life cycle of its own.
class tInterruptListenerPair final
    : public nOBMOD100::tClassHead<tInterruptListenerPair, "nACQPM::tInterruptListenerPair", tPrimitive>,
      private iInterruptPairOwner {
 public:
  tInterruptListenerPair() = default;
  // Makes room for 3 listeners; -50352 when refused.
  void reserve(tStatus2& status);

  void commit(tStatus2& status) override { refuse(status); }
  void arm(tStatus2& status) override { refuse(status); }
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override { refuse(status); }
  void uncommit(tStatus2& status) override { refuse(status); }

  nIRQSV100::iInterruptHandler* primary() { return pair_.primary(); }
  nIRQSV100::iSecondaryInterruptHandler* secondary() { return pair_.secondary(); }
  tListenerList& list() { return list_; }

 private:
  u32 handlePairPrimary(u32) override { return list_.notifyPrimary(this); }
  u32 handlePairDeferred(u32) override {
    list_.notifyDeferred(this);
    return 1;
  }

  tInterruptAdaptorPair pair_{*this, 0};
  tListenerList list_;
};

class tCDO_FIFOEmptyObservable
    : public nOBMOD100::tClassHead<tCDO_FIFOEmptyObservable, "nACQPM::tCDO_FIFOEmptyObservable",
                                   tFIFOInterruptHub> {
 public:
  static constexpr u32 kFourthList = 3, kObserverList = 4;

  // Destroys the completion thread first; it does not undo commit or start.
  ~tCDO_FIFOEmptyObservable() override;

  void addListener(u32 list, iPrimitiveListener* listener, tStatus2& status);
  void removeListener(u32 list, iPrimitiveListener* listener, tStatus2& status);
  bool hasListener(u32 list) const;

  // Starts the FIFO-empty poll; its observers hear of the empty FIFO on the completion thread. A
  // signal that comes before the FIFO is started starts the poll at once when this run's poll has not
  // run yet, and otherwise when the FIFO starts.
  void signalCompletionWait(tStatus2& status);
  // Ends a running or pending poll without notifying.
  void abortCompletionWait(tStatus2& status);
  // Source 3, when list 4 holds a listener.
  void enableFourthSource(tStatus2& status);
  void disableFourthSource(tStatus2& status);
  u32 isThreadStarted() const { return threadStarted_; }
  // Asks the completion thread to exit and waits for it; nothing when none runs.
  void endCompletionThread();

  virtual bool isEmpty(tStatus2& status) = 0;

 protected:
  tCDO_FIFOEmptyObservable() = default;
  // The board's class calls it first: -50352 when list 4 cannot be reserved, -50150 when the completion
  // thread cannot open its sync objects.
  void initializeObservable(const tCDIOFIFOConfig* config, iCDIOInterruptSources* sources, tStatus2& status);

  class tCompletionThread final : public nACQRT100::tSingleActionOnceSignallableThread {
   public:
    tCompletionThread(tCDO_FIFOEmptyObservable& owner, tStatus2& status)
        : tSingleActionOnceSignallableThread(status), owner_(owner) {}

   private:
    u32 action(tStatus2& status) override { return owner_.pollEmpty(*this, status); }
    tCDO_FIFOEmptyObservable& owner_;
  };

  u32 pollEmpty(tCompletionThread& thread, tStatus2& status);
  tListenerList& list(u32 index);

  tInterruptListenerPair fourth_;
  // What building the thread reported, handed on by initializeObservable.
  tStatus2 built_;
  tCompletionThread thread_{*this, built_};
  u32 threadStarted_ = 0;
  tListenerList observers_;
};

class tBaseCDO_FIFOPrimitive
    : public nOBMOD100::tClassHead<tBaseCDO_FIFOPrimitive, "nACQPM::tBaseCDO_FIFOPrimitive",
                                   tCDO_FIFOEmptyObservable> {
 public:
  static constexpr u32 kStopList = kListA, kErrorList = kListB, kDataList = kListC;

  ~tBaseCDO_FIFOPrimitive() override = default;

  virtual bool isConsistent() const;
  // Pushes FIFO words of bytesPerSample bytes, least significant first, until at least `byteCount`
  // bytes are taken; answers the bytes taken.
  virtual u32 writeSamples(const u8* buffer, u32 byteCount, tStatus2& status) = 0;
  // Pushes one word; answers bytesPerSample.
  virtual u32 writeSample(u32 word, tStatus2& status) = 0;
  virtual bool isFlag4Set(tStatus2& status) = 0;
  virtual bool isErrorConditionSet(tStatus2& status) = 0;
  virtual bool isFull(tStatus2& status) = 0;
  virtual bool canTakeBlock(tStatus2& status) = 0;
  virtual void startFIFO(tStatus2& status) = 0;
  // The end sequence: stopFIFO, then clearFIFO; clearFIFO also comes before the FIFO is filled.
  virtual void stopFIFO(tStatus2& status) = 0;
  virtual void clearFIFO(tStatus2& status) = 0;
  // Clocks one sample out under software control.
  virtual void strobeOutput(tStatus2& status) = 0;
  virtual void clearFlag4(tStatus2& status) = 0;
  void disableDataSource(tStatus2& status) { disableSource(nCDIOSource::kOutputDataRequest, status); }
  void disableErrorSource(tStatus2& status) { disableSource(nCDIOSource::kOutputError, status); }
  void disableStopSource(tStatus2& status) { disableSource(nCDIOSource::kOutputStop, status); }
  // -50005 for a channel above 15.
  virtual void startDMA(u32 channel, tStatus2& status) = 0;
  virtual void stopDMA(u32 channel, tStatus2& status) = 0;
  // interruptMode 1 sets bit 11, 2 clears it, other values leave it.
  virtual void applyInterruptMode(tStatus2& status) = 0;
  virtual void applyModeBit8(tStatus2& status) = 0;
  virtual void applyModeBit9(tStatus2& status) = 0;
  // 1 when bit 11 is set, else 2; 1 on an error status.
  virtual u32 getInterruptMode(tStatus2& status) = 0;

  // Commit attaches the listened sources and starts the completion thread when an observer is listed;
  // start enables; stop aborts a pending poll (waiting up to 5 s: -224606) and disables; uncommit
  // detaches and ends the thread. Stop and uncommit run whatever the status.
  void commit(tStatus2& status) override;
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  void uncommit(tStatus2& status) override;

  // Set by the FIFO supervisor (interruptMode, modeBit9) and the transfers (modeBit8) before commit.
  u32 interruptMode = 0xFFFFFFFF;
  u32 modeBit8 = 0;
  u32 modeBit9 = 1;

 protected:
  tBaseCDO_FIFOPrimitive() = default;

 private:
  void disableSource(u32 source, tStatus2& status) {
    if (status.isNotFatal() && sources_ != nullptr) sources_->disable(source, &status);
  }
};

}  // namespace nACQPM
