#pragma once
// The event dispatcher of a board without an interrupt endpoint. The board reports the conditions
// of several firmware classes together in one polled summary event; this dispatcher subscribes to it
// at the packet library's polled dispatcher, decodes its event word bit by bit into the per-class
// events the primitives expect, and delivers them to its own observers, so a primitive cannot tell
// where its events come from.
#include "platform/kosva/tSync.h"
#include "platform/kosva/tVector.h"
#include "platform/vntlb/iEventDispatcher.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tPyrrinEventDispatcher final
    : public nOBMOD100::tClassHead<tPyrrinEventDispatcher, "nACQRT100::tPyrrinEventDispatcher",
                                   nVNTLB100::iEventDispatcher, nVNTLB100::iEventObserver> {
 public:
  static constexpr u16 kSummaryClassKey = 0x0306;
  static constexpr u16 kSummaryEventId = 1;

  // Subscribes to the summary event at `source` (not owned); -50004 without one.
  tPyrrinEventDispatcher(nVNTLB100::iEventDispatcher* source, tStatus2& status);
  // Unsubscribes and destroys the remaining observer records.
  ~tPyrrinEventDispatcher() override;
  tPyrrinEventDispatcher(const tPyrrinEventDispatcher&) = delete;
  tPyrrinEventDispatcher& operator=(const tPyrrinEventDispatcher&) = delete;

  // One observer per (class key, instance, event id): a second one under a key is dropped without
  // error. -50352 without an observer or once the table could not grow (the observer is then not
  // registered); -50004 without a lock.
  void addObserver(const nVNTLB100::tEventObserverSpecification& specification, tStatus2& status) override;
  // A key that is not registered is no error; -50004 without a lock. Waits for a delivery in progress.
  void removeObserver(const nVNTLB100::tEventObserverSpecification& specification, tStatus2& status) override;
  void armObserver(const nVNTLB100::tEventObserverSpecification& specification, tStatus2& status) override;
  void disarmObserver(const nVNTLB100::tEventObserverSpecification& specification, tStatus2& status) override;
  // Passed on to the source; -50004 without one.
  void enableEvent(u16 classKey, u16 instance, u16 eventId, tStatus2& status) override;
  void disableEvent(u16 classKey, u16 instance, u16 eventId, tStatus2& status) override;
  // The source's: the summary comes through it.
  void awaitDelivery(u32 timeoutMs) override;

  // The summary event: delivers one event per decoded bit, in the table's order, to the armed
  // observers, each called under the lock. A payload too short for the event word delivers nothing.
  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override;

 private:
  struct tRecord : nKOSVA::tAllocated {
    explicit tRecord(nVNTLB100::iEventObserver* watcher) : observer(watcher) {}
    nKOSVA::tSyncAtomicU32 armed{1};
    nVNTLB100::iEventObserver* observer;
  };
  struct tEntry {
    u64 key;
    tRecord* record;  // owned
  };

  nVNTLB100::tEventObserverSpecification summary();
  // The entry's index, or the table's size when the key is not registered. Under the lock.
  std::size_t find(u64 key) const;
  void setArmed(const nVNTLB100::tEventObserverSpecification& specification, u32 armed, tStatus2& status);
  void deliver(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
               tStatus2& status);

  nKOSVA::tVector<tEntry> observers_;  // guarded by lock_
  nVNTLB100::iEventDispatcher* source_;
  u32 registered_ = 0;
  nKOSVA::tSync* lock_ = nullptr;
};

}  // namespace nACQRT100
