/*
 * Drives one counter through the board's interfaces and keeps the owner's outstanding count in
 * step with its use. Starting an observation or a DMA connection needs a valid resource and a
 * status without error, while the stopping calls run regardless, so cleanup works after a failure.
 * Each start or stop changes its flag and then calls updateUse(), which turns the flags into at
 * most one count.
 */
#include "platform/ctrrn/tQuentCounterResource.h"

#include "platform/ertrc/statusCodes.h"

namespace nCTRRN100 {

tQuentCounterResource::tQuentCounterResource(nKOSVA::tSyncAtomicU32& outstanding, u32 counter,
                                             iQuentCounterAccess& access, iQuentCtrInterrupts& interrupts,
                                             iQuentDMATap& tap, tStatus2& status)
    : outstanding_(outstanding), counter_(counter), access_(access), interrupts_(interrupts), tap_(tap) {
  if (status.isFatal()) return;
  if (counter > 1) {
    status.raise(nERTRC100::kStatusValueOutOfRange, "ctrrn");
    return;
  }
  // Set only for counter 0 or 1; usable() refuses work while it is false.
  valid_ = true;
}

tQuentCounterResource::~tQuentCounterResource() {
  // Each step runs whatever the one before it reported.
  tStatus2 scratch;
  stopObserving(tKind::a, scratch);
  stopObserving(tKind::b, scratch);
  disconnectDMA(scratch);
}

// Counts the resource once, however many uses overlap. Observing a adds 1, connecting DMA adds
// nothing, stopping a changes nothing because DMA remains, and disconnecting takes the 1 away.
void tQuentCounterResource::updateUse() {
  const bool inUse = observing_[0] || observing_[1] || dmaConnected_;
  if (inUse == counted_) return;
  if (inUse) {
    outstanding_.increment();
  } else {
    outstanding_.decrement();
  }
  counted_ = inUse;
}

bool tQuentCounterResource::usable(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (!valid_) status.raise(nERTRC100::kStatusMissingObject, "ctrrn");
  return valid_;
}

void tQuentCounterResource::load(u32 loadA, u32 loadB, tStatus2& status) {
  if (!usable(status)) return;
  access_.writeField(counter_, kLoadAField, loadA, status);
  access_.writeField(counter_, kLoadBField, loadB, status);
  access_.writeField(counter_, kLoadCommandField, 1, status);
}

u32 tQuentCounterResource::readCount(tStatus2& status) {
  if (!usable(status)) return 0;
  return access_.readField(counter_, kCountField, status);
}

void tQuentCounterResource::observe(tKind kind, iQuentInterruptObserver& primary,
                                    iQuentDeferredObserver* deferred, tStatus2& status) {
  if (!usable(status)) return;
  bool& observing = observing_[static_cast<u32>(kind)];
  if (observing) return status.raise(nERTRC100::kStatusAlreadyReserved, "ctrrn");
  if (kind == tKind::a) {
    // Observers go in before arming, so the first interrupt already finds them.
    interrupts_.setObserversA(counter_, &primary, deferred);
    interrupts_.armInterruptA(counter_, status);
  } else {
    interrupts_.setObserversB(counter_, &primary, deferred);
    interrupts_.armInterruptB(counter_, status);
  }
  // Marked as observed even if arming failed, because stopObserving returns early otherwise and
  // would leave the observers set.
  observing = true;
  updateUse();
  if (status.isFatal()) stopObserving(kind, status);
}

void tQuentCounterResource::stopObserving(tKind kind, tStatus2& status) {
  bool& observing = observing_[static_cast<u32>(kind)];
  if (!observing) return;
  // A separate status lets the disarm run when the caller's already holds an error; its outcome is
  // merged at the end.
  tStatus2 scratch;
  if (kind == tKind::a) {
    interrupts_.disarmInterruptA(counter_, scratch);
    interrupts_.setObserversA(counter_, nullptr, nullptr);
  } else {
    interrupts_.disarmInterruptB(counter_, scratch);
    interrupts_.setObserversB(counter_, nullptr, nullptr);
  }
  observing = false;
  updateUse();
  status.merge(scratch);
}

void tQuentCounterResource::connectDMA(u8 channel, tStatus2& status) {
  if (!usable(status)) return;
  if (dmaConnected_) return status.raise(nERTRC100::kStatusAlreadyReserved, "ctrrn");
  tap_.attachChannel(channel, counter_, status);
  if (status.isFatal()) return;
  // Remembered because disconnectDMA takes no channel. A failed attach returns earlier and leaves
  // flag and count untouched.
  channel_ = channel;
  dmaConnected_ = true;
  updateUse();
}

void tQuentCounterResource::disconnectDMA(tStatus2& status) {
  if (!dmaConnected_) return;
  tStatus2 scratch;
  tap_.detachChannel(channel_, counter_, scratch);
  dmaConnected_ = false;
  updateUse();
  status.merge(scratch);
}

}  // namespace nCTRRN100
