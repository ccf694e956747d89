#include "source/routing/tTimingRoutables.h"

namespace nACQRT100 {

namespace {
constexpr i32 kUnset = -1;
// The trigger-block word each selector changes.
constexpr u32 kWordOfSelector[tAITimingRoutable::kSelectorCount] = {0,  1,  3,  4,  7, 8,  16, 17,
                                                                    20, 21, 11, 12, 2, 13, 14};
// The block the device starts the routable with.
constexpr tAITimingRoutable::tTriggerBlock kInitialBlock{
    0,      kUnset, 0,      0, kUnset, kUnset, kUnset, 0,      kUnset, kUnset, kUnset, 0,
    kUnset, 0,      kUnset, 1, 0,      kUnset, kUnset, kUnset, 0,      kUnset, kUnset, kUnset};

// The AO timing parameters of each pair, in pair order.
using tParameter = u32 nACQPM::tAOTimingParameters::*;
constexpr tParameter kPairParameters[4][2] = {
    {&nACQPM::tAOTimingParameters::externalTimebaseSource,
     &nACQPM::tAOTimingParameters::externalTimebaseOption},
    {&nACQPM::tAOTimingParameters::startTriggerSource, &nACQPM::tAOTimingParameters::startTriggerInverted},
    {&nACQPM::tAOTimingParameters::updateSource, &nACQPM::tAOTimingParameters::updateSourceInverted},
    {&nACQPM::tAOTimingParameters::intervalTimebaseSource,
     &nACQPM::tAOTimingParameters::intervalTimebaseInverted},
};
}  // namespace

tAITimingRoutable::tAITimingRoutable(nACQPM::tBaseAITimingControllerPrimitive* timing)
    : timing_(timing), block_(kInitialBlock) {}

void tAITimingRoutable::route(u32 selector, u32 value, tStatus2& status) {
  if (status.isFatal() || selector >= kSelectorCount) return;
  block_[kWordOfSelector[selector]] = static_cast<i32>(value);
}

void tAITimingRoutable::commitRoutes(tStatus2& status) {
  if (status.isFatal()) return;
  timing_->setTriggerBlock(block_, status);
}

void tAOTimingRoutable::route(u32 selector, u32 value, tStatus2& /*status*/) {
  if (selector >= kSelectorCount) return;
  tPair& pair = pairs_[selector / 2];
  pair.values[selector % 2] = value;
  pair.changed = 1;
}

void tAOTimingRoutable::commitRoutes(tStatus2& status) {
  for (u32 k = 0; k < 4; ++k) {
    tPair& pair = pairs_[k];
    if (pair.changed == 0) continue;
    for (u32 v = 0; v < 2; ++v) {
      if (status.isNotFatal()) timing_->parameters.*kPairParameters[k][v] = pair.values[v];
    }
    pair.changed = 0;
  }
}

}  // namespace nACQRT100
