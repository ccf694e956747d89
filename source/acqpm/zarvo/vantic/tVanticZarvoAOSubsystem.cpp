/*
 * Builds the output primitives under one shared status, and the first error leaves the later
 * pointers null. The timing controller borrows the FIFO's raw pointer, so the FIFO is made before
 * it and destroyed after it. The board is written to only for a real device whose context lets it
 * initialize the board; otherwise the objects are just constructed.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAOSubsystem.h"

#include "platform/ertrc/newObject.h"

namespace nACQPM {

tVanticZarvoAOSubsystem::tVanticZarvoAOSubsystem(const nACQRT100::tOrvikBoardDescription* description,
                                                 const tVanticPrimitiveContext& context, u32 simulated,
                                                 tStatus2& status) {
  if (status.isFatal() || description == nullptr || description->analogOutput == nullptr) return;
  const nACQRT100::tAODescription& output = *description->analogOutput;
  if (!dacs_.resize(output.channelCount)) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  const bool sends = simulated == 0 && context.initializesBoard != 0;
  nKOSVA::tVector<u8> zero;
  // writeValue reads as many bytes as the DAC's own buffer holds, which is codeBytes too, so this
  // buffer must not be shorter.
  if (!zero.resize(output.codeBytes, 0)) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  for (u32 channel = 0; channel < output.channelCount; ++channel) {
    dacs_[channel] = nERTRC100::makeOwned<tVanticZarvoAO_DACPrimitive>(status, description, channel, context,
                                                                       simulated, status);
    if (status.isFatal()) return;
    if (sends) dacs_[channel]->writeValue(zero.data(), status);
  }
  fifo_ = nERTRC100::makeOwned<tVanticZarvoAO_FIFOPrimitive>(
      status, context, description->isFirstGenerationUSB() ? 1u : 0u, status);
  if (status.isFatal()) return;
  timing_ =
      nERTRC100::makeOwned<tVanticZarvoAOTimingControllerPrimitive>(status, context, fifo_.get(), status);
  if (status.isFatal() || !sends) return;
  timing_->initialize(description, status);
  // The switch is set on channel 0 alone; the check covers a description whose channel count is 0.
  if (!dacs_.empty()) dacs_[0]->setSwitch(0, status);
}

tVanticZarvoAOSubsystem::~tVanticZarvoAOSubsystem() {
  timing_.reset();
  fifo_.reset();
  for (auto& dac : dacs_) dac.reset();
}

}  // namespace nACQPM
