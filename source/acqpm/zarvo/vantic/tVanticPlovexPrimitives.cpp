/*
 * Takes the link's lines from two reservers and gives them back, with the held masks recording
 * what is owed to each. Both reservers must be set before route, which either ends with both
 * holdings or undoes its own part.
 */
#include "source/acqpm/zarvo/vantic/tVanticPlovexPrimitives.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

void tVanticPlovexZarvoCommRoutingPrimitive::route(u32, tStatus2& status) {
  if (status.isFatal()) return;
  if (lineReserver_ == nullptr || pfiReserver_ == nullptr)
    return status.raise(nERTRC100::kStatusMissingObject);
  // These mark what this call took, unlike the held masks. If the port lines were held before and
  // the PFI line fails, the port lines stay reserved.
  bool tookLines = false;
  bool tookPFI = false;
  if (heldLines_ == 0) {
    lineReserver_->reserve(kLinkLines, status);
    tookLines = status.isNotFatal();
    if (tookLines) heldLines_ = kLinkLines;
  }
  if (heldPFI_ == 0 && status.isNotFatal()) {
    pfiReserver_->reserve(kLinkPFI, status);
    tookPFI = status.isNotFatal();
    if (tookPFI) heldPFI_ = kLinkPFI;
  }
  if (status.isNotFatal()) return;
  if (tookLines) {
    // The release gets a fresh status, because the caller's already holds the error that led here.
    tStatus2 scratch;
    lineReserver_->release(kLinkLines, scratch);
    status.merge(scratch);
    heldLines_ = 0;
  }
  if (tookPFI) {
    tStatus2 scratch;
    pfiReserver_->release(kLinkPFI, scratch);
    status.merge(scratch);
    heldPFI_ = 0;
  }
}

void tVanticPlovexZarvoCommRoutingPrimitive::unroute(u32, tStatus2& status) {
  if (heldLines_ != 0 && lineReserver_ != nullptr) {
    tStatus2 scratch;
    lineReserver_->release(kLinkLines, scratch);
    status.merge(scratch);
    // Cleared even when the release failed, so a second unroute does not release the lines twice.
    heldLines_ = 0;
  }
  if (heldPFI_ != 0 && pfiReserver_ != nullptr) {
    tStatus2 scratch;
    pfiReserver_->release(kLinkPFI, scratch);
    status.merge(scratch);
    heldPFI_ = 0;
  }
}

void tVanticPlovexZarvoCommRoutingPrimitive::unrouteAll(tStatus2& status) {
  unroute(nDIGPM100::kRouteBoth, status);
}

void tVanticPlovexZarvoCommRoutingPrimitive::setLineReserver(nDIGRN100::iDigitalLineReserver* reserver,
                                                             tStatus2& status) {
  // Releases go to the reserver set at that time, so change it only while nothing is held.
  if (status.isNotFatal()) lineReserver_ = reserver;
}

void tVanticPlovexZarvoCommRoutingPrimitive::setPFIReserver(nDIGRN100::iDigitalLineReserver* reserver,
                                                            tStatus2& status) {
  if (status.isNotFatal()) pfiReserver_ = reserver;
}

void tVanticPlovexZarvoCommRoutingPrimitive::configure(u32, tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
}

}  // namespace nACQPM
