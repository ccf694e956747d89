#pragma once
// The owner of the analog-output primitives of a USB board of the second family: one DAC per output
// channel, the FIFO and the timing controller. It builds them when the device starts, brings the
// board's outputs to code 0 and its timing to its initial state, and destroys them when it stops.
#include <memory>

#include "source/acqpm/zarvo/vantic/tVanticZarvoAOTimingControllerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAO_DACPrimitive.h"

namespace nACQPM {

class tVanticZarvoAOSubsystem final : public nKOSVA::tAllocated {
 public:
  // Builds in order and stops at the first error, keeping what it built; a board without analog
  // output builds nothing. With `simulated` set nothing is sent.
  tVanticZarvoAOSubsystem(const nACQRT100::tOrvikBoardDescription* description,
                          const tVanticPrimitiveContext& context, u32 simulated, tStatus2& status);
  // The timing controller, the FIFO, then the DACs in channel order.
  ~tVanticZarvoAOSubsystem();
  tVanticZarvoAOSubsystem(const tVanticZarvoAOSubsystem&) = delete;
  tVanticZarvoAOSubsystem& operator=(const tVanticZarvoAOSubsystem&) = delete;

  u32 dacCount() const { return static_cast<u32>(dacs_.size()); }
  // Null for a channel out of range or one not built.
  tVanticZarvoAO_DACPrimitive* dac(u32 channel) const {
    return channel < dacs_.size() ? dacs_[channel].get() : nullptr;
  }
  tVanticZarvoAO_FIFOPrimitive* fifo() const { return fifo_.get(); }
  tVanticZarvoAOTimingControllerPrimitive* timing() const { return timing_.get(); }

 private:
  nKOSVA::tVector<std::unique_ptr<tVanticZarvoAO_DACPrimitive>> dacs_;
  std::unique_ptr<tVanticZarvoAO_FIFOPrimitive> fifo_;
  std::unique_ptr<tVanticZarvoAOTimingControllerPrimitive> timing_;
};

}  // namespace nACQPM
