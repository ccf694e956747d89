#pragma once
// The correlated digital input FIFO of a USB board: each operation is a request to the firmware's
// input FIFO object, and its conditions arrive as that object's events through the board's dispatcher.
// The firmware has no counterpart for the register status queries of a PCI board's FIFO. Its stop and
// error conditions come only as those events, which the bulk transfer listens to: asked after each
// sample the immediate transfer reads, the two conditions answer not set, where a refusal would end
// every such read at its first sample. Flag 17 answers -50256.
#include <atomic>

#include "source/acqpm/cdio/tBaseCDI_FIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoCDI_FIFOPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoCDI_FIFOPrimitive, "nACQPM::tVanticZarvoCDI_FIFOPrimitive",
                                   tBaseCDI_FIFOPrimitive> {
 public:
  // `config` and `sources` (the board's dispatcher) outlive the FIFO.
  tVanticZarvoCDI_FIFOPrimitive(const tCDIOFIFOConfig* config, iCDIOInterruptSources* sources,
                                const tVanticPrimitiveContext& context, tStatus2& status);
  ~tVanticZarvoCDI_FIFOPrimitive() override;

  bool isConsistent() const override;
  // Asks for `byteCount` bytes and copies what came, at most `byteCount`; answers the bytes copied.
  u32 readSamples(u8* buffer, u32 byteCount, tStatus2& status) override;
  // False: see above.
  bool isStopConditionSet(tStatus2& status) override;
  bool isErrorConditionSet(tStatus2& status) override;
  // True when no request could be sent.
  bool isEmpty(tStatus2& status) override;
  bool isFlag17Set(tStatus2& status) override;
  bool isBlockReady(tStatus2& status) override;
  // A FIFO that an earlier run left unsettled is first stopped and cleared; when either is refused, the
  // start does not go out. Otherwise the FIFO runs afterwards, also when no id could be reserved.
  void startFIFO(tStatus2& status) override;
  // Each under a lock of its own, which the transfers' finishing paths share. A start leaves the
  // firmware's FIFO unsettled until a stop and then a clear have been answered.
  void stopFIFO(tStatus2& status) override;
  void clearFIFO(tStatus2& status) override;
  bool getInterruptMode(tStatus2& status) override;
  // Connects the FIFO's sample clock to the source with that index (its low byte), and back. A FIFO
  // that an earlier run left unsettled is first stopped and cleared; when either is refused, the
  // connect does not go out.
  void startDMA(u32 source, tStatus2& status) override;
  void stopDMA(u32 source, tStatus2& status) override;
  // Only a mode of 0 or 1 goes out.
  void applyInterruptMode(tStatus2& status) override;
  void applySettingA(tStatus2& status) override;

 private:
  template <class Method>
  void call(tStatus2& status, Method method);
  // Answers whether the request went out and was answered without an error.
  bool callLocked(nKOSVA::tSync* lock, tStatus2& status, void (*method)(tVanticCallFrame&, tStatus2&));
  // A stop or clear the firmware refused at the last run's end left the FIFO running or holding
  // samples, which this run would take as its first: neither a connect nor a start empties it.
  void settle(tStatus2& status);

  // Whether the firmware's FIFO may still run or hold samples of an earlier run, which the next start
  // would take as its own.
  enum tPhase : u32 { kSettled, kStarted, kStopped };

  tVanticCallFrame frame_;
  std::atomic<u32> phase_{kSettled};  // set on the supervisor's, the worker's and the event thread
  nKOSVA::tSync* stopLock_ = nullptr;
  nKOSVA::tSync* clearLock_ = nullptr;
};

}  // namespace nACQPM
