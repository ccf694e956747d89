/*
 * Construction runs in stages against one status: the two ports, a latching wrapper over each,
 * then, where hardwareTimed is non-zero, the timing and routing primitives. The wrappers and the
 * routing primitive are handed raw pointers to ports that this object owns, so the ports are
 * released last.
 */
#include "source/acqpm/zarvo/tDIOSubsystem.h"

#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

tDIOSubsystem::tDIOSubsystem(nACQRT100::tZarvo* map, const nACQRT100::tDigitalDescription& digital,
                             tStatus2& status) {
  if (status.isFatal()) return;
  const bool withoutPort0 = digital.ports[0].lineCount == 6 && digital.ports[1].lineCount == 4;
  tZarvoDigitalPort0Primitive* port0 = nullptr;
  if (withoutPort0) {
    ports_[0] = nERTRC100::makeOwned<tZarvoPFIInputLinesPrimitive>(status, map);
    ports_[1] = nERTRC100::makeOwned<tZarvoPFIOutputLinesPrimitive>(status, map, status);
  } else {
    auto standard = nERTRC100::makeOwned<tZarvoDigitalPort0Primitive>(status, map, status);
    // Taken before the move, because ports_[0] exposes only the interface while the routing
    // primitive is given the concrete type.
    port0 = standard.get();
    ports_[0] = std::move(standard);
    ports_[1] = nERTRC100::makeOwned<tZarvoPFIDigitalPortPrimitive>(status, map, status);
  }
  // A fatal status ends the loop, so a failure at index 0 also leaves wrappers_[1] null.
  for (u32 index = 0; index < 2 && status.isNotFatal(); ++index)
    wrappers_[index] = nERTRC100::makeOwned<tImmedDigLatchingPrimitive>(status, ports_[index].get());
  if (status.isFatal() || digital.hardwareTimed == 0) return;
  hwTiming_ = nERTRC100::makeOwned<tZarvoHWTimingControllerPrimitive>(status, map, status);
  // The serial engine starts enabled: a transfer can begin at once, and software timing asks for a
  // disable first.
  if (hwTiming_ != nullptr) hwTiming_->enable(status);
  swTiming_ = nERTRC100::makeOwned<tZarvoSWTimingControllerPrimitive>(status, map);
  commRouting_ = nERTRC100::makeOwned<tZarvoCommRoutingPrimitive>(status, map, port0, status);
  timingEngine_ = nERTRC100::makeOwned<tZarvoPlovexCommLinesPrimitive>(status, map, status);
}

tDIOSubsystem::~tDIOSubsystem() {
  // Implicit destruction would follow reverse declaration order and release timingEngine_ and
  // commRouting_ before software timing; the explicit resets impose a different order.
  swTiming_.reset();
  hwTiming_.reset();
  timingEngine_.reset();
  commRouting_.reset();
  wrappers_[1].reset();
  wrappers_[0].reset();
  ports_[1].reset();
  ports_[0].reset();
}

tLineStateImage* tDIOSubsystem::getOptionalPrimitive(tStatus2& status) {
  status.raise(nERTRC100::kStatusUnsupported);
  return nullptr;
}

}  // namespace nACQPM
