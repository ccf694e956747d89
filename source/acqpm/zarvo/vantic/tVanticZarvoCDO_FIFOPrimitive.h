#pragma once
// The correlated digital output FIFO of a USB board: each operation is a request to the firmware's
// output FIFO object, whose conditions arrive as that object's events through the board's dispatcher.
// The firmware signals a FIFO run empty as an event of its own (source 3), so the completion thread of
// a PCI board's FIFO never runs here. Commit configures the FIFO in one request; the separate
// configuration operations and flag 4's acknowledge answer -50256. The firmware has no query for its
// error condition or flag 4; it reports its conditions as events, which the bulk transfer listens to.
// Asked after each sample the immediate transfer writes, both answer not set, where a refusal would
// end every such write at its first sample.
#include <atomic>

#include "source/acqpm/cdio/tBaseCDO_FIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoCDO_FIFOPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoCDO_FIFOPrimitive, "nACQPM::tVanticZarvoCDO_FIFOPrimitive",
                                   tBaseCDO_FIFOPrimitive> {
 public:
  // `config` and `sources` (the board's dispatcher) outlive the FIFO.
  tVanticZarvoCDO_FIFOPrimitive(const tCDIOFIFOConfig* config, iCDIOInterruptSources* sources,
                                const tVanticPrimitiveContext& context, tStatus2& status);

  bool isConsistent() const override;
  // Packs each bytesPerSample bytes, the first in bits 0-7, into a sample and sends them all in one
  // request; answers the bytes consumed, also when nothing could be sent.
  u32 writeSamples(const u8* buffer, u32 byteCount, tStatus2& status) override;
  // Answers bytesPerSample, or 0 when the status ends in an error.
  u32 writeSample(u32 word, tStatus2& status) override;
  // False: see above.
  bool isFlag4Set(tStatus2& status) override;
  bool isErrorConditionSet(tStatus2& status) override;
  // False when no request could be sent.
  bool isEmpty(tStatus2& status) override;
  // No room for a sample, by the room query; false when no request could be sent.
  bool isFull(tStatus2& status) override;
  bool canTakeBlock(tStatus2& status) override;
  // The FIFO runs afterwards, also when no id could be reserved. A start leaves the firmware's FIFO
  // unsettled until a stop and then a clear have been answered.
  void startFIFO(tStatus2& status) override;
  void stopFIFO(tStatus2& status) override;
  void clearFIFO(tStatus2& status) override;
  void strobeOutput(tStatus2& status) override;
  void clearFlag4(tStatus2& status) override;
  // Connects the FIFO's sample clock to the source with that index (its low byte), and back. A FIFO
  // that an earlier run left unsettled is first stopped and cleared; when either is refused, the
  // connect does not go out.
  void startDMA(u32 source, tStatus2& status) override;
  void stopDMA(u32 source, tStatus2& status) override;
  void applyInterruptMode(tStatus2& status) override;
  void applyModeBit8(tStatus2& status) override;
  void applyModeBit9(tStatus2& status) override;
  // 2 only for an output mode of 0, else 1.
  u32 getInterruptMode(tStatus2& status) override;

  // Connects the listened sources, the empty source too, and configures the FIFO; an error uncommits.
  void commit(tStatus2& status) override;

 private:
  template <class Method>
  void call(tStatus2& status, Method method);

  // Whether the firmware's FIFO may still run from an earlier run.
  enum tPhase : u32 { kSettled, kStarted, kStopped };

  tVanticCallFrame frame_;
  std::atomic<u32> phase_{kSettled};  // set on the supervisor's and the event thread
};

}  // namespace nACQPM
