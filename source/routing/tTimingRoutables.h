#pragma once
// The routables over the timing controllers of a PCI or PXI board's analog subsystems: the AI one
// keeps the controller's trigger block and hands it over whole at each commit; the AO one keeps four
// pairs of route values and writes only the pairs that changed.
#include <array>

#include "platform/rtgrf/iRoutableResource.h"
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/acqpm/ao/tBaseAOTimingControllerPrimitive.h"

namespace nACQRT100 {

// Selectors 0 to 14 each change one word of the trigger block.
class tAITimingRoutable final : public nKOSVA::tAllocated, public nRTGRF210::iRoutableResource {
 public:
  using tTriggerBlock = std::array<i32, 24>;
  static constexpr u32 kSelectorCount = 15;

  // The primitive is the board's and outlives the routable.
  explicit tAITimingRoutable(nACQPM::tBaseAITimingControllerPrimitive* timing);

  // Nothing under an error; selectors above 14 are ignored.
  void route(u32 selector, u32 value, tStatus2& status) override;
  // The whole block to the controller, under a good status.
  void commitRoutes(tStatus2& status) override;

  const tTriggerBlock& triggerBlock() const { return block_; }

 private:
  nACQPM::tBaseAITimingControllerPrimitive* timing_;
  tTriggerBlock block_;
};

// Selectors 2k and 2k+1 are the two values of pair k: the external timebase's source and option, the
// start trigger's source and inversion, the update source and its inversion, the interval timebase's
// source and inversion.
class tAOTimingRoutable final : public nKOSVA::tAllocated, public nRTGRF210::iRoutableResource {
 public:
  static constexpr u32 kSelectorCount = 8;

  explicit tAOTimingRoutable(nACQPM::tBaseAOTimingControllerPrimitive* timing) : timing_(timing) {}

  // Takes the value whatever the status holds and marks its pair changed; selectors above 7 are
  // ignored.
  void route(u32 selector, u32 value, tStatus2& status) override;
  // Writes each changed pair into the controller's timing parameters and clears its mark.
  void commitRoutes(tStatus2& status) override;

 private:
  struct tPair {
    u32 values[2] = {0, 0};
    u32 changed = 0;
  };

  nACQPM::tBaseAOTimingControllerPrimitive* timing_;
  tPair pairs_[4];
};

}  // namespace nACQRT100
