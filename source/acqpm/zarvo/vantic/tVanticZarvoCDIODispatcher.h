#pragma once
// The interrupt sources of a USB board's correlated digital FIFOs. The firmware's FIFO objects raise
// device events where a PCI board raises interrupts: enabling a source asks the FIFO object for its
// event, connecting a source stores the handler pair, and the event calls that pair as an interrupt
// and its deferred pass would. Sources 5 and 7 have no event on USB.
#include <array>

#include "platform/kosva/tSync.h"
#include "source/acqpm/cdio/iCDIOInterruptSources.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoCDIODispatcher final : public iCDIOInterruptSources, public nKOSVA::tAllocated {
 public:
  static constexpr u16 kInputFIFOKey = 0x032A, kOutputFIFOKey = 0x0329;

  // Registers an observer for each source's event, then attaches its own transaction-id reserver to
  // the device's pool.
  tVanticZarvoCDIODispatcher(const tVanticPrimitiveContext& context, tStatus2& status);
  ~tVanticZarvoCDIODispatcher() override;
  tVanticZarvoCDIODispatcher(const tVanticZarvoCDIODispatcher&) = delete;
  tVanticZarvoCDIODispatcher& operator=(const tVanticZarvoCDIODispatcher&) = delete;

  // Sends the request only when the source's event is not enabled yet; the event counts as enabled
  // from before the request goes out, and stays so unless it is refused, also when no id could be
  // reserved and nothing went out. -50004 without a reserver or a message dispatcher.
  void enable(u32 source, tStatus2& status) override;
  // The same for an enabled event.
  void disable(u32 source, tStatus2* status) override;
  // Both forget the handlers under the source's lock, so that no handler of the source runs after they
  // return.
  void detachPrimary(u32 source, tStatus2& status) override;
  void detach(u32 source, tStatus2& status) override;
  void attachPrimary(u32 source, nIRQSV100::iInterruptHandler* primary, tStatus2& status) override;
  void attach(u32 source, nIRQSV100::iInterruptHandler* primary,
              nIRQSV100::iSecondaryInterruptHandler* secondary, tStatus2& status) override;

  // Whether the source's event is enabled at the firmware; false for a source without one.
  bool isEnabled(u32 source) const;

  // A source, the firmware event that stands for it and the request that switches that event.
  struct tSourceRow;

 private:
  // One source's event: its registration, its handler pair and whether the firmware sends it.
  class tSourceObserver final : public nVNTLB100::iEventObserver {
   public:
    tSourceObserver() = default;
    ~tSourceObserver() override;
    tSourceObserver(const tSourceObserver&) = delete;
    tSourceObserver& operator=(const tSourceObserver&) = delete;

    // Opens the lock; -50352 when it cannot be had.
    void open(const tSourceRow& source, tStatus2& status);
    // The event disables its source at the firmware; the handlers run under the lock. Answers 1.
    u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
                tStatus2& status) override;
    // All three change the handlers under the lock: an event of an earlier run may still be in its
    // handlers on the event thread while a commit connects the next.
    void setPrimary(nIRQSV100::iInterruptHandler* primary);
    void setHandlers(nIRQSV100::iInterruptHandler* primary, nIRQSV100::iSecondaryInterruptHandler* secondary);
    void clearHandlers(bool both);

    const tSourceRow* row = nullptr;
    nKOSVA::tSyncAtomicU32 enabled{0};

   private:
    // Runs `change` under the lock, or alone while there is none.
    template <class Change>
    void underLock(const Change& change);

    nIRQSV100::iInterruptHandler* primary_ = nullptr;
    nIRQSV100::iSecondaryInterruptHandler* secondary_ = nullptr;
    nKOSVA::tSync* lock_ = nullptr;
  };

  // The observer of `source`; -50256 for a source without an event.
  tSourceObserver* find(u32 source, tStatus2& status);
  void request(tSourceObserver& observer, bool enable, tStatus2& status);

  tVanticCallFrame frame_;
  std::array<tSourceObserver, 5> observers_;
  // Destroyed first: no event reaches an observer that is gone.
  tVanticEventRegistration<5> events_;
};

}  // namespace nACQPM
