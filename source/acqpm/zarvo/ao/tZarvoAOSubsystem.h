#pragma once
// The owner of every analog-output primitive of one PCI or PXI board of the second family: the FIFO,
// the timing controller, one DAC per output channel (plain or PWM, as the board has them) and the
// ground-reference switch. It builds them when the device starts and destroys them when it stops;
// population makes them reservable meanwhile.
#include <memory>

#include "source/acqpm/zarvo/ao/tZarvoAOTimingControllerPrimitive.h"
#include "source/acqpm/zarvo/ao/tZarvoAO_DACPrimitive.h"
#include "source/acqpm/zarvo/ao/tZarvoAO_FIFOPrimitive.h"

namespace nACQPM {

class tZarvoAOSubsystem final : public nKOSVA::tAllocated {
 public:
  // Builds in order and stops at the first error, keeping what it built. No analog-output record:
  // -50150; a vector that cannot grow: -50352. `contextFlag` goes to the timing controller.
  tZarvoAOSubsystem(const nACQRT100::tAODescription* description, const tZarvoBusResources& resources,
                    nOBMOD100::tObject* device, u32 contextFlag, tStatus2& status);
  // The ground reference, the DACs from the last, the timing controller, then the FIFO.
  ~tZarvoAOSubsystem();
  tZarvoAOSubsystem(const tZarvoAOSubsystem&) = delete;
  tZarvoAOSubsystem& operator=(const tZarvoAOSubsystem&) = delete;

  u32 dacCount() const { return static_cast<u32>(dacs_.size()); }
  // Null for a channel out of range or a DAC that could not be built.
  tBaseAO_DACPrimitive* dac(u32 channel) const {
    return channel < dacs_.size() ? dacs_[channel].get() : nullptr;
  }
  tZarvoAO_FIFOPrimitive* fifo() const { return fifo_.get(); }
  tZarvoAOGroundRefPrimitive* groundRef() const { return groundRef_.get(); }
  tZarvoAOTimingControllerPrimitive* timing() const { return timing_.get(); }

 private:
  nKOSVA::tVector<std::unique_ptr<tBaseAO_DACPrimitive>> dacs_;
  std::unique_ptr<tZarvoAO_FIFOPrimitive> fifo_;
  std::unique_ptr<tZarvoAOGroundRefPrimitive> groundRef_;
  std::unique_ptr<tZarvoAOTimingControllerPrimitive> timing_;
};

}  // namespace nACQPM
