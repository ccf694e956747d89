/*
 * Routes a counter pair's interrupts to observers in two stages. Arming and disarming write the
 * enable fields through the view; handleInterrupt asks the primary observers and marks deferred
 * work as pending, and handleDeferredInterrupt later collects those marks and calls the deferred
 * observers. The per-counter state is indexed by bit 0 of the counter number, so counter 3 uses
 * entry 1.
 */
#include "source/acqrl/tQuentCtrInterruptDispatcher.h"

#include <array>

#include "platform/busdv/tBus.h"

namespace nCTRCP100 {

tQuentCtrInterruptDispatcher::tQuentCtrInterruptDispatcher(void* context, tQuentCtrHelper& view)
    : bus_(view.map().bus()), context_(context), view_(view) {}

void tQuentCtrInterruptDispatcher::writeField(u32 counter, u32 number, u32 value, tStatus2& status) {
  view_.writeField(counter, number, value, status);
}

void tQuentCtrInterruptDispatcher::armInterruptA(u32 counter, tStatus2& status) {
  if (status.isFatal()) return;
  // Set before the enable is written, so that an interrupt arriving straight after the write
  // already finds the source armed.
  armedA_[counter & 1] = 1;
  writeField(counter, kEnableAField, 1, status);
}

void tQuentCtrInterruptDispatcher::armInterruptB(u32 counter, tStatus2& status) {
  if (status.isFatal()) return;
  armedB_[counter & 1] = 1;
  writeField(counter, kEnableB1Field, 1, status);
  writeField(counter, kEnableB2Field, 1, status);
  writeField(counter, kClearedOnArmBField, 0, status);
}

void tQuentCtrInterruptDispatcher::disarmInterruptA(u32 counter, tStatus2& status) {
  if (status.isFatal()) return;
  // The reverse of arming: the enable goes off first, then the flags are cleared. They are cleared
  // even when the write fails, and a pending mark not yet collected is dropped.
  writeField(counter, kEnableAField, 0, status);
  armedA_[counter & 1] = 0;
  pendingA_[counter & 1] = 0;
}

void tQuentCtrInterruptDispatcher::disarmInterruptB(u32 counter, tStatus2& status) {
  if (status.isFatal()) return;
  writeField(counter, kEnableB1Field, 0, status);
  writeField(counter, kEnableB2Field, 0, status);
  writeField(counter, kClearedOnArmBField, 0, status);
  armedB_[counter & 1] = 0;
  pendingB_[counter & 1] = 0;
}

void tQuentCtrInterruptDispatcher::setObserversA(u32 counter, nCTRRN100::iQuentInterruptObserver* primary,
                                                 nCTRRN100::iQuentDeferredObserver* deferred) {
  primaryA_[counter & 1] = primary;
  deferredA_[counter & 1] = deferred;
}

void tQuentCtrInterruptDispatcher::setObserversB(u32 counter, nCTRRN100::iQuentInterruptObserver* primary,
                                                 nCTRRN100::iQuentDeferredObserver* deferred) {
  primaryB_[counter & 1] = primary;
  deferredB_[counter & 1] = deferred;
}

u32 tQuentCtrInterruptDispatcher::handleInterrupt(u32 counter) {
  const u32 c = counter & 1;
  u32 answer = nCTRRN100::kNotClaimed;
  tStatus2 local;
  bool askB = true;
  nCTRRN100::iQuentInterruptObserver* const observerA = primaryA_[c];
  nCTRRN100::iQuentInterruptObserver* const observerB = primaryB_[c];
  if (armedA_[c] != 0 && observerA != nullptr) {
    // A field the variant lacks leaves -50003 in the local status: the observer is asked as if the
    // bit were set, and the acknowledge is skipped.
    const u32 fired = view_.readField(c, kInterruptStatusField, local);
    if (fired != 0 || local.isFatal()) {
      // Once A has fired, B is not asked in this call, even if A's observer does not claim the
      // interrupt.
      askB = false;
      answer = observerA->observeInterrupt();
      pendingA_[c] = answer == nCTRRN100::kClaimedDeferred ? 1 : 0;
      if (answer != nCTRRN100::kNotClaimed && local.isNotFatal()) writeField(c, kAcknowledgeField, 1, local);
    }
  }
  if (askB && observerB != nullptr) {
    answer = observerB->observeInterrupt();
    pendingB_[c] = answer == nCTRRN100::kClaimedDeferred ? 1 : 0;
  }
  // An interrupt claimed without deferral gives the same result as one not claimed.
  return answer == nCTRRN100::kClaimedDeferred ? kDeferredWanted : kNoDeferredWork;
}

u32 tQuentCtrInterruptDispatcher::handleDeferredInterrupt() {
  std::array<u32, 4> taken{};
  // Each mark is read and zeroed in one exchange, so one set afterwards stays for the next call.
  // Without a bus the snapshot never runs and no observer is called.
  auto snapshot = [this, &taken] {
    taken = {pendingA_[0].exchange(0), pendingA_[1].exchange(0), pendingB_[0].exchange(0),
             pendingB_[1].exchange(0)};
  };
  tStatus2 local;
  if (bus_ != nullptr) bus_->synchronizeWithInterrupt(snapshot, local);
  nCTRRN100::iQuentDeferredObserver* const observers[4] = {deferredA_[0], deferredA_[1], deferredB_[0],
                                                           deferredB_[1]};
  // Runs after the synchronized snapshot, on the copies alone. With only pendingA_[1] set, taken
  // is {0, 1, 0, 0} and just deferredA_[1] is called.
  for (u32 k = 0; k < 4; ++k) {
    if (taken[k] != 0 && observers[k] != nullptr) observers[k]->observeDeferred();
  }
  return kDeferredDone;
}

}  // namespace nCTRCP100
