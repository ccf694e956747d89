#pragma once
// One counter of a counter pair as the counter runtime holds it: the board's field access, interrupts
// and DMA tap for that counter, counted in its owner's outstanding counter while it is in use (an
// interrupt observed or a DMA channel connected). It loads the counter, reads its count, observes its
// interrupts and connects it to a DMA channel.
#include "platform/ctrrn/iQuentCounter.h"
#include "platform/kosva/tSync.h"
#include "platform/obmod/tObject.h"

namespace nCTRRN100 {

class tQuentCounterResource
    : public nOBMOD100::tClassHead<tQuentCounterResource, "nCTRRN100::tQuentCounterResource"> {
 public:
  // The counter's field numbers the runtime programs.
  static constexpr u32 kLoadAField = 34;
  static constexpr u32 kLoadBField = 35;
  static constexpr u32 kLoadCommandField = 51;
  static constexpr u32 kCountField = 61;

  // The counter and the collaborators belong to the board and outlive the resource. A counter index
  // above 1 is -50005 and leaves the resource unusable.
  tQuentCounterResource(nKOSVA::tSyncAtomicU32& outstanding, u32 counter, iQuentCounterAccess& access,
                        iQuentCtrInterrupts& interrupts, iQuentDMATap& tap, tStatus2& status);
  // Stops observing what it still observes and disconnects its channel.
  ~tQuentCounterResource() override;
  tQuentCounterResource(const tQuentCounterResource&) = delete;
  tQuentCounterResource& operator=(const tQuentCounterResource&) = delete;

  u32 counter() const { return counter_; }

  // Writes both load registers and then the load command, which moves load A into the count.
  void load(u32 loadA, u32 loadB, tStatus2& status);
  u32 readCount(tStatus2& status);

  // Sets the kind's observers and arms it; a kind already observed is -50103. Stopping disarms it
  // first and then clears the observers, so that no interrupt path reaches them afterwards.
  void observeInterruptA(iQuentInterruptObserver& primary, iQuentDeferredObserver* deferred,
                         tStatus2& status) {
    observe(tKind::a, primary, deferred, status);
  }
  void observeInterruptB(iQuentInterruptObserver& primary, iQuentDeferredObserver* deferred,
                         tStatus2& status) {
    observe(tKind::b, primary, deferred, status);
  }
  void stopObservingA(tStatus2& status) { stopObserving(tKind::a, status); }
  void stopObservingB(tStatus2& status) { stopObserving(tKind::b, status); }

  void connectDMA(u8 channel, tStatus2& status);
  void disconnectDMA(tStatus2& status);

 private:
  enum class tKind : u8 { a, b };

  bool usable(tStatus2& status) const;
  void observe(tKind kind, iQuentInterruptObserver& primary, iQuentDeferredObserver* deferred,
               tStatus2& status);
  void stopObserving(tKind kind, tStatus2& status);
  // Counts the resource in the outstanding counter exactly while it is in use.
  void updateUse();

  nKOSVA::tSyncAtomicU32& outstanding_;
  u32 counter_;
  iQuentCounterAccess& access_;
  iQuentCtrInterrupts& interrupts_;
  iQuentDMATap& tap_;
  bool valid_ = false;
  bool observing_[2] = {false, false};  // by kind
  u8 channel_ = 0;
  bool dmaConnected_ = false;
  bool counted_ = false;
};

}  // namespace nCTRRN100
