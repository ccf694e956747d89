#pragma once
// The counter pair behind the timing and I/O controller of a PCI or PXI board, with what the
// counter runtime needs to drive its counters: the field view, an interrupt dispatcher whose
// handlers sit in the board's interrupt dispatcher, and a DMA tap over the board's register map.
#include <memory>

#include "platform/ctrrn/iQuentCounter.h"
#include "source/acqpm/tInterruptAdaptorPair.h"
#include "source/acqrl/tQuentCtrInterruptDispatcher.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQRT100 {

// The context the counter dispatcher keeps: the board's interrupt dispatcher. These boards need
// nothing of it when an interrupt is armed or disarmed.
struct tZarvoQuentInterruptHook {
  nACQPM::tZarvoInterruptDispatcher* dispatcher = nullptr;
};

// The counters' interrupts as sources of the board's dispatcher: counter 0 kind A on source 30 and
// kind B on source 29, counter 1 kind A on 32 and kind B on 31. The enables live in the board
// controller and change with the interrupt lock held.
class tZarvoQuentCtrInterruptDispatcher final : public nCTRCP100::tQuentCtrInterruptDispatcher,
                                                private nACQPM::iInterruptPairOwner {
 public:
  // Connects the board's dispatcher and fills the four handler entries while the status stays good.
  tZarvoQuentCtrInterruptDispatcher(nACQPM::tZarvoBusResources& resources, tZarvoQuentInterruptHook& hook,
                                    nCTRCP100::tQuentCtrHelper& view, tStatus2& status);
  // Clears the four entries, disconnecting after each, when construction had filled them.
  ~tZarvoQuentCtrInterruptDispatcher() override;

  // Only bit 0 of `counter` counts.
  void enableInterruptA(u32 counter, tStatus2& status);
  void enableInterruptB(u32 counter, tStatus2& status);
  void disableInterruptA(u32 counter, tStatus2& status);
  void disableInterruptB(u32 counter, tStatus2& status);

  void armInterruptA(u32 counter, tStatus2& status) override { enableInterruptA(counter, status); }
  void armInterruptB(u32 counter, tStatus2& status) override { enableInterruptB(counter, status); }
  void disarmInterruptA(u32 counter, tStatus2& status) override { disableInterruptA(counter, status); }
  void disarmInterruptB(u32 counter, tStatus2& status) override { disableInterruptB(counter, status); }

  u32 isAttached() const { return attached_; }

 private:
  // The primary answers the board 2 (deferred pass wanted) or 1 (handled).
  u32 handlePairPrimary(u32 counter) override;
  u32 handlePairDeferred(u32 counter) override;
  enum class tKind : u8 { a, b };
  // Kind A of counter 0 is source 30, kind B source 29; of counter 1, 32 and 31.
  void setEnable(u32 counter, tKind kind, bool on, tStatus2& status);

  nACQPM::tZarvoInterruptDispatcher* board_;
  nACQPM::tInterruptAdaptorPair pairs_[2] = {{*this, 0}, {*this, 1}};
  u32 attached_ = 0;
};

// Connects a counter to a DMA channel: the channel's select code in the counter's nibble of the
// shared select register (0x00B, under its group lock), and the counter's DMA request enable (bit 0
// of 0x1B8 or 0x1BA). Counters other than 0 and 1 are ignored.
class tZarvoQuentDMATap final : public nKOSVA::tAllocated, public nCTRRN100::iQuentDMATap {
 public:
  explicit tZarvoQuentDMATap(tZarvo* map) : map_(map) {}

  // A channel above 15 is -50005 and changes nothing. The register writes report nothing: only the
  // select register's lock reports into the status.
  void attachChannel(u8 channel, u32 counter, tStatus2& status) override;
  void detachChannel(u8 channel, u32 counter, tStatus2& status) override;
  void enableRequest(u32 counter, tStatus2& /*status*/) override { setRequest(counter, 1); }
  void disableRequest(u32 counter, tStatus2& /*status*/) override { setRequest(counter, 0); }

 private:
  void select(u32 counter, u32 code, u32 request, tStatus2& status);
  void setRequest(u32 counter, u32 on);

  tZarvo* map_;
};

// Builds and owns the pair, its view, the hook, the interrupt dispatcher and the DMA tap of one
// board, and destroys them in reverse.
class tZarvoCounterChipSet final
    : public nOBMOD100::tClassHead<tZarvoCounterChipSet, "nACQRT100::tZarvoCounterChipSet"> {
 public:
  // The pair's window lies at this offset of the controller's address space; the view is variant 1.
  static constexpr u32 kCtrPairWindowOffset = 256;
  static constexpr u32 kCounterVariant = 1;

  tZarvoCounterChipSet(u32 deviceNodeIdentity, nACQPM::tZarvoBusResources& resources, tStatus2& status);
  ~tZarvoCounterChipSet() override;
  tZarvoCounterChipSet(const tZarvoCounterChipSet&) = delete;
  tZarvoCounterChipSet& operator=(const tZarvoCounterChipSet&) = delete;

  // Null where construction failed before them.
  nCTRCP100::tCtrPair* counterPair() const { return pair_.get(); }
  nCTRCP100::tQuentCtrHelper* counterAccessor() const { return view_.get(); }
  tZarvoQuentCtrInterruptDispatcher* interruptDispatcher() const { return dispatcher_.get(); }
  tZarvoQuentDMATap* dmaTap() const { return tap_.get(); }

 private:
  std::unique_ptr<nCTRCP100::tCtrPair> pair_;
  std::unique_ptr<nCTRCP100::tQuentCtrHelper> view_;
  tZarvoQuentInterruptHook hook_;
  std::unique_ptr<tZarvoQuentCtrInterruptDispatcher> dispatcher_;
  std::unique_ptr<tZarvoQuentDMATap> tap_;
};

}  // namespace nACQRT100
