#pragma once
// One analog-output channel's DAC: the five configuration words its supervisor writes, the output of
// single codes and blocks of codes, and commit and uncommit, which enable and disable the channel's
// output. A DAC has no arm, start, stop or disarm; its supervisor never asks for them.
#include "source/acqpm/tPrimitive.h"
#include "source/toolbox/tPrimitiveState.h"

namespace nACQPM {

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
};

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
