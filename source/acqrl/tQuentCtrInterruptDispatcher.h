#pragma once
// Sorts out the interrupts of one counter pair. Each counter has two kinds of interrupt, A and B,
// each with an armed and a pending flag, a primary observer asked on the interrupt path and a
// deferred observer notified later. On an interrupt the dispatcher tests the counter's status bit,
// asks the right observer, acknowledges the chip when an A observer claims, and records deferred
// work; the deferred pass collects the pending flags in one step synchronized with the interrupt and
// notifies the deferred observers outside it.
//
// A board's counter-chip set derives from it: it registers handlers with the board's interrupt
// dispatcher that call handleInterrupt and handleDeferredInterrupt, and may keep the enables in the
// board controller instead of the chip.
#include <atomic>

#include "platform/ctrrn/iQuentCounter.h"
#include "source/acqrl/tQuentCtrHelper.h"

namespace nCTRCP100 {

class tQuentCtrInterruptDispatcher : public nKOSVA::tAllocated, public nCTRRN100::iQuentCtrInterrupts {
 public:
  // The counter fields the dispatcher uses.
  static constexpr u32 kInterruptStatusField = 67;
  static constexpr u32 kAcknowledgeField = 53;
  static constexpr u32 kEnableAField = 55;
  static constexpr u32 kEnableB1Field = 23;
  static constexpr u32 kEnableB2Field = 25;
  static constexpr u32 kClearedOnArmBField = 56;

  // What handleInterrupt answers: deferred work wanted, or none.
  static constexpr u32 kDeferredWanted = 1;
  static constexpr u32 kNoDeferredWork = 2;
  static constexpr u32 kDeferredDone = 4;

  // Keeps the view, its map and the map's bus; `context` is for the owner and never used here.
  tQuentCtrInterruptDispatcher(void* context, tQuentCtrHelper& view);
  ~tQuentCtrInterruptDispatcher() override = default;
  tQuentCtrInterruptDispatcher(const tQuentCtrInterruptDispatcher&) = delete;
  tQuentCtrInterruptDispatcher& operator=(const tQuentCtrInterruptDispatcher&) = delete;

  // Only bit 0 of `counter` counts. Arming sets the armed flag before it touches the chip; disarming
  // clears armed and pending after it did, whether the writes succeeded or not. A field the view's
  // variant lacks is -50003.
  void armInterruptA(u32 counter, tStatus2& status) override;
  void armInterruptB(u32 counter, tStatus2& status) override;
  void disarmInterruptA(u32 counter, tStatus2& status) override;
  void disarmInterruptB(u32 counter, tStatus2& status) override;
  // Set by the users while the kind is disarmed.
  void setObserversA(u32 counter, nCTRRN100::iQuentInterruptObserver* primary,
                     nCTRRN100::iQuentDeferredObserver* deferred) override;
  void setObserversB(u32 counter, nCTRRN100::iQuentInterruptObserver* primary,
                     nCTRRN100::iQuentDeferredObserver* deferred) override;

  // The primary path: answers kDeferredWanted when the asked observer answered 2, else
  // kNoDeferredWork. It reports no error; an A observer is asked when the status bit cannot be read.
  u32 handleInterrupt(u32 counter);
  // The deferred path; answers kDeferredDone.
  u32 handleDeferredInterrupt();

  void* context() const { return context_; }
  tQuentCtrHelper& view() const { return view_; }
  bool isArmedA(u32 counter) const { return armedA_[counter & 1] != 0; }
  bool isArmedB(u32 counter) const { return armedB_[counter & 1] != 0; }
  bool isPendingA(u32 counter) const { return pendingA_[counter & 1] != 0; }
  bool isPendingB(u32 counter) const { return pendingB_[counter & 1] != 0; }

 protected:
  // Derived classes that keep the enables elsewhere change the flags as the base operations do.
  void setArmedA(u32 counter, u32 value) { armedA_[counter & 1] = value; }
  void setArmedB(u32 counter, u32 value) { armedB_[counter & 1] = value; }
  void clearPendingA(u32 counter) { pendingA_[counter & 1] = 0; }
  void clearPendingB(u32 counter) { pendingB_[counter & 1] = 0; }

 private:
  void writeField(u32 counter, u32 number, u32 value, tStatus2& status);

  nBUSDV100::tBus* bus_;
  void* context_;
  tQuentCtrHelper& view_;
  // The interrupt paths read what the runtime's threads write, so each word is atomic. Pending flags
  // are set on the primary path and copied and cleared with the interrupt lock held.
  std::atomic<nCTRRN100::iQuentInterruptObserver*> primaryA_[2] = {};
  std::atomic<nCTRRN100::iQuentInterruptObserver*> primaryB_[2] = {};
  std::atomic<nCTRRN100::iQuentDeferredObserver*> deferredA_[2] = {};
  std::atomic<nCTRRN100::iQuentDeferredObserver*> deferredB_[2] = {};
  std::atomic<u32> pendingA_[2] = {};
  std::atomic<u32> pendingB_[2] = {};
  std::atomic<u32> armedA_[2] = {};
  std::atomic<u32> armedB_[2] = {};
};

}  // namespace nCTRCP100
