#pragma once
// The analog trigger of a board: a comparator on an analog input whose output is a trigger signal.
// The supervisor writes six parameters, then commits, arms and uncommits; what the parameters mean is
// the board's. A new parameter leaves the primitive uncommitted: it takes effect at the next commit.
#include <array>

#include "source/acqpm/tPrimitive.h"
#include "source/toolbox/tPrimitiveState.h"

namespace nACQPM {

class tAnalogTriggerPrimitive
    : public nOBMOD100::tClassHead<tAnalogTriggerPrimitive, "nACQPM::tAnalogTriggerPrimitive"> {
 public:
  static constexpr u32 kParameterCount = 6;
  // Life states.
  static constexpr u32 kUncommitted = 1;
  static constexpr u32 kCommitted = 2;

  tAnalogTriggerPrimitive(const tAnalogTriggerPrimitive&) = delete;
  tAnalogTriggerPrimitive& operator=(const tAnalogTriggerPrimitive&) = delete;

  virtual void commit(tStatus2& status) = 0;
  virtual void uncommit(tStatus2& status) = 0;
  // Arms the trigger.
  virtual void start(tStatus2& status) = 0;
  // Uncommits a committed primitive, reporting nothing.
  virtual void stopIfCommitted() = 0;
  virtual u32 isPresent() const { return 1; }

  // Index 0 to 5; others are ignored.
  void setParameter(u32 index, u32 value) {
    if (index < kParameterCount) parameters_[index] = value;
  }
  u32 getParameter(u32 index) const { return index < kParameterCount ? parameters_[index] : 0; }
  void parametersChanged() { lifeState_.setState1(); }
  u32 lifeState() const { return lifeState_.getState(); }

 protected:
  tAnalogTriggerPrimitive() { lifeState_.setState5(); }

  std::array<u32, kParameterCount> parameters_{};
  nACQRT100::tPrimitiveState lifeState_;
};

}  // namespace nACQPM
