/*
 * Builds the analog-output primitives in the order in which they depend on each other and destroys
 * them in reverse. The FIFO comes first because the timing controller takes a pointer to it, and
 * the FIFO gets its pointer back to the controller only when everything else stands. Each step
 * checks the status, so a failure leaves the later members null.
 */
#include "source/acqpm/zarvo/ao/tZarvoAOSubsystem.h"

#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

tZarvoAOSubsystem::tZarvoAOSubsystem(const nACQRT100::tAODescription* description,
                                     const tZarvoBusResources& resources, nOBMOD100::tObject* device,
                                     u32 contextFlag, tStatus2& status) {
  if (status.isFatal()) return;
  if (description == nullptr) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return;
  }
  fifo_ = nERTRC100::makeOwned<tZarvoAO_FIFOPrimitive>(status, description, resources, device, status);
  if (status.isFatal()) return;
  timing_ = nERTRC100::makeOwned<tZarvoAOTimingControllerPrimitive>(status, description, resources,
                                                                    contextFlag, fifo_.get(), device, status);
  if (status.isFatal()) return;
  fifo_->attached();
  if (!dacs_.reserve(description->channelCount)) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  // The loop ends after the first failure, but the entry of the failed channel is still appended.
  // That is how dac() can return null for a channel below dacCount().
  for (u32 channel = 0; channel < description->channelCount && status.isNotFatal(); ++channel) {
    std::unique_ptr<tBaseAO_DACPrimitive> dac;
    if (description->pwmOutputs == 0) {
      dac = nERTRC100::makeOwned<tZarvoAO_DACPrimitive>(
          status, resources, channel, description->sourceExtension, u32(description->configWord2Default != 0),
          device, status);
    } else {
      dac = nERTRC100::makeOwned<tZarvoAO_PWM_DACPrimitive>(status, resources, channel, device, status);
    }
    // Reserved above: the append cannot fail.
    dacs_.pushBack(std::move(dac));
  }
  if (status.isFatal()) return;
  groundRef_ = nERTRC100::makeOwned<tZarvoAOGroundRefPrimitive>(status, resources, status);
  // The link back to the controller is made last, so a partly built subsystem has a FIFO without a
  // timing partner.
  if (status.isNotFatal()) fifo_->setTimingPartner(timing_.get());
}

tZarvoAOSubsystem::~tZarvoAOSubsystem() {
  // Destroyed by hand, because the order of the member declarations would take the timing
  // controller first and the DACs last.
  groundRef_.reset();
  while (!dacs_.empty()) dacs_.popBack();
  timing_.reset();
  fifo_.reset();
}

}  // namespace nACQPM
