#pragma once
// One analog-output channel's DAC: the five configuration words its supervisor writes, the output of
// single codes and blocks of codes, and commit and uncommit, which enable and disable the channel's
// output. A DAC has no arm, start, stop or disarm; its supervisor never asks for them.
#include "source/acqpm/aoRefactor/iAO_DACPrimitive.h"
#include "source/acqpm/tPrimitive.h"
#include "source/toolbox/tPrimitiveState.h"

namespace nACQPM {

class tBaseAO_DACPrimitive;

// A DAC of this family as the refactored output supervisors see it: the channel record becomes the
// five configuration words, a code goes out as one sample, and the life cycle is the DAC's own. A
// register write never waits for the board, so there is nothing to cancel; the DAC has no switch.
class tAO_DACRefactoredFace final
    : public nOBMOD100::tClassHead<tAO_DACRefactoredFace, "nACQPM::tAO_DACRefactoredFace", iAO_DACPrimitive> {
 public:
  explicit tAO_DACRefactoredFace(tBaseAO_DACPrimitive& dac) : dac_(dac) {}

  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void setConfig(const nACQRT100::tAO_DACConfig& config, tStatus2& status) override;
  void cancel(tStatus2& /*status*/) override {}
  // The two bytes at `code` as one 16-bit code.
  bool writeValue(const u8* code, tStatus2& status) override;
  // -50256.
  void setSwitch(u8 /*value*/, tStatus2& status) override { refuse(status); }

 private:
  tBaseAO_DACPrimitive& dac_;
};

class tBaseAO_DACPrimitive
    : public nOBMOD100::tClassHead<tBaseAO_DACPrimitive, "nACQPM::tBaseAO_DACPrimitive", tPrimitive> {
 public:
  ~tBaseAO_DACPrimitive() override = default;

  // Outputs the `count` codes at `data` in order through writeSample; answers `count` whatever the
  // status did.
  virtual u32 writeSamples(const i16* data, u32 count, tStatus2& status) {
    for (u32 i = 0; i < count; ++i) writeSample(data + i, status);
    return count;
  }
  // Outputs the code at `data`; answers 1.
  virtual u32 writeSample(const i16* data, tStatus2& status) = 0;
  // After the supervisor reserved the DAC, and before it releases it.
  virtual void reserveHook(tStatus2& /*status*/) {}
  virtual void releaseHook(tStatus2& /*status*/) {}

  void arm(tStatus2& status) override { refuse(status); }
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override { refuse(status); }

  u32 getChannel() const { return channel_; }
  // The words of a channel record, as both kinds of output supervisor write them.
  void applyConfig(const nACQRT100::tAO_DACConfig& config) {
    configWord1 = static_cast<u32>(config.outputMode);
    configWord2 = static_cast<u32>(config.polarity);
    configWord3 = static_cast<u32>(config.word4);
    configWord4 = static_cast<u32>(config.modeCode);
    configWord5 = static_cast<u32>(config.referenceCode);
  }

  // A cast to the refactored interface answers the face over this DAC.
  static void* baseCast(tBaseAO_DACPrimitive* self, nOBMOD100::tClassId id) {
    if (id == iAO_DACPrimitive::classID()) return static_cast<iAO_DACPrimitive*>(&self->refactored_);
    return tClassHead::baseCast(self, id);
  }
  u32 getState() const { return state_.getState(); }

  // Written by the supervisor: 1 and 2 of the first enable the output, 1 of the second sets the
  // option bit, the fourth selects the reference and the fifth the offset; the third is carried.
  u32 configWord1 = 0;
  u32 configWord2 = 1;
  u32 configWord3 = 0;
  u32 configWord4 = 0;
  u32 configWord5 = 7;

 protected:
  // The class head constructs bases by default; the derived class sets the fields.
  tBaseAO_DACPrimitive() = default;

  nOBMOD100::tObject* device_ = nullptr;
  u32 channel_ = 0;
  nACQRT100::tPrimitiveState state_;

 private:
  tAO_DACRefactoredFace refactored_{*this};
};

inline void tAO_DACRefactoredFace::commit(tStatus2& status) { dac_.commit(status); }
inline void tAO_DACRefactoredFace::arm(tStatus2& status) { dac_.arm(status); }
inline void tAO_DACRefactoredFace::start(tStatus2& status) { dac_.start(status); }
inline void tAO_DACRefactoredFace::stop(tStatus2& status) { dac_.stop(status); }
inline void tAO_DACRefactoredFace::disarm(tStatus2& status) { dac_.disarm(status); }
inline void tAO_DACRefactoredFace::uncommit(tStatus2& status) { dac_.uncommit(status); }
inline void tAO_DACRefactoredFace::setConfig(const nACQRT100::tAO_DACConfig& config, tStatus2& status) {
  if (status.isNotFatal()) dac_.applyConfig(config);
}
inline bool tAO_DACRefactoredFace::writeValue(const u8* code, tStatus2& status) {
  if (status.isFatal()) return false;
  const i16 value = static_cast<i16>(code[0] | code[1] << 8);
  dac_.writeSample(&value, status);
  return status.isNotFatal();
}

// The ground-reference switch of a board's analog output.
class tBaseAOGroundRefPrimitive
    : public nOBMOD100::tClassHead<tBaseAOGroundRefPrimitive, "nACQPM::tBaseAOGroundRefPrimitive"> {
 public:
  ~tBaseAOGroundRefPrimitive() override = default;

  // The blocks are the supervisor's parameter blocks, which the switch does not read.
  virtual void engage(tStatus2& status, void* inBlock, void* outBlock) = 0;
  virtual void disengage(tStatus2& status, void* inBlock, void* outBlock) = 0;
  virtual u32 isEngaged() const { return engaged_; }

 protected:
  tBaseAOGroundRefPrimitive() = default;

  u32 engaged_ = 0;
  nACQRT100::tPrimitiveState state_;
};

}  // namespace nACQPM
