#pragma once
// Builds and owns the static digital primitives of a PCI or PXI board of the second family: the two
// ports and, on a board with hardware-timed digital I/O, the chassis link's serial engine, software
// timing, routing and comm lines. A board whose ports have 6 and 4 lines has no port 0: it gets the
// input-only and output-only PFI ports, and a routing primitive without a port.
#include <memory>

#include "source/acqpm/zarvo/tImmedDigLatchingPrimitive.h"
#include "source/acqpm/zarvo/tZarvoDigitalPortPrimitives.h"
#include "source/acqpm/zarvo/tZarvoPlovexPrimitives.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tDIOSubsystem final : public nKOSVA::tAllocated {
 public:
  // A failure of a primitive's construction stays in the status and skips what follows; what was
  // built is released by the destructor.
  tDIOSubsystem(nACQRT100::tZarvo* map, const nACQRT100::tDigitalDescription& digital, tStatus2& status);
  // Releases in this order: software timing, the serial engine, the comm lines, the routing, the
  // port wrappers and then the ports, each from the last to the first.
  ~tDIOSubsystem();
  tDIOSubsystem(const tDIOSubsystem&) = delete;
  tDIOSubsystem& operator=(const tDIOSubsystem&) = delete;

  // These boards keep no line-state image: -50256 and null.
  tLineStateImage* getOptionalPrimitive(tStatus2& status);
  nDIGPM100::iImmedDigPrim* getPortPrimitive(u32 index) const {
    return index < 2 ? ports_[index].get() : nullptr;
  }
  // The latching adaptor of port `index`; null when the port was not built.
  nDIGPM100::iImmedDigPrim* getPortWrapper(u32 index) const {
    return index < 2 ? wrappers_[index].get() : nullptr;
  }
  // Null on a board without hardware-timed digital I/O.
  tZarvoPlovexCommLinesPrimitive* getTimingEngine() const { return timingEngine_.get(); }
  tZarvoCommRoutingPrimitive* getCommRouting() const { return commRouting_.get(); }
  tZarvoSWTimingControllerPrimitive* getSWTimingController() const { return swTiming_.get(); }
  tZarvoHWTimingControllerPrimitive* getHWTimingController() const { return hwTiming_.get(); }

 private:
  std::unique_ptr<nDIGPM100::iImmedDigPrim> ports_[2];
  std::unique_ptr<tImmedDigLatchingPrimitive> wrappers_[2];
  std::unique_ptr<tZarvoHWTimingControllerPrimitive> hwTiming_;
  std::unique_ptr<tZarvoSWTimingControllerPrimitive> swTiming_;
  std::unique_ptr<tZarvoCommRoutingPrimitive> commRouting_;
  std::unique_ptr<tZarvoPlovexCommLinesPrimitive> timingEngine_;
};

}  // namespace nACQPM
